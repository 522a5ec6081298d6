#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quildor/reinforcement_record.h"

namespace quildor {

// Truncated toward zero to a 32-bit whole number; beyond the range (and for
// infinities) the nearest 32-bit value.
std::int32_t ToWhole(double value);
// Times 1000, plus 0.5, both in double precision, then ToWhole.
std::int32_t ToThousandths(double value);

// "*" and 8 blanks, the description, the newline.
std::string FormatDescriptionLine(std::string_view description);

// The longest data line FormatDataLine can build, newline included.
inline constexpr std::size_t kMaxDataLineLength = 192;

// The record's data line, column 1 a blank. A key below 1000 takes 3
// columns and 7 blanks, from 1000 up 5 columns and 5 blanks. Values wider
// than their columns are printed whole and shift the rest right.
//
// As the file holds it, ending in CR LF, into `out` (at least
// kMaxDataLineLength + 1 bytes; none stored past the line); returns its
// length. `overflowing` receives the positions (bit n for
// position n) of the fields printed wider than their columns, as
// OverflowingFields gives them. This is what the run writes.
std::size_t FormatDataLine(const ReinforcementRecord& record, char* out, std::uint32_t& overflowing);
// The same line as text, ending in a newline.
std::string FormatDataLine(const ReinforcementRecord& record);

// Positions 0..15 of the fields whose printed value does not fit its columns,
// as a bit set (bit n for position n). The discarded field never appears.
std::uint32_t OverflowingFields(const ReinforcementRecord& record);
// The number of columns a field's value is given, by record position.
int FieldColumns(const ReinforcementRecord& record, std::size_t position);

// Replaces the line's first character by "V": the line at `line`, which
// holds at least one character, or a line held as text (unless empty).
void MarkContinuation(char* line);
void MarkContinuation(std::string& line);

}  // namespace quildor
