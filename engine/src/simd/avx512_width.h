#pragma once

// Sixty-four bytes at a time (AVX-512 with its byte and doubleword
// instructions, BW and DQ): the operations of widths.h at four times the
// width. A comparison gives a mask register here; it is widened back into
// a vector, so that the kernel stays the one it is at every width.
// Included only by the files built for this level.

#include <cstdint>

// First: it asks SIMDe for the instructions' own names.
#include "simd/avx2_width.h"

// Built for AVX-512, the compiler's own header: SIMDe's (0.7.4) does not
// build with it there. Elsewhere SIMDe's build of every instruction.
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && !defined(SIMDE_X86_AVX512F_NO_NATIVE)
#include <immintrin.h>
#else
#include <simde/x86/avx512.h>
#endif

namespace quildor::simd {
namespace {

struct Avx512Width {
    using V = __m512i;
    using D = __m512d;
    static constexpr std::size_t kBytes = 64;
    static V Load(const void* p) { return _mm512_loadu_si512(p); }
    static void StoreLanes(std::uint64_t* out, V v) { _mm512_storeu_si512(out, v); }
    static V Bytes(char c) { return _mm512_set1_epi8(c); }
    static V Words(short w) { return _mm512_set1_epi16(w); }
    static V Doublewords(int d) { return _mm512_set1_epi32(d); }
    static V Quadwords(std::int64_t q) { return _mm512_set1_epi64(q); }
    static V Zero() { return _mm512_setzero_si512(); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V AndNot(V a, V b) { return _mm512_andnot_si512(a, b); }
    static V SubBytes(V a, V b) { return _mm512_sub_epi8(a, b); }
    static V MinBytes(V a, V b) { return _mm512_min_epu8(a, b); }
    static V EqualBytes(V a, V b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
    static std::uint64_t ByteMask(V v) { return _mm512_movepi8_mask(v); }
    static V AddWords(V a, V b) { return _mm512_add_epi16(a, b); }
    static V MulLowWords(V a, V b) { return _mm512_mullo_epi16(a, b); }
    template <int kBits>
    static V ShiftRightWords(V v) {
        return _mm512_srli_epi16(v, kBits);
    }
#if defined(SIMDE_X86_AVX512BW_NATIVE) || !defined(SIMDE_VERSION)
    static V MulAddWords(V a, V b) { return _mm512_madd_epi16(a, b); }
#else
    // (SIMDe 0.7.4 gives this one's own name four arguments.)
    static V MulAddWords(V a, V b) { return simde_mm512_madd_epi16(a, b); }
#endif
    static V MulLowDoublewords(V a, V b) { return _mm512_mul_epu32(a, b); }
    static V AddQuadwords(V a, V b) { return _mm512_add_epi64(a, b); }
    template <int kBits>
    static V ShiftLeftQuadwords(V v) {
        return _mm512_slli_epi64(v, kBits);
    }
    template <int kBits>
    static V ShiftRightQuadwords(V v) {
        return _mm512_srli_epi64(v, kBits);
    }
    static V SumOfBytes(V v) { return _mm512_sad_epu8(v, Zero()); }
    static D AsDoubles(V v) { return _mm512_castsi512_pd(v); }
    static D SubDoubles(D a, D b) { return _mm512_sub_pd(a, b); }
    static D XorDoubles(D a, D b) { return _mm512_xor_pd(a, b); }
    static D DivDoubles(D a, D b) { return _mm512_div_pd(a, b); }
    static D SetDoubles(double d) { return _mm512_set1_pd(d); }
    static void StoreDoubles(double* out, D d) { _mm512_storeu_pd(out, d); }
    // Each lane's decimals (0 to 7) pick its power from the eight.
    static D PowersOfTen(V exponents) { return _mm512_permutexvar_pd(exponents, _mm512_load_pd(kPowersOfTen)); }
};

}  // namespace
}  // namespace quildor::simd
