#include "records/fixed_columns.h"

#include "simd/kernels.h"

namespace quildor::fixed {

std::uint16_t ReadColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]) {
    const simd::ColumnReader reader = simd::Active().readColumns;
    return reader != nullptr ? reader(line, values, starts) : 0;
}

}  // namespace quildor::fixed
