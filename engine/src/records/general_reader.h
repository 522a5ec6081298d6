#pragma once

#include <string_view>

#include "quildor/record_parser.h"

namespace quildor {

// The general reader: the record of a table line read one number after the
// other, as ParseReinforcementRecord reads a line that no faster way takes,
// and as each faster way must read it too.
ReinforcementRecord ParseNumberByNumber(std::string_view line, RecordDiagnostics& diagnostics);

}  // namespace quildor
