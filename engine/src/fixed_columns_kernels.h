#pragma once

// The pieces of the fixed-column reader that the reader of numbers between
// blanks reuses once it has set its numbers into columns: the check that
// eight columns are in Mathcad's layout, and the AVX-512 conversion of eight
// columns held in a register.

#include <cstddef>
#include <cstdint>

#include "vector_instructions.h"

namespace quildor::fixed::kernels {

inline constexpr std::uint64_t kColumnStarts = 0x0101010101010101ULL;
inline constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Which characters of eight columns (64 in line order, one bit each) are
// blanks, digits, points and minus signs.
struct ColumnMasks {
    std::uint64_t blank;
    std::uint64_t digit;
    std::uint64_t point;
    std::uint64_t minus;
};

// Eight columns at a time, one byte of each mask for each column: every
// column is blanks, then an optional minus sign, then digits with at most
// one point among them, at least one digit, and begins with a blank. The
// result has a bit set in the byte of each column that breaks the layout,
// and is 0 when all eight keep it.
// (This is built into each reader, in its own instruction set: moving
// between the vector sets costs more than the work.)
[[gnu::always_inline]] inline std::uint64_t ColumnsOutOfLayout(const ColumnMasks& m) {
    std::uint64_t out = ~(m.blank | m.digit | m.point | m.minus);  // nothing else
    out |= ~m.blank & kColumnStarts;                              // a blank first
    out |= m.blank & ~(m.blank << 1) & ~kColumnStarts;            // blanks only in front
    const std::uint64_t firstOfNumber = ~m.blank & (m.blank << 1);
    out |= m.minus & ~firstOfNumber;  // a sign only first
    // At most one point a column.
    std::uint64_t points = m.point - ((m.point >> 1) & 0x5555555555555555ULL);
    points = (points & 0x3333333333333333ULL) + ((points >> 2) & 0x3333333333333333ULL);
    points = (points + (points >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    out |= points & ~kLowBits;
    // At least one digit a column.
    const std::uint64_t anyDigit = (((m.digit & ~kHighBits) + ~kHighBits) | m.digit) & kHighBits;
    return out | (anyDigit ^ kHighBits);
}

[[gnu::always_inline]] inline bool ColumnsHaveTheLayout(const ColumnMasks& m) { return ColumnsOutOfLayout(m) == 0; }

// One bit for each byte of `word` that is not zero: bit i for byte i.
inline unsigned NonZeroBytes(std::uint64_t word) {
    const std::uint64_t high = (((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

inline constexpr std::uint64_t kDoubleExponent = 0x4330000000000000ULL;  // 2^52: a whole number's bits below it
inline constexpr double kTwoToThe52 = 4503599627370496.0;
inline constexpr std::uint32_t kByTen = 0xCCCCCCCDu;  // x / 10 = x * this >> 35, for x below 2^32
alignas(64) inline constexpr double kPowersOfTenTable[8] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

#if defined(QUILDOR_X86)

// The digits of each 64-bit lane (one column) as one whole number: pairs,
// then fours, then the eight.
__attribute__((target("avx512f,avx512bw"))) inline __m512i EightDigitsAvx512(__m512i digits) {
    const __m512i pairs = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_and_si512(digits, _mm512_set1_epi16(0x00FF)), _mm512_set1_epi16(10)),
        _mm512_srli_epi16(digits, 8));
    const __m512i quads = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    return _mm512_add_epi64(_mm512_mul_epu32(quads, _mm512_set1_epi64(10000)), _mm512_srli_epi64(quads, 32));
}

// Converts the eight columns in `text`, the line's characters from
// `offset` on: their values into `values`, where each number begins into
// `starts`; returns the columns' masks, which tell which columns are in the
// layout (the outputs of the others mean nothing). The values are
// quotients, as fixed_columns.cpp tells.
__attribute__((target("avx512f,avx512bw"))) inline ColumnMasks ConvertEightColumnsAvx512(__m512i text,
                                                                                        std::size_t offset,
                                                                                        double* values,
                                                                                        std::uint8_t* starts) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512i value = _mm512_sub_epi8(text, _mm512_set1_epi8('0'));
    const __mmask64 isDigit = _mm512_cmpeq_epi8_mask(_mm512_min_epu8(value, _mm512_set1_epi8(9)), value);
    const __mmask64 isPoint = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('.'));
    const __mmask64 isBlank = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(' '));
    const __mmask64 isMinus = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('-'));
    const __m512i points = _mm512_movm_epi8(isPoint);
    __m512i after = _mm512_slli_epi64(points, 8);
    after = _mm512_or_si512(after, _mm512_slli_epi64(after, 8));
    after = _mm512_or_si512(after, _mm512_slli_epi64(after, 16));
    after = _mm512_or_si512(after, _mm512_slli_epi64(after, 32));
    const __m512i digits = _mm512_maskz_mov_epi8(isDigit, value);
    const __m512i before = EightDigitsAvx512(_mm512_andnot_si512(after, digits));
    const __m512i behind = EightDigitsAvx512(_mm512_and_si512(after, digits));
    const __m512i decimals = _mm512_sad_epu8(_mm512_and_si512(after, ones), zero);
    const __mmask8 hasPoint = _mm512_test_epi64_mask(points, points);
    const __m512i sign = _mm512_slli_epi64(_mm512_sad_epu8(_mm512_maskz_mov_epi8(isMinus, ones), zero), 63);
    const __m512i blanks = _mm512_sad_epu8(_mm512_maskz_mov_epi8(isBlank, ones), zero);
    const __m512i tenth = _mm512_srli_epi64(_mm512_mul_epu32(before, _mm512_set1_epi64(kByTen)), 35);
    const __m512i whole = _mm512_add_epi64(_mm512_mask_blend_epi64(hasPoint, before, tenth), behind);
    const __m512d number = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(whole, _mm512_set1_epi64(kDoubleExponent))),
                                         _mm512_set1_pd(kTwoToThe52));
    const __m512d divisor = _mm512_permutexvar_pd(decimals, _mm512_load_pd(kPowersOfTenTable));
    _mm512_storeu_pd(values, _mm512_div_pd(_mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(number), sign)),
                                           divisor));
    const __m512i columnOffsets = _mm512_set_epi64(56, 48, 40, 32, 24, 16, 8, 0);
    const __m512i start = _mm512_add_epi64(blanks, _mm512_add_epi64(columnOffsets, _mm512_set1_epi64(static_cast<long long>(offset))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(starts), _mm512_cvtepi64_epi8(start));
    return ColumnMasks{isBlank, isDigit, isPoint, isMinus};
}

#endif  // QUILDOR_X86

}  // namespace quildor::fixed::kernels
