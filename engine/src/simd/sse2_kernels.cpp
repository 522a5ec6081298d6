// The kernels at the SSE2 level: sixteen bytes at a time.

#include "simd/column_kernel.h"
#include "simd/kernels_impl.h"

namespace quildor::simd {

std::uint16_t ReadColumnsSse2(const char* line, double* values, std::uint8_t* starts) {
    return ReadColumnsOf<Sse2Width>(line, values, starts);
}

std::size_t LayoutLinesSse2(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                            std::size_t most) {
    return LayoutLinesOf<Sse2Width>(block, size, values, ends, most);
}

std::uint64_t BlankMaskSse2(const char* block) { return BlankMaskOf<Sse2Width>(block); }

// What SIMDe makes of SSE2 where this file is compiled.
extern const char kSse2Instructions[] =
#if defined(SIMDE_X86_SSE2_NATIVE)
    "x86 SSE2";
#elif defined(SIMDE_ARM_NEON_A64V8_NATIVE)
    "ARM NEON";
#else
    "portable C";
#endif

}  // namespace quildor::simd
