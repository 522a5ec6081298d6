#pragma once

#include <array>
#include <cstddef>

namespace quildor {

// The sixteen numbers of one table line, in the order they come on the line.
struct ReinforcementRecord {
    double lineCode = 0;   // exactly -1: continues the record before it
    double unitKey = 0;    // selects the unit header; 3 or 5 columns
    double discarded = 0;  // read, never printed
    double whole4 = 0;
    double whole2 = 0;
    double digitA = 0;
    double digitB = 0;
    std::array<double, 8> scaled{};  // printed in thousandths
    double whole3 = 0;
};

inline constexpr std::size_t kRecordFieldCount = 16;

// The field at position 0..15 in line order.
double& RecordField(ReinforcementRecord& record, std::size_t position);
double RecordField(const ReinforcementRecord& record, std::size_t position);

// The field's name as the program's diagnostics call it ("lineCode", "scaled3", ...).
const char* RecordFieldName(std::size_t position);

}  // namespace quildor
