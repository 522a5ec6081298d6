#include "quildor/decimal_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "digit_words.h"

namespace quildor {
namespace {

using namespace digits;

// The slow road for numbers the quick one cannot do exactly: hand the
// number's text, in the form std::from_chars reads, to std::from_chars.
double ConvertSlowly(const char* digitsBegin, const char* numberEnd, bool negative,
                     long long decimalMagnitude) {
    std::string text(digitsBegin, numberEnd);
    for (char& c : text) {
        if (c == 'd' || c == 'D') c = 'e';
    }
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double: an infinity when it is large, zero when it is small.
        value = decimalMagnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0;  // cannot happen: the text was checked above
    }
    return negative ? -value : value;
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

    // The mantissa: the first 19 significant digits go into `mantissa`, the
    // count of the others into `droppedDigits`.
    std::uint64_t mantissa = 0;
    int significantDigits = 0;
    long long droppedDigits = 0;
    long long fractionDigits = 0;  // digits after the point, up to the last one kept
    bool anyDigit = false;
    bool seenPoint = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (IsDigit(c)) {
            anyDigit = true;
            if (significantDigits == 0 && c == '0') {
                if (seenPoint) ++fractionDigits;  // 0.0125: the zeros still scale
                continue;
            }
            if (significantDigits < 19) {
                mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
                ++significantDigits;
                if (seenPoint) ++fractionDigits;
            } else if (!seenPoint) {
                ++droppedDigits;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return nullptr;

    // The exponent, when a letter is followed by an optional sign and a digit.
    long long exponent = 0;
    if (p != end && IsExponentLetter(*p)) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q != end && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (q != end && IsDigit(*q)) {
            for (; q != end && IsDigit(*q); ++q) {
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (*q - '0');
            }
            if (negativeExponent) exponent = -exponent;
            p = q;
        }
    }
    const char* const numberEnd = p;

    if (significantDigits == 0) {
        value = negative ? -0.0 : 0.0;
        return numberEnd;
    }

    // value = mantissa * 10^scale, exactly, when nothing was dropped.
    const long long scale = exponent + droppedDigits - fractionDigits;
    // Digits before the point of the number's first significant digit.
    const long long decimalMagnitude = scale + significantDigits;

    // A mantissa of at most 15 digits is exact in a double, and so is a power
    // of ten up to 1e22: one multiplication or division then rounds correctly.
    if (significantDigits <= 15 && droppedDigits == 0 && scale >= -22 && scale <= 22) {
        double result = static_cast<double>(mantissa);
        result = scale < 0 ? result / kExactPowersOfTen[-scale] : result * kExactPowersOfTen[scale];
        value = negative ? -result : result;
        return numberEnd;
    }
    value = ConvertSlowly(digitsBegin, numberEnd, negative, decimalMagnitude);
    return numberEnd;
}

}  // namespace quildor
