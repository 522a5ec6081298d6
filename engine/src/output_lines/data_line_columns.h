#pragma once

// The layout of a data line of the rebar input file, written once: the
// columns of each field in record order, the blanks around them, and the
// lengths that follow from them. The general formatter (rebar_format.cpp),
// the fast one (fitting_data_line.cpp) and the warnings all read it here.

#include <cstddef>

#include "quildor/reinforcement_record.h"

namespace quildor::columns {

// The positions the layout names.
inline constexpr std::size_t kLineCode = 0;
inline constexpr std::size_t kKey = 1;
inline constexpr std::size_t kDiscarded = 2;  // read, never printed
inline constexpr std::size_t kLast = kRecordFieldCount - 1;

// Columns of each position; the key's are those of a key below
// kLongKeyFrom, and the discarded field has none.
inline constexpr int kField[kRecordFieldCount] = {2, 3, 0, 4, 2, 1, 1, 6, 6, 6, 6, 6, 6, 6, 6, 3};

// A key from this value up takes kLongKey columns instead.
inline constexpr double kLongKeyFrom = 1000;
inline constexpr int kLongKey = 5;
// The key and the blanks after it take this many columns in either layout.
inline constexpr int kKeyAndBlanks = 10;
// Blanks before the first field and after the last.
inline constexpr int kLeadingBlanks = 1;
inline constexpr int kTrailingBlanks = 3;
// The line end as the file holds it: CR LF.
inline constexpr int kLineEnd = 2;

// The positions printed in thousandths.
inline constexpr std::size_t kScaledFirst = 7;
inline constexpr std::size_t kScaledCount = 8;

inline constexpr bool InThousandths(std::size_t position) {
    return position >= kScaledFirst && position < kScaledFirst + kScaledCount;
}

inline constexpr bool Printed(std::size_t position) { return position != kDiscarded; }

// A value in thousandths before it is truncated: times 1000, then plus
// 0.5, each step rounded (the engine is built without fused operations).
inline constexpr double kThousandthsScale = 1000.0;
inline constexpr double kThousandthsOffset = 0.5;
inline double Thousandths(double value) { return value * kThousandthsScale + kThousandthsOffset; }

// The length of a line whose every value fits its columns, line end
// included.
inline constexpr std::size_t kFittingLineLength = [] {
    int length = kLeadingBlanks + kTrailingBlanks + kLineEnd;
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        length += position == kKey ? kKeyAndBlanks : kField[position];
    }
    return static_cast<std::size_t>(length);
}();

// The longest line: every printed value as wide as a 32-bit whole number
// can be ("-2147483648"), line end included.
inline constexpr int kWidestWhole = 11;
inline constexpr std::size_t kLongestLine = [] {
    int length = kLeadingBlanks + kTrailingBlanks + kLineEnd + (kKeyAndBlanks - kField[kKey]);
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        if (Printed(position)) length += kWidestWhole;
    }
    return static_cast<std::size_t>(length);
}();

static_assert(kField[kDiscarded] == 0 && kField[kKey] < kLongKey && kLongKey <= kKeyAndBlanks);
static_assert(kScaledFirst + kScaledCount <= kRecordFieldCount && !InThousandths(kKey) && !InThousandths(kLast));

}  // namespace quildor::columns
