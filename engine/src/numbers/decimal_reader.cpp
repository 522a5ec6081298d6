#include "numbers/decimal_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

#include "numbers/digit_words.h"
#include "numbers/nearest_double.h"

namespace quildor {
namespace {

using namespace digits;

// The digits of a number's mantissa: its first 19 significant ones as a
// whole number, and what
// places them: the mantissa is digits * 10^(dropped digits - fraction
// digits), but for the dropped digits' own value.
struct Mantissa {
    std::uint64_t digits = 0;
    int significantDigits = 0;     // kept in `digits`
    long long droppedDigits = 0;   // significant digits past the kept ones, that the scale counts
    long long fractionDigits = 0;  // digits after the point that the scale counts
    bool anyDigit = false;
    bool truncated = false;  // a dropped digit is not zero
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
                if (dropped < 8 ? (rest & ((std::uint64_t{1} << (8 * dropped)) - 1)) != 0 : rest != 0)
                    m.truncated = true;
            }
        }
        p += run;
        if (run < 8) return p;
    }
}

// Reads digits with at most one point from `p`; returns where they end.
const char* ReadMantissa(const char* p, const char* end, Mantissa& m) {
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

// The general conversion, where neither fast path answers: correctly
// rounded by std::from_chars on the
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
