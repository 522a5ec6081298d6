// The kernels of the SSE2 level: the column reader of Mathcad's layout,
// sixteen characters (two columns) at a time, each column's characters
// classified into masks and its digits converted in the registers; and the
// blank mask of a block of numbers between blanks.

#include <cstddef>
#include <cstdint>

#include "simd/kernels_impl.h"
#include "simd/simd.h"

namespace quildor::simd {
namespace {

constexpr std::size_t kColumns = 16;
constexpr std::uint64_t kColumnStarts = 0x0101010101010101ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Which characters of eight columns (64 in line order, one bit each) are
// blanks, digits, points and minus signs.
struct ColumnMasks {
    std::uint64_t blank = 0;
    std::uint64_t digit = 0;
    std::uint64_t point = 0;
    std::uint64_t minus = 0;
};

// One byte of the result for each of the eight columns, not zero where the
// column breaks the layout: every column is blanks, then an optional minus
// sign, then digits with at most one point among them, at least one digit,
// and begins with a blank.
std::uint64_t ColumnsOutOfLayout(const ColumnMasks& m) {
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

// One bit for each byte of `word` that is not zero: bit i for byte i.
unsigned NonZeroBytes(std::uint64_t word) {
    const std::uint64_t high = (((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

// Which columns the general reader reads as the layout's numbers: those in
// the layout that the next column, or the line's end, ends with a blank
// (a column that does not begin with one would run on the number before).
std::uint16_t ColumnsRead(const ColumnMasks (&masks)[2]) {
    const std::uint64_t low = ColumnsOutOfLayout(masks[0]);
    const std::uint64_t high = ColumnsOutOfLayout(masks[1]);
    if ((low | high) == 0) return 0xFFFF;
    const std::uint64_t runOn = ~masks[1].blank & kColumnStarts;
    const unsigned out = NonZeroBytes(low | (~masks[0].blank & kColumnStarts) >> 8 | runOn << 56) |
                         NonZeroBytes(high | runOn >> 8) << 8;
    return static_cast<std::uint16_t>(~out);
}

constexpr std::uint64_t kDoubleExponent = 0x4330000000000000ULL;  // 2^52: a whole number's bits below it
constexpr double kTwoToThe52 = 4503599627370496.0;
constexpr std::uint32_t kByTen = 0xCCCCCCCDu;  // x / 10 = x * this >> 35, for x below 2^32
alignas(16) constexpr double kPowersOfTen[8] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// The digits of each 64-bit lane (one column) as one whole number: pairs,
// then fours, then the eight.
inline __m128i EightDigits(__m128i digits) {
    const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
                                        _mm_srli_epi16(digits, 8));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    return _mm_add_epi64(_mm_mul_epu32(quads, _mm_set1_epi64x(10000)), _mm_srli_epi64(quads, 32));
}

}  // namespace

// Each column's value is a quotient: its digits as a whole number with the
// point left out (the point itself counts as a last digit 0 of the part
// before it, divided out again), signed, over the power of ten of its
// decimals. A whole number below 10^7 and a power of ten up to 10^7 are
// exact, so the one division rounds as the general reader does. Where a
// column begins its number, the count of its blanks tells, since they are
// in front. All is worked out before the layout is checked, and is kept
// only if it holds.
std::uint16_t ReadColumnsSse2(const char* line, double* values, std::uint8_t* starts) {
    ColumnMasks masks[2];
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i columnOffsets = _mm_set_epi64x(8, 0);
    for (int chunk = 0; chunk < static_cast<int>(kColumns / 2); ++chunk) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + chunk * 16));
        const __m128i value = _mm_sub_epi8(text, _mm_set1_epi8('0'));
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
        const __m128i isPoint = _mm_cmpeq_epi8(text, _mm_set1_epi8('.'));
        const __m128i isBlank = _mm_cmpeq_epi8(text, _mm_set1_epi8(' '));
        const __m128i isMinus = _mm_cmpeq_epi8(text, _mm_set1_epi8('-'));
        const int shift = (chunk % 4) * 16;
        ColumnMasks& m = masks[chunk / 4];
        m.blank |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(isBlank))) << shift;
        m.digit |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(isDigit))) << shift;
        m.point |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(isPoint))) << shift;
        m.minus |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(isMinus))) << shift;
        // The digits after the point, and those before it, apart.
        __m128i after = _mm_slli_epi64(isPoint, 8);
        after = _mm_or_si128(after, _mm_slli_epi64(after, 8));
        after = _mm_or_si128(after, _mm_slli_epi64(after, 16));
        after = _mm_or_si128(after, _mm_slli_epi64(after, 32));
        const __m128i digits = _mm_and_si128(value, isDigit);
        const __m128i before = EightDigits(_mm_andnot_si128(after, digits));
        const __m128i behind = EightDigits(_mm_and_si128(after, digits));
        // Counts a column: its decimals, points, minus signs, blanks.
        const __m128i decimals = _mm_sad_epu8(_mm_and_si128(after, ones), zero);
        const __m128i noPoint = _mm_cmpeq_epi32(_mm_sad_epu8(_mm_and_si128(isPoint, ones), zero), zero);
        const __m128i sign = _mm_slli_epi64(_mm_sad_epu8(_mm_and_si128(isMinus, ones), zero), 63);
        const __m128i blanks = _mm_sad_epu8(_mm_and_si128(isBlank, ones), zero);
        const __m128i tenth = _mm_srli_epi64(_mm_mul_epu32(before, _mm_set1_epi64x(kByTen)), 35);
        const __m128i whole = _mm_add_epi64(
            _mm_or_si128(_mm_and_si128(noPoint, before), _mm_andnot_si128(noPoint, tenth)), behind);
        const __m128d number = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(whole, _mm_set1_epi64x(kDoubleExponent))),
                                          _mm_set1_pd(kTwoToThe52));
        const __m128d divisor = _mm_loadh_pd(_mm_load_sd(&kPowersOfTen[_mm_cvtsi128_si32(decimals) & 7]),
                                             &kPowersOfTen[_mm_cvtsi128_si32(_mm_unpackhi_epi64(decimals, decimals)) & 7]);
        _mm_storeu_pd(values + chunk * 2, _mm_div_pd(_mm_xor_pd(number, _mm_castsi128_pd(sign)), divisor));
        const __m128i start = _mm_add_epi64(blanks, _mm_add_epi64(columnOffsets, _mm_set1_epi64x(chunk * 16)));
        starts[chunk * 2] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(start));
        starts[chunk * 2 + 1] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(start, start)));
    }
    return ColumnsRead(masks);
}

// Each block of sixteen: the blanks compared at once, the controls from tab
// to CR as one range.
std::uint64_t BlankMaskSse2(const char* block) {
    std::uint64_t bits = 0;
    for (int at = 0; at < 64; at += 16) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        const __m128i control = _mm_sub_epi8(text, _mm_set1_epi8('\t'));  // tab to CR: 0 to 4
        const __m128i isControl = _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control);
        const __m128i isBlank = _mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8(' ')), isControl);
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(isBlank))) << at;
    }
    return bits;
}

}  // namespace quildor::simd
