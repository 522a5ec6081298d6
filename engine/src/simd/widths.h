#pragma once

// The narrowest width the kernels are written for, as the few operations
// they use: sixteen bytes (SSE2). A kernel written over a width
// (column_kernel.h) is one algorithm at any of them; the wider ones are in
// avx2_width.h and avx512_width.h, each included only by the files built
// for it.

#include <cstdint>

#include "simd/simd.h"

namespace quildor::simd {
namespace {

// What every width loads its first bytes of: powers of ten by decimals, and
// where each of a chunk's columns begins in it.
alignas(64) constexpr double kPowersOfTen[8] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
alignas(64) constexpr float kPowersOfTenFloats[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
alignas(64) constexpr std::int64_t kColumnOffsets[8] = {0, 8, 16, 24, 32, 40, 48, 56};

struct Sse2Width {
    using V = __m128i;
    using D = __m128d;
    static constexpr std::size_t kBytes = 16;
    static V Load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void StoreLanes(std::uint64_t* out, V v) { _mm_storeu_si128(reinterpret_cast<V*>(out), v); }
    static V Bytes(char c) { return _mm_set1_epi8(c); }
    static V Words(short w) { return _mm_set1_epi16(w); }
    static V Doublewords(int d) { return _mm_set1_epi32(d); }
    static V Quadwords(std::int64_t q) { return _mm_set1_epi64x(q); }
    static V Zero() { return _mm_setzero_si128(); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V SubBytes(V a, V b) { return _mm_sub_epi8(a, b); }
    static V MinBytes(V a, V b) { return _mm_min_epu8(a, b); }
    static V EqualBytes(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static std::uint64_t ByteMask(V v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)) & 0xFFFF; }
    static V AddWords(V a, V b) { return _mm_add_epi16(a, b); }
    static V MulLowWords(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int kBits>
    static V ShiftRightWords(V v) {
        return _mm_srli_epi16(v, kBits);
    }
    static V MulAddWords(V a, V b) { return _mm_madd_epi16(a, b); }
    static V MulLowDoublewords(V a, V b) { return _mm_mul_epu32(a, b); }
    static V AddQuadwords(V a, V b) { return _mm_add_epi64(a, b); }
    template <int kBits>
    static V ShiftLeftQuadwords(V v) {
        return _mm_slli_epi64(v, kBits);
    }
    template <int kBits>
    static V ShiftRightQuadwords(V v) {
        return _mm_srli_epi64(v, kBits);
    }
    static V SumOfBytes(V v) { return _mm_sad_epu8(v, Zero()); }
    static D AsDoubles(V v) { return _mm_castsi128_pd(v); }
    static D SubDoubles(D a, D b) { return _mm_sub_pd(a, b); }
    static D XorDoubles(D a, D b) { return _mm_xor_pd(a, b); }
    static D DivDoubles(D a, D b) { return _mm_div_pd(a, b); }
    static D SetDoubles(double d) { return _mm_set1_pd(d); }
    static void StoreDoubles(double* out, D d) { _mm_storeu_pd(out, d); }
    // 10 to the power of each lane (0 to 7).
    static D PowersOfTen(V exponents) {
        return _mm_loadh_pd(_mm_load_sd(&kPowersOfTen[_mm_cvtsi128_si32(exponents) & 7]),
                            &kPowersOfTen[_mm_cvtsi128_si32(_mm_unpackhi_epi64(exponents, exponents)) & 7]);
    }
};

}  // namespace
}  // namespace quildor::simd
