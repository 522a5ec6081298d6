#pragma once

#include <string_view>

#include "quildor/record_parser.h"

namespace quildor::testing {

// The record as the general reader gives it, one number after the other,
// without the fast paths: what every fast path must agree with. Tests only.
ReinforcementRecord ParseNumberByNumber(std::string_view line, RecordDiagnostics& diagnostics);

}  // namespace quildor::testing
