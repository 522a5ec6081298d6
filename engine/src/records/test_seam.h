#pragma once

// The records stage's switches and views for tests, in one place: no
// program sets or reads them.

#include <cstddef>
#include <optional>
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

// ParseReinforcementRecord, telling which way it took.
ReinforcementRecord ParseTakingPath(std::string_view line, RecordDiagnostics& diagnostics, ReadPath& path);
// How many lines the layout line reader has read so far in this process
// (fixed::ReadLayoutLines): the lines a run took straight from the
// table's buffer.
std::size_t LayoutLinesRead();
// Makes later runs use this many parse helpers; nullopt gives back the
// machine's count.
void UseParseHelpers(std::optional<std::size_t> helpers);
// Makes every share a helper is given fail (as with exhausted memory), or
// no longer.
void FailParseHelpers(bool fail);

}  // namespace testing
}  // namespace quildor
