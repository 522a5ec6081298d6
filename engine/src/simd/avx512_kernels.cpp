// The kernels at the AVX-512 level: sixty-four bytes at a time. This file
// alone is built for AVX-512 (F, BW and DQ), and runs only where the machine
// has them (kernels.cpp); everything it includes has internal linkage, so
// no code built for AVX-512 can stand in for another file's.

#include "simd/avx512_width.h"
#include "simd/column_kernel.h"
#include "simd/kernels_impl.h"

namespace quildor::simd {

std::uint16_t ReadColumnsAvx512(const char* line, double* values, std::uint8_t* starts) {
    return LeavingWide(ReadColumnsOf<Avx512Width>(line, values, starts));
}

std::size_t LayoutLinesAvx512(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                              std::size_t most) {
    return LeavingWide(LayoutLinesOf<Avx512Width>(block, size, values, ends, most));
}

std::uint64_t BlankMaskAvx512(const char* block) { return LeavingWide(BlankMaskOf<Avx512Width>(block)); }

}  // namespace quildor::simd
