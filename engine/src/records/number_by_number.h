#pragma once

#include <string_view>

#include "quildor/record_parser.h"

namespace quildor {

// The ways through the record parser, from the fastest.
enum class ReadPath {
    Columns,                // Mathcad's layout, every column by the column reader
    MostlyColumns,          // most columns by the column reader, the rest by the general reader
    BlankSeparatedColumns,  // numbers between blanks set into columns for the column reader
    General,                // the general reader alone
};

namespace testing {

// The record as the general reader gives it, one number after the other,
// without the fast paths: what every fast path must agree with. Tests only.
ReinforcementRecord ParseNumberByNumber(std::string_view line, RecordDiagnostics& diagnostics);

// ParseReinforcementRecord, telling which way it took. Tests only.
ReinforcementRecord ParseTakingPath(std::string_view line, RecordDiagnostics& diagnostics, ReadPath& path);

}  // namespace testing
}  // namespace quildor
