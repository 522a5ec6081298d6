#include "quildor/decimal_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILDOR_MANTISSA_SSE2 1
#endif

#include "digit_words.h"
#include "nearest_double.h"

namespace quildor {
namespace {

using namespace digits;

// The digits of a number's mantissa: its first 19 (significant ones, or
// in the block-at-a-time path simply the first) as a whole number, and what
// places them: the mantissa is digits * 10^(dropped digits - fraction
// digits), but for the dropped digits' own value.
struct Mantissa {
    std::uint64_t digits = 0;
    int significantDigits = 0;     // kept in `digits` (leading zeros among them, in the block path)
    long long droppedDigits = 0;   // significant digits past the kept ones, that the scale counts
    long long fractionDigits = 0;  // digits after the point that the scale counts
    bool anyDigit = false;
    bool truncated = false;        // a dropped digit is not zero
};

constexpr int kKeptDigits = 19;  // 10^19 - 1 still fits in 64 bits

// Up to eight characters at `p`, none past `end`; zero bytes (no digits)
// stand for those past it.
inline std::uint64_t LoadUpToEight(const char* p, const char* end) {
    if (end - p >= 8) return LoadWord(p);
    // Byte by byte: a copy of a length known only here would be a call of
    // the C runtime's memcpy, which some runtimes make byte by byte anyway.
    std::uint64_t word = 0;
    for (int i = 0; i < end - p; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return word;
}

// Reads a run of digits from `p`, eight at a time, into the mantissa; returns
// where it ends.
const char* ReadDigitRun(const char* p, const char* end, Mantissa& m, bool afterPoint) {
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    for (;;) {
        const std::uint64_t word = LoadUpToEight(p, end);
        const unsigned run = DigitRun(word);
        if (run == 0) return p;
        m.anyDigit = true;
        unsigned zeros = 0;  // zeros before the first significant digit still scale
        if (m.significantDigits == 0) {
            const std::uint64_t nonZero = word ^ kZeros;
            zeros = std::min(run, nonZero == 0 ? 8u : static_cast<unsigned>(std::countr_zero(nonZero)) / 8);
            if (afterPoint) m.fractionDigits += zeros;
        }
        if (zeros < run) {
            const unsigned kept = std::min(run - zeros, static_cast<unsigned>(kKeptDigits - m.significantDigits));
            if (kept > 0) {
                m.digits = m.digits * kExactWholePowersOfTen[kept] + DigitsValue(word >> (8 * zeros), kept);
                m.significantDigits += static_cast<int>(kept);
                if (afterPoint) m.fractionDigits += kept;
            }
            const unsigned dropped = run - zeros - kept;
            if (dropped > 0) {
                if (!afterPoint) m.droppedDigits += dropped;
                const std::uint64_t rest = (word ^ kZeros) >> (8 * (zeros + kept));
                if (dropped < 8 ? (rest & ((std::uint64_t{1} << (8 * dropped)) - 1)) != 0 : rest != 0) m.truncated = true;
            }
        }
        p += run;
        if (run < 8) return p;
    }
}

#if defined(QUILDOR_MANTISSA_SSE2)
// Each 64-bit lane's eight digit values (0 to 9, first in the lowest byte)
// as one whole number: pairs, then fours, then the eight.
inline __m128i EightDigitLanes(__m128i digits) {
    const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
                                        _mm_srli_epi16(digits, 8));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    return _mm_add_epi64(_mm_mul_epu32(quads, _mm_set1_epi64x(10000)), _mm_srli_epi64(quads, 32));
}

// The fast path for a mantissa shorter than 32 characters, with at least
// 33 more than its leading zeros to read: its digits, point and zeros found
// from masks of one 32-byte block; its significant digits loaded again from
// the first of them, those after the point one on, so that the point drops
// out; and their first 19 places converted in the registers, eight digits a
// lane, with no branch on how many there are. Null where it cannot.
const char* ReadMantissaInBlock(const char* p, const char* end, Mantissa& m) {
    const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto bits = [](__m128i lowHalf, __m128i highHalf) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(lowHalf)) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(highHalf)) << 16;
    };
    const auto isDigit = [](__m128i text) {
        const __m128i value = _mm_sub_epi8(text, _mm_set1_epi8('0'));
        return _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
    };
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i low = load(p);
    const __m128i high = load(p + 16);
    const std::uint32_t digit = bits(isDigit(low), isDigit(high));
    const std::uint32_t point = bits(_mm_cmpeq_epi8(low, _mm_set1_epi8('.')), _mm_cmpeq_epi8(high, _mm_set1_epi8('.')));
    const auto whole = static_cast<unsigned>(std::countr_one(digit));
    if (whole >= 31) return nullptr;
    const bool hasPoint = ((point >> whole) & 1) != 0;
    const unsigned fraction = hasPoint ? static_cast<unsigned>(std::countr_one(digit >> (whole + 1))) : 0;
    const unsigned length = whole + hasPoint + fraction;
    if (length >= 32) return nullptr;
    const unsigned count = whole + fraction;  // digits, at most 31
    // The first significant digit, in the text and among the digits.
    const std::uint32_t zeroText = bits(_mm_cmpeq_epi8(low, zero), _mm_cmpeq_epi8(high, zero));
    const auto first = static_cast<unsigned>(std::countr_zero((digit & ~zeroText) | std::uint32_t{1} << length));
    const unsigned leading = first > whole ? first - 1 : first;
    if (end - p < static_cast<std::ptrdiff_t>(33 + leading)) return nullptr;
    // The significant digits: those before the point in place, those
    // after it one on.
    const __m128i lowIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i highIndex = _mm_add_epi8(lowIndex, _mm_set1_epi8(16));
    const __m128i before = _mm_set1_epi8(static_cast<char>(static_cast<int>(whole) - static_cast<int>(leading)));
    const auto pick = [](__m128i inPlace, __m128i next, __m128i keep) {
        return _mm_or_si128(_mm_and_si128(keep, inPlace), _mm_andnot_si128(keep, next));
    };
    const char* const from = p + leading;
    const __m128i digitsLow = pick(load(from), load(from + 1), _mm_cmplt_epi8(lowIndex, before));
    const __m128i digitsHigh = pick(load(from + 16), load(from + 17), _mm_cmplt_epi8(highIndex, before));
    const unsigned significant = count - leading;
    const unsigned kept = std::min(significant, static_cast<unsigned>(kKeptDigits));
    // The first 19 places, those past the kept digits zero: w is the kept
    // digits times 10^(19 - kept), read as eight-digit lanes.
    const __m128i keep = _mm_set1_epi8(static_cast<char>(kept));
    const __m128i valuesLow = _mm_and_si128(_mm_sub_epi8(digitsLow, zero), _mm_cmplt_epi8(lowIndex, keep));
    const __m128i valuesHigh = _mm_and_si128(_mm_sub_epi8(digitsHigh, zero), _mm_cmplt_epi8(highIndex, keep));
    const __m128i lanesLow = EightDigitLanes(valuesLow);
    const __m128i lanesHigh = EightDigitLanes(valuesHigh);
    const auto lane = [](__m128i v) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)); };
    m.digits = lane(lanesLow) * 100000000000ULL + lane(_mm_unpackhi_epi64(lanesLow, lanesLow)) * 1000 +
               lane(lanesHigh) / 100000;
    m.significantDigits = kKeptDigits;
    m.droppedDigits = static_cast<long long>(significant) - kKeptDigits;  // below 0 for fewer digits
    m.fractionDigits = fraction;
    m.anyDigit = count > 0;
    const std::uint32_t zeros = bits(_mm_cmpeq_epi8(digitsLow, zero), _mm_cmpeq_epi8(digitsHigh, zero));
    m.truncated = ((~zeros & ((std::uint32_t{1} << significant) - 1)) >> kept) != 0;
    return p + length;
}
#endif

