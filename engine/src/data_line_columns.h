#pragma once

// The columns of a data line of the rebar input file, field by field in
// record order, as both ways of building the line follow them.

#include <cstddef>

#include "quildor/reinforcement_record.h"

namespace quildor::columns {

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

// The positions printed in thousandths.
inline constexpr std::size_t kScaledFirst = 7;
inline constexpr std::size_t kScaledCount = 8;

inline constexpr bool InThousandths(std::size_t position) {
    return position >= kScaledFirst && position < kScaledFirst + kScaledCount;
}

// A value in thousandths before it is truncated: times 1000, then plus
// 0.5, each step rounded (the engine is built without fused operations).
inline double Thousandths(double value) { return value * 1000.0 + 0.5; }

}  // namespace quildor::columns
