#pragma once

#include <cstddef>

namespace quildor {

// Reads one decimal number at `begin`, as the table's numbers are written:
// leading white space (space, tab, newline, vertical tab, form feed, CR), an
// optional sign, digits with at most one ".", at least one digit, and an
// optional exponent introduced by e, E, d or D that needs at least one digit.
// The decimal point is always ".", whatever the locale. No hexadecimal, no
// words for infinity or not-a-number. A magnitude too large for a double reads
// as an infinity of the same sign, one too small as 0. The result is
// correctly rounded.
//
// Returns the position just past the number and sets `value`, or returns
// nullptr (and leaves `value` alone) when no number starts there.
const char* ReadDecimal(const char* begin, const char* end, double& value);

}  // namespace quildor
