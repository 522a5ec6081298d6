#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quildor/target_check.h"

namespace quildor {

// What is known around the first difference, beyond the two lines.
struct DifferenceContext {
    // The line each file has after the differing one, with its line end.
    bool hasNextExpected = false;
    std::string nextExpected;
    bool hasNextFound = false;
    std::string nextFound;
    // The two differing lines with their line ends.
    std::string expectedRaw;
    std::string foundRaw;
    // How many lines the table gives from the differing line on (with it),
    // and, where the table gives none there, how many the target has.
    std::size_t expectedFromHere = 0;
    std::size_t foundFromHere = 0;
};

// What kind of line a target's line is, at its line number.
LineKind KindOfFoundLine(std::string_view line, std::size_t lineNumber);
// Whether a line, without its line end, is one of the unit headers.
bool IsUnitHeader(std::string_view text);

// The difference in the terms of the table and the file's layout.
std::string DescribeDifference(const TargetDifference& difference, const DifferenceContext& context);

}  // namespace quildor
