#pragma once

#include <string_view>

#include "quildor/mathcad_table.h"

namespace quildor::testing {

// The record as the general reader gives it, one number after the other,
// without the quicker roads: what every other road must agree with. Tests only.
ReinforcementRecord ParseNumberByNumber(std::string_view line, RecordDiagnostics& diagnostics);

}  // namespace quildor::testing