// Reads digits with at most one point from `p`; returns where they end.
const char* ReadMantissa(const char* p, const char* end, Mantissa& m) {
#if defined(QUILDOR_MANTISSA_SSE2)
    if (end - p >= 33) {
        if (const char* q = ReadMantissaInBlock(p, end, m)) return q;
        m = Mantissa{};
    }
#endif
    p = ReadDigitRun(p, end, m, false);
    if (p != end && *p == '.') p = ReadDigitRun(p + 1, end, m, true);
    return p;
}

// Reads an exponent at `p` when a letter is followed by an optional sign and
// a digit; returns where the number ends (`p` when there is none).
const char* ReadExponent(const char* p, const char* end, long long& exponent) {
    exponent = 0;
    if (p == end || !IsExponentLetter(*p)) return p;
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    if (q == end || !IsDigit(*q)) return p;
    for (; q != end && IsDigit(*q); ++q) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (*q - '0');
    }
    if (negative) exponent = -exponent;
    return q;
}

// The fast path: a mantissa of at most 15 digits is exact in a double, and
// so is a power of ten up to 1e22: one multiplication or division then
// rounds correctly. False where it cannot.
bool ConvertExactly(const Mantissa& m, long long scale, double& value) {
    if (m.significantDigits > 15 || m.droppedDigits != 0 || scale < -22 || scale > 22) return false;
    const double digits = static_cast<double>(m.digits);
    value = scale < 0 ? digits / kExactPowersOfTen[-scale] : digits * kExactPowersOfTen[scale];
    return true;
}

