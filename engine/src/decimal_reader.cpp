#include "quildor/decimal_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

#include "digit_words.h"

namespace quildor {
namespace {

using namespace digits;

// The digits of a number's mantissa: the first 19 significant ones as a
// whole number, and what places them.
struct Mantissa {
    std::uint64_t digits = 0;
    int significantDigits = 0;
    long long droppedDigits = 0;   // significant digits before the point past the 19 kept
    long long fractionDigits = 0;  // digits after the point, up to the last one kept
    bool anyDigit = false;
};

// Reads digits with at most one point from `p`; returns where they end.
const char* ReadMantissa(const char* p, const char* end, Mantissa& m) {
    bool seenPoint = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c)) break;
        m.anyDigit = true;
        if (m.significantDigits == 0 && c == '0') {
            if (seenPoint) ++m.fractionDigits;  // 0.0125: the zeros still scale
        } else if (m.significantDigits < 19) {
            m.digits = m.digits * 10 + static_cast<unsigned>(c - '0');
            ++m.significantDigits;
            if (seenPoint) ++m.fractionDigits;
        } else if (!seenPoint) {
            ++m.droppedDigits;
        }
    }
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
    const char* const digitsBegin = p;
    Mantissa mantissa;
    p = ReadMantissa(p, end, mantissa);
    if (!mantissa.anyDigit) return nullptr;
    long long exponent = 0;
    const char* const numberEnd = ReadExponent(p, end, exponent);

    double magnitude = 0;
    if (mantissa.significantDigits > 0) {
        // The number is digits * 10^scale, exactly, when nothing was dropped.
        const long long scale = exponent + mantissa.droppedDigits - mantissa.fractionDigits;
        if (!ConvertExactly(mantissa, scale, magnitude)) {
            // Digits before the point of the number's first significant digit.
            const long long decimalMagnitude = scale + mantissa.significantDigits;
            magnitude = ConvertText(digitsBegin, numberEnd, decimalMagnitude);
        }
    }
    value = negative ? -magnitude : magnitude;
    return numberEnd;
}

}  // namespace quildor
