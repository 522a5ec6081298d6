#pragma once

// The fast path of the data line: a record whose every value fits its
// columns gives a line of one length, each field at a fixed offset, built
// from lookup tables and stored a word at a time, with no test per field.

#include <cstddef>

#include "output_lines/data_line_columns.h"
#include "quildor/reinforcement_record.h"

namespace quildor {

// The length of such a line, CR LF included.
inline constexpr std::size_t kFittingDataLineLength = columns::kFittingLineLength;

// When every printed value of the record fits its columns (and the machine
// keeps a word's first byte lowest), writes the record's data line as the
// file holds it into the kFittingDataLineLength bytes at `out` and returns
// true; it stores no byte beyond them. Otherwise returns false, and what it
// left at `out` is to be overwritten.
bool PutFittingDataLine(const ReinforcementRecord& record, char* out);

}  // namespace quildor
