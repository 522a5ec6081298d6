// The kernels at the SSE2 level: sixteen bytes at a time.

#include "simd/column_kernel.h"
#include "simd/kernels_impl.h"

namespace quildor::simd {

std::uint16_t ReadColumnsSse2(const char* line, double* values, std::uint8_t* starts) {
    return ReadColumnsOf<Sse2Width>(line, values, starts);
}

std::uint64_t BlankMaskSse2(const char* block) { return BlankMaskOf<Sse2Width>(block); }

}  // namespace quildor::simd
