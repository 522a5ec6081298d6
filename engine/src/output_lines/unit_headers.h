#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quildor {

struct UnitHeader {
    double low;   // included
    double high;  // included when highIncluded, else excluded
    bool highIncluded;
    std::string_view text;  // the header line before its newline
};

// The nine structural units in their fixed order.
inline constexpr std::size_t kUnitCount = 9;
extern const std::array<UnitHeader, kUnitCount> UnitHeaderTable;

// The index of the first unit whose range holds the key, or kUnitCount.
std::size_t FindUnitHeader(double unitKey);

}  // namespace quildor
