// The kernels at the AVX2 level: thirty-two bytes at a time. The build
// makes this file twice: for AVX2 itself (the processor's instructions,
// chosen only where the machine has them), and with SIMDe building every
// AVX2 instruction from SSE2 (QUILDOR_AVX2_EMULATED), so that the tests run
// this level on any machine.

#if defined(QUILDOR_AVX2_EMULATED)
#define SIMDE_X86_AVX2_NO_NATIVE
#define SIMDE_X86_AVX_NO_NATIVE
#define SIMDE_X86_FMA_NO_NATIVE
#endif

#include "simd/column_kernel.h"
#include "simd/kernels_impl.h"

namespace quildor::simd {

#if defined(QUILDOR_AVX2_EMULATED)
std::uint16_t ReadColumnsAvx2Emulated(const char* line, double* values, std::uint8_t* starts) {
    return ReadColumnsOf<Avx2Width>(line, values, starts);
}
std::uint64_t BlankMaskAvx2Emulated(const char* block) { return BlankMaskOf<Avx2Width>(block); }
#else
namespace {

// Clears the upper halves of the registers before the caller's SSE code
// runs on: left set, every SSE instruction after it waits on them. (GCC
// leaves it out here.)
template <typename Result>
Result Leaving(Result result) {
    _mm256_zeroupper();
    return result;
}

}  // namespace

std::uint16_t ReadColumnsAvx2(const char* line, double* values, std::uint8_t* starts) {
    return Leaving(ReadColumnsOf<Avx2Width>(line, values, starts));
}
std::uint64_t BlankMaskAvx2(const char* block) { return Leaving(BlankMaskOf<Avx2Width>(block)); }
#endif

}  // namespace quildor::simd