// The general conversion, correctly rounded by std::from_chars on the
// number's own text, where the table wrote its exponent with e or E; one
// written with d or D is first copied with e in its place, into a buffer on
// the stack (on the heap only for a number longer than that buffer).
double ConvertText(const char* digitsBegin, const char* numberEnd, long long decimalMagnitude) {
    const char* text = digitsBegin;
    const char* textEnd = numberEnd;
    constexpr std::size_t kStackText = 512;
    char stackText[kStackText];
    std::unique_ptr<char[]> longText;
    const char* letter = std::find_if(digitsBegin, numberEnd, [](char c) { return c == 'd' || c == 'D'; });
    if (letter != numberEnd) {
        const auto size = static_cast<std::size_t>(numberEnd - digitsBegin);
        char* copy = size <= kStackText ? stackText : (longText = std::make_unique<char[]>(size)).get();
        std::copy(digitsBegin, numberEnd, copy);
        copy[letter - digitsBegin] = 'e';
        text = copy;
        textEnd = copy + size;
    }
    double value = 0;
    const auto result = std::from_chars(text, textEnd, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double: an infinity when it is large, zero when it is small.
        return decimalMagnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return result.ec == std::errc() ? value : 0.0;  // the text was checked: always read
}

}  // namespace

const char* ReadDecimal(const char* begin, const char* end, double& value) {
    const char* p = begin;
    while (p != end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // No number begins here (a letter, a comma, the line's end): said before
    // any of the mantissa's work.
    if (p == end || (!IsDigit(*p) && *p != '.')) return nullptr;
    const char* const digitsBegin = p;
    Mantissa mantissa;
    p = ReadMantissa(p, end, mantissa);
    if (!mantissa.anyDigit) return nullptr;
    long long exponent = 0;
    const char* const numberEnd = ReadExponent(p, end, exponent);

    double magnitude = 0;
    if (mantissa.digits != 0 || mantissa.truncated) {  // not all zeros
        // The number is digits * 10^scale, exactly, when nothing was dropped.
        const long long scale = exponent + mantissa.droppedDigits - mantissa.fractionDigits;
        if (!ConvertExactly(mantissa, scale, magnitude) &&
            !NearestDouble(mantissa.digits, scale, mantissa.truncated, magnitude)) {
            // Digits before the point of the number's first significant digit.
            const long long decimalMagnitude = scale + mantissa.significantDigits;
            magnitude = ConvertText(digitsBegin, numberEnd, decimalMagnitude);
        }
    }
    value = negative ? -magnitude : magnitude;
    return numberEnd;
}

}  // namespace quildor
