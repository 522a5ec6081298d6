/*
 * Finds the header text for a unit key by searching a table of key ranges in order.
 */
#include "output_lines/unit_headers.h"

namespace quildor {

// The header texts end in the blanks the rebar program has always been given.
const std::array<UnitHeader, kUnitCount> UnitHeaderTable = {{
    {100, 400, false, "U 1        Main Box  "},
    {400, 500, false, "U 1        Left End Wingwall  "},
    {500, 600, false, "U 1        Left Begin Wingwall  "},
    {600, 700, false, "U 1        Right End Wingwall "},
    {700, 800, false, "U 1        Right Begin Wingwall "},
    {801, 803, true, "U 1        Left Headwall "},
    {804, 806, true, "U 1        Right Headwall "},
    {807, 809, true, "U 1        Left Cutoff Wall "},
    {810, 812, true, "U 1        Right Cutoff Wall "},
}};

// A key in a gap, such as 800 or 803.5, gives kUnitCount, as does a not-a-number, so check the
// result before indexing the table.
std::size_t FindUnitHeader(double unitKey) {
    for (std::size_t i = 0; i < kUnitCount; ++i) {
        const UnitHeader& unit = UnitHeaderTable[i];
        // Ranges that meet exclude their upper end: 400 fails the first and matches the second.
        const bool belowHigh = unit.highIncluded ? unitKey <= unit.high : unitKey < unit.high;
        if (unit.low <= unitKey && belowHigh) return i;
    }
    return kUnitCount;
}

}  // namespace quildor
