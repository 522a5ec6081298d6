// The kernels at the AVX2 level: thirty-two bytes at a time. This file
// alone is built for AVX2, and runs only where the machine has it
// (kernels.cpp); everything it includes has internal linkage, so no code
// built for AVX2 can stand in for another file's.

#include "simd/avx2_width.h"
#include "simd/column_kernel.h"
#include "simd/kernels_impl.h"

namespace quildor::simd {

std::uint16_t ReadColumnsAvx2(const char* line, double* values, std::uint8_t* starts) {
    return LeavingWide(ReadColumnsOf<Avx2Width>(line, values, starts));
}

std::size_t LayoutLinesAvx2(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                            std::size_t most) {
    return LeavingWide(LayoutLinesOf<Avx2Width>(block, size, values, ends, most));
}

std::uint64_t BlankMaskAvx2(const char* block) { return LeavingWide(BlankMaskOf<Avx2Width>(block)); }

}  // namespace quildor::simd
