// The wider levels' kernels with every instruction built by SIMDe from
// SSE2, whatever the machine has: for the tests and the stages benchmark,
// which run every level on any machine. No program links them.

#define SIMDE_X86_AVX512F_NO_NATIVE
#define SIMDE_X86_AVX512BW_NO_NATIVE
#define SIMDE_X86_AVX512DQ_NO_NATIVE
#define SIMDE_X86_AVX512VL_NO_NATIVE
#define SIMDE_X86_AVX512CD_NO_NATIVE
#define SIMDE_X86_AVX2_NO_NATIVE
#define SIMDE_X86_AVX_NO_NATIVE
#define SIMDE_X86_FMA_NO_NATIVE
#define SIMDE_X86_F16C_NO_NATIVE

#include "simd/avx2_width.h"
#include "simd/avx512_width.h"
#include "simd/column_kernel.h"
#include "simd/kernels_impl.h"
#include "simd/test_seam.h"

namespace quildor::simd::testing {
namespace {

std::uint16_t ReadColumnsAvx2Emulated(const char* line, double* values, std::uint8_t* starts) {
    return ReadColumnsOf<Avx2Width>(line, values, starts);
}
std::uint64_t BlankMaskAvx2Emulated(const char* block) { return BlankMaskOf<Avx2Width>(block); }
std::size_t LayoutLinesAvx2Emulated(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                                    std::size_t most) {
    return LayoutLinesOf<Avx2Width>(block, size, values, ends, most);
}
std::uint16_t ReadColumnsAvx512Emulated(const char* line, double* values, std::uint8_t* starts) {
    return ReadColumnsOf<Avx512Width>(line, values, starts);
}
std::uint64_t BlankMaskAvx512Emulated(const char* block) { return BlankMaskOf<Avx512Width>(block); }
std::size_t LayoutLinesAvx512Emulated(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                                      std::size_t most) {
    return LayoutLinesOf<Avx512Width>(block, size, values, ends, most);
}

// Built from SSE2 as this build's SSE2 kernels are (kSse2Instructions).
constexpr Kernels kAvx2 = {Level::Avx2,           "avx2 (SIMDe)",   ReadColumnsAvx2Emulated, LayoutLinesAvx2Emulated,
                           BlankMaskAvx2Emulated, kSse2Instructions};
constexpr Kernels kAvx512 = {
    Level::Avx512,           "avx512 (SIMDe)", ReadColumnsAvx512Emulated, LayoutLinesAvx512Emulated,
    BlankMaskAvx512Emulated, kSse2Instructions};

}  // namespace

const Kernels& Emulated(Level level) {
    switch (level) {
        case Level::Avx2: return kAvx2;
        case Level::Avx512: return kAvx512;
        case Level::None:
        case Level::Sse2: break;
    }
    return KernelsOf(level);
}

const Kernels& KernelsFor(Level level) { return MachineHas(level) ? KernelsOf(level) : Emulated(level); }

}  // namespace quildor::simd::testing
