#pragma once

// Thirty-two bytes at a time (AVX2): the operations of widths.h at twice
// the width. Included only by the files built for this level.

#include <cstdint>

// First: it asks SIMDe for the instructions' own names.
#include "simd/widths.h"

#include <simde/x86/avx2.h>

namespace quildor::simd {
namespace {

struct Avx2Width {
    using V = __m256i;
    using D = __m256d;
    static constexpr std::size_t kBytes = 32;
    static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    static void StoreLanes(std::uint64_t* out, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(out), v); }
    static V Bytes(char c) { return _mm256_set1_epi8(c); }
    static V Words(short w) { return _mm256_set1_epi16(w); }
    static V Doublewords(int d) { return _mm256_set1_epi32(d); }
    static V Quadwords(std::int64_t q) { return _mm256_set1_epi64x(q); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V SubBytes(V a, V b) { return _mm256_sub_epi8(a, b); }
    static V MinBytes(V a, V b) { return _mm256_min_epu8(a, b); }
    static V EqualBytes(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static std::uint64_t ByteMask(V v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
    static V AddWords(V a, V b) { return _mm256_add_epi16(a, b); }
    static V MulLowWords(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int kBits>
    static V ShiftRightWords(V v) {
        return _mm256_srli_epi16(v, kBits);
    }
    static V MulAddWords(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V MulLowDoublewords(V a, V b) { return _mm256_mul_epu32(a, b); }
    static V AddQuadwords(V a, V b) { return _mm256_add_epi64(a, b); }
    template <int kBits>
    static V ShiftLeftQuadwords(V v) {
        return _mm256_slli_epi64(v, kBits);
    }
    template <int kBits>
    static V ShiftRightQuadwords(V v) {
        return _mm256_srli_epi64(v, kBits);
    }
    static V SumOfBytes(V v) { return _mm256_sad_epu8(v, Zero()); }
    static D AsDoubles(V v) { return _mm256_castsi256_pd(v); }
    static D SubDoubles(D a, D b) { return _mm256_sub_pd(a, b); }
    static D XorDoubles(D a, D b) { return _mm256_xor_pd(a, b); }
    static D DivDoubles(D a, D b) { return _mm256_div_pd(a, b); }
    static D SetDoubles(double d) { return _mm256_set1_pd(d); }
    static void StoreDoubles(double* out, D d) { _mm256_storeu_pd(out, d); }
    // The powers as exact floats, looked up by the low half of each lane,
    // those four gathered into one half and widened.
    static D PowersOfTen(V exponents) {
        const __m256 looked = _mm256_permutevar8x32_ps(_mm256_load_ps(kPowersOfTenFloats), exponents);
        const __m256 four = _mm256_permutevar8x32_ps(looked, _mm256_set_epi32(0, 0, 0, 0, 6, 4, 2, 0));
        return _mm256_cvtps_pd(_mm256_castps256_ps128(four));
    }
};

// The result of a kernel built for a wider level, with the upper halves of
// the registers cleared before the caller's SSE code runs on: left set,
// every SSE instruction after it waits on them (GCC leaves it out).
template <typename Result>
Result LeavingWide(Result result) {
#if defined(__AVX__)
    _mm256_zeroupper();
#endif
    return result;
}

}  // namespace
}  // namespace quildor::simd
