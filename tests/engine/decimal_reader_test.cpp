#include "numbers/decimal_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "numbers/nearest_double.h"

namespace quildor {
namespace {

struct Reading {
    std::optional<double> value;  // nothing: no number starts here
    std::size_t length;           // characters taken
};

// Reads the text as it is, and again with blanks after it, where a reader
// could read ahead: both must agree.
Reading Read(const std::string& text) {
    double value = -12345;
    const char* end = ReadDecimal(text.data(), text.data() + text.size(), value);
    const std::string padded = text + std::string(40, ' ');
    double again = -12345;
    const char* paddedEnd = ReadDecimal(padded.data(), padded.data() + padded.size(), again);
    EXPECT_EQ(end == nullptr, paddedEnd == nullptr) << text;
    EXPECT_TRUE(std::memcmp(&value, &again, sizeof value) == 0) << text;
    if (end != nullptr && paddedEnd != nullptr) {
        EXPECT_EQ(end - text.data(), paddedEnd - padded.data()) << text;
    }
    if (end == nullptr) {
        EXPECT_EQ(value, -12345) << "a failed read must leave the value alone";
        return {std::nullopt, 0};
    }
    return {value, static_cast<std::size_t>(end - text.data())};
}

struct GrammarCase {
    const char* text;
    std::optional<double> value;
    std::size_t length;
};

void PrintTo(const GrammarCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

// The case's text spelt out in letters and digits, for the test's name.
std::string CaseName(const ::testing::TestParamInfo<GrammarCase>& info) {
    std::string name;
    for (const char* p = info.param.text; *p; ++p) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += c;
        } else {
            name += c == '.'   ? "_point_"
                    : c == '-' ? "_minus_"
                    : c == '+' ? "_plus_"
                    : c == ',' ? "_comma_"
                               : "_blank_";
        }
    }
    return "text_" + (name.empty() ? std::string("empty") : name);
}

class DecimalGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(DecimalGrammar, ReadsTheNumberAndStopsWhereItEnds) {
    const GrammarCase& c = GetParam();
    const Reading reading = Read(c.text);
    ASSERT_EQ(reading.value.has_value(), c.value.has_value()) << c.text;
    if (c.value) {
        EXPECT_EQ(*reading.value, *c.value) << c.text;
        EXPECT_EQ(reading.length, c.length) << c.text;
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalGrammar,
    ::testing::Values(
        GrammarCase{"5", 5, 1}, GrammarCase{"5.", 5, 2}, GrammarCase{".5", 0.5, 2}, GrammarCase{".", std::nullopt, 0},
        GrammarCase{"+3", 3, 2}, GrammarCase{"-2.5", -2.5, 4}, GrammarCase{" \t\n\v\f\r7", 7, 7},
        GrammarCase{"1.25D2", 125, 6}, GrammarCase{"1.25d+2", 125, 7}, GrammarCase{"4E-1", 0.4, 4},
        GrammarCase{"2e3x", 2000, 3},
        // An exponent letter without a digit after it is not part of the number.
        GrammarCase{"1.5e ", 1.5, 3}, GrammarCase{"1e+", 1, 1}, GrammarCase{"1d-x", 1, 1}, GrammarCase{"2.5-3", 2.5, 3},
        GrammarCase{"-1.000", -1, 6}, GrammarCase{"-1e0", -1, 4}, GrammarCase{"0x1A", 0, 1},
        GrammarCase{"inf", std::nullopt, 0}, GrammarCase{"nan", std::nullopt, 0}, GrammarCase{"-", std::nullopt, 0},
        GrammarCase{"+.", std::nullopt, 0}, GrammarCase{"- 1", std::nullopt, 0}, GrammarCase{",5", std::nullopt, 0},
        GrammarCase{"", std::nullopt, 0}, GrammarCase{"   ", std::nullopt, 0}, GrammarCase{"1.2.3", 1.2, 3},
        GrammarCase{"0.0125", 0.0125, 6}, GrammarCase{"000.000", 0, 7}, GrammarCase{"1e400", kInf, 5},
        GrammarCase{"-1e400", -kInf, 6}, GrammarCase{"1e-400", 0, 6}, GrammarCase{"0e99999999999", 0, 13},
        GrammarCase{"1e99999999999999999999", kInf, 22}, GrammarCase{"9007199254740993", 9007199254740992.0, 16},
        GrammarCase{"1.7976931348623157e308", 1.7976931348623157e308, 22},
        GrammarCase{"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
        GrammarCase{"0.000000000000000000000000000001234", 1.234e-30, 35}),
    CaseName);

TEST(DecimalReader, DoesNotDependOnTheLocale) {
    // Where a locale with a decimal comma exists, the point still reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) break;
    }
    EXPECT_EQ(Read("2.75").value, 2.75);
    EXPECT_EQ(Read("2,75").length, 1u);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Random decimals, long and short, against the C library's correctly
// rounded strtod.
TEST(DecimalReader, RoundsLikeStrtodOnRandomNumbers) {
    std::mt19937_64 random(20261218);
    const auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random() % 10));
        return text;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += digits(static_cast<int>(random() % 12));
        if (random() % 3) {
            text += '.';
            text += digits(static_cast<int>(random() % (i % 7 == 0 ? 30 : 10)));
        }
        if (text.find_first_of("0123456789") == std::string::npos) text += '7';
        if (random() % 4 == 0) {
            text += 'e';
            text += std::to_string(static_cast<int>(random() % 700) - 350);
        }
        const double expected = std::strtod(text.c_str(), nullptr);
        // Fortran's exponent letter reads alike.
        if (i % 5 == 0 && text.find('e') != std::string::npos) text[text.find('e')] = 'D';
        const Reading reading = Read(text);
        ASSERT_TRUE(reading.value) << text;
        ASSERT_EQ(reading.length, text.size()) << text;
        ASSERT_EQ(*reading.value, expected) << text;
    }
}

// Mantissas of any length, with either exponent letter, round correctly,
// also past what the reader copies on the stack.
TEST(DecimalReader, LongMantissasRoundLikeStrtod) {
    for (const std::size_t length : {16u, 20u, 40u, 511u, 600u, 5000u}) {
        std::string digits;
        for (std::size_t i = 0; i < length; ++i) digits.push_back(static_cast<char>('1' + i * 7 % 9));
        for (const char* exponent : {"", "e-300", "d-5", "D+17", "d-"}) {
            const std::string text = digits.substr(0, 3) + "." + digits.substr(3) + exponent;
            std::string asC = text;
            for (char& c : asC) c = (c == 'd' || c == 'D') ? 'e' : c;
            const double expected = std::strtod(asC.c_str(), nullptr);
            const Reading reading = Read(text);
            ASSERT_TRUE(reading.value) << length << exponent;
            EXPECT_EQ(*reading.value, expected) << length << exponent;
            EXPECT_EQ(reading.length, std::string(exponent) == "d-" ? text.size() - 2 : text.size());
        }
    }
}

// The product with a power of five, on its own: the double strtod gives, or
// no answer; never another double.
double StrtodOf(std::uint64_t w, long long q) {
    return std::strtod((std::to_string(w) + "e" + std::to_string(q)).c_str(), nullptr);
}

TEST(NearestDouble, RoundsLikeStrtodOverItsWholeRange) {
    std::mt19937_64 random(7);
    int answered = 0;
    for (int i = 0; i < 400000; ++i) {
        const std::uint64_t w = random() >> (random() % 64);
        const long long q =
            digits::kNearestMinExponent - 2 +
            static_cast<long long>(random() % (digits::kNearestMaxExponent - digits::kNearestMinExponent + 5));
        double value = -1;
        if (!digits::NearestDouble(w, q, false, value)) {
            ASSERT_TRUE(w == 0 || q < digits::kNearestMinExponent || q > digits::kNearestMaxExponent) << w << "e" << q;
            continue;
        }
        ++answered;
        ASSERT_EQ(value, StrtodOf(w, q)) << w << "e" << q;
    }
    EXPECT_GT(answered, 300000);
}

// Decimals exactly halfway between two doubles round to the even one: w * 10^q
// whose odd part has 54 bits, one more than a double holds.
TEST(NearestDouble, TiesGoToTheEvenMantissa) {
    std::mt19937_64 random(11);
    int ties = 0;
    for (long long q = -4; q <= 23; ++q) {
        std::uint64_t five = 1;
        for (long long i = 0; i < (q < 0 ? -q : q); ++i) five *= 5;
        for (int i = 0; i < 2000; ++i) {
            // An odd multiple of five's power, of 54 bits, as far left as w allows.
            const std::uint64_t low = ((std::uint64_t{1} << 53) + five - 1) / five;
            const std::uint64_t high = (std::uint64_t{1} << 54) / five;
            if (low >= high) continue;
            std::uint64_t odd = (low + random() % (high - low)) | 1;
            if (odd >= high) continue;
            std::uint64_t w = odd * (q < 0 ? five : 1);
            if (std::bit_width(odd * five) != 54) continue;
            w <<= random() % (std::countl_zero(w) + 1);
            ++ties;
            for (const std::uint64_t near : {w - 1, w, w + 1}) {
                double value = 0;
                ASSERT_TRUE(digits::NearestDouble(near, q, false, value)) << near << "e" << q;
                ASSERT_EQ(value, StrtodOf(near, q)) << near << "e" << q;
            }
        }
    }
    EXPECT_GT(ties, 40000);
}

// A mantissa that went on past its 19 digits is answered only when both of
// its ends round alike, and then as strtod rounds the whole number.
TEST(NearestDouble, ATruncatedMantissaIsAnsweredOnlyWhenItsEndsAgree) {
    std::mt19937_64 random(13);
    int refused = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t w = 1000000000000000000ULL + random() % 9000000000000000000ULL;
        const long long q = -27 + static_cast<long long>(random() % 60);
        const std::string more = std::to_string(1 + random() % 999);
        double value = 0;
        if (!digits::NearestDouble(w, q, true, value)) {
            ++refused;
            continue;
        }
        double low = 0, high = 0;
        ASSERT_TRUE(digits::NearestDouble(w, q, false, low) && digits::NearestDouble(w + 1, q, false, high));
        ASSERT_EQ(value, low) << w << "e" << q;
        ASSERT_EQ(value, high) << w << "e" << q;
        const std::string text =
            std::to_string(w) + more + "e" + std::to_string(q - static_cast<long long>(more.size()));
        ASSERT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
    }
    EXPECT_LT(refused, 2000);
}

// Where rounding is hardest: half a unit above and below powers of two at
// several exponents (ties go to the even mantissa) and a hair either side,
// carries into the next power of two, the ends of the range, ties between
// two doubles, and mantissas cut at the nineteenth digit, where the digits
// after it decide. Each with the correctly rounded double.
TEST(DecimalReader, RoundsTheBoundaryCasesCorrectly) {
    struct Case {
        const char* text;
        double value;
    };
    static const Case kCases[] = {
        {"0.0000000000000000008673617379884036435024594600577460219395221292463659269050824107694097"
         "6199693977832794189453125",
         0x1.0000000000000p-60},  // half a unit above 2^-60
        {"0.0000000000000000008673617379884036435024594600577460219395221292463659269050824107694097"
         "61996939778327941894531251",
         0x1.0000000000001p-60},  // half a unit above 2^-60, and a hair more
        {"0.0000000000000000008673617379884034990577136310150570427411764353768170365474587946152951"
         "19001530110836029052734375",
         0x1.0000000000000p-60},  // half a unit below 2^-60
        {"0.0000000000000000008673617379884034990577136310150570427411764353768170365474587946152951"
         "190015301108360290527343751",
         0x1.0000000000000p-60},  // half a unit below 2^-60, and a hair more
        {"0.500000000000000055511151231257827021181583404541015625", 0x1.0000000000000p-1},  // half a unit above 2^-1
        {"0.5000000000000000555111512312578270211815834045410156251",
         0x1.0000000000001p-1},  // half a unit above 2^-1, and a hair more
        {"0.4999999999999999722444243843710864894092082977294921875", 0x1.0000000000000p-1},  // half a unit below 2^-1
        {"0.49999999999999997224442438437108648940920829772949218751",
         0x1.0000000000000p-1},  // half a unit below 2^-1, and a hair more
        {"1.00000000000000011102230246251565404236316680908203125", 0x1.0000000000000p+0},  // half a unit above 2^0
        {"1.000000000000000111022302462515654042363166809082031251",
         0x1.0000000000001p+0},  // half a unit above 2^0, and a hair more
        {"0.999999999999999944488848768742172978818416595458984375", 0x1.0000000000000p+0},  // half a unit below 2^0
        {"0.9999999999999999444888487687421729788184165954589843751",
         0x1.0000000000000p+0},  // half a unit below 2^0, and a hair more
        {"2.0000000000000002220446049250313080847263336181640625", 0x1.0000000000000p+1},  // half a unit above 2^1
        {"2.00000000000000022204460492503130808472633361816406251",
         0x1.0000000000001p+1},  // half a unit above 2^1, and a hair more
        {"1.99999999999999988897769753748434595763683319091796875", 0x1.0000000000000p+1},  // half a unit below 2^1
        {"1.999999999999999888977697537484345957636833190917968751",
         0x1.0000000000000p+1},                                               // half a unit below 2^1, and a hair more
        {"1073741824.00000011920928955078125", 0x1.0000000000000p+30},        // half a unit above 2^30
        {"1073741824.000000119209289550781251", 0x1.0000000000001p+30},       // half a unit above 2^30, and a hair more
        {"1073741823.999999940395355224609375", 0x1.0000000000000p+30},       // half a unit below 2^30
        {"1073741823.9999999403953552246093751", 0x1.0000000000000p+30},      // half a unit below 2^30, and a hair more
        {"4503599627370496.5", 0x1.0000000000000p+52},                        // half a unit above 2^52
        {"4503599627370496.51", 0x1.0000000000001p+52},                       // half a unit above 2^52, and a hair more
        {"4503599627370495.75", 0x1.0000000000000p+52},                       // half a unit below 2^52
        {"4503599627370495.751", 0x1.0000000000000p+52},                      // half a unit below 2^52, and a hair more
        {"9007199254740993", 0x1.0000000000000p+53},                          // half a unit above 2^53
        {"9007199254740993.0000000000000000000001", 0x1.0000000000001p+53},   // half a unit above 2^53, and a hair more
        {"9007199254740991.5", 0x1.0000000000000p+53},                        // half a unit below 2^53
        {"9007199254740991.51", 0x1.0000000000000p+53},                       // half a unit below 2^53, and a hair more
        {"18014398509481986", 0x1.0000000000000p+54},                         // half a unit above 2^54
        {"18014398509481986.0000000000000000000001", 0x1.0000000000001p+54},  // half a unit above 2^54, and a hair more
        {"18014398509481983", 0x1.0000000000000p+54},                         // half a unit below 2^54
        {"18014398509481983.0000000000000000000001", 0x1.0000000000000p+54},  // half a unit below 2^54, and a hair more
        {"18446744073709553664", 0x1.0000000000000p+64},                      // half a unit above 2^64
        {"18446744073709553664.0000000000000000000001",
         0x1.0000000000001p+64},                          // half a unit above 2^64, and a hair more
        {"18446744073709550592", 0x1.0000000000000p+64},  // half a unit below 2^64
        {"18446744073709550592.0000000000000000000001",
         0x1.0000000000000p+64},                                      // half a unit below 2^64, and a hair more
        {"1267650600228229542234191560704", 0x1.0000000000000p+100},  // half a unit above 2^100
        {"1267650600228229542234191560704.0000000000000000000001",
         0x1.0000000000001p+100},                                     // half a unit above 2^100, and a hair more
        {"1267650600228229331127959027712", 0x1.0000000000000p+100},  // half a unit below 2^100
        {"1267650600228229331127959027712.0000000000000000000001",
         0x1.0000000000000p+100},  // half a unit below 2^100, and a hair more
        {"2037035976334486312424869980042572347713548488759506276554079249433607939328930471638728704",
         0x1.0000000000000p+300},  // half a unit above 2^300
        {"203703597633448631242486998004257234771354848875950627655407924943360793932893047163872870"
         "4.0000000000000000000001",
         0x1.0000000000001p+300},  // half a unit above 2^300, and a hair more
        {"2037035976334485973190233542592781067720428346119151237677171049314767979980539823455731712",
         0x1.0000000000000p+300},  // half a unit below 2^300
        {"203703597633448597319023354259278106772042834611915123767717104931476797998053982345573171"
         "2.0000000000000000000001",
         0x1.0000000000000p+300},                                         // half a unit below 2^300, and a hair more
        {"9007199254740991.4999999999999999999", 0x1.fffffffffffffp+52},  // just below the carry
        {"18014398509481983", 0x1.0000000000000p+54},                     // a carry into 2^54
        {"0.99999999999999999999", 0x1.0000000000000p+0},                 // a carry into 1
        {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},              // the largest double
        {"1.7976931348623158e308", 0x1.fffffffffffffp+1023},              // rounds to the largest double
        {"1.797693134862315807e308", 0x1.fffffffffffffp+1023},  // just under half a unit above the largest: the largest
        {"1.797693134862315808e308",
         std::numeric_limits<double>::infinity()},             // past half a unit above the largest: infinity
        {"4.9406564584124654e-324", 0x0.0000000000001p-1022},  // the smallest double
        {"2.4703282292062328e-324", 0x0.0000000000001p-1022},  // just above half the smallest: the smallest
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},  // below the smallest normal double
        {"2.2250738585072012e-308", 0x1.0000000000000p-1022},  // the smallest normal double
        {"9007199254740993", 0x1.0000000000000p+53},           // 2^53 + 1: a tie, to the even 2^53
        {"9007199254740995", 0x1.0000000000002p+53},           // 2^53 + 3: a tie, to the even 2^53 + 4
        {"9007199254740993.0000000000000000001", 0x1.0000000000001p+53},                    // just past the tie: up
        {"9007199254740992.9999999999999999999", 0x1.0000000000000p+53},                    // just before the tie: down
        {"1.00000000000000011102230246251565404236316680908203125", 0x1.0000000000000p+0},  // 1 + 2^-53: a tie, to 1
        {"1.00000000000000011102230246251565404236316680908203126", 0x1.0000000000001p+0},  // a hair past the tie: up
        {"1.00000000000000011102230246251565404236316680908203124",
         0x1.0000000000000p+0},                                                // a hair before the tie: down
        {"5e-324", 0x0.0000000000001p-1022},                                   // the smallest, shorter
        {"0.1", 0x1.999999999999ap-4},                                         // one tenth
        {"123456789012345678", 0x1.b69b4ba630f35p+56},                         // eighteen digits
        {"9223372036854775807", 0x1.0000000000000p+63},                        // 19 digits, 2^63 - 1
        {"9223372036854775808", 0x1.0000000000000p+63},                        // 19 digits, 2^63
        {"1152921504606846977", 0x1.0000000000000p+60},                        // 2^60 + 1, 19 digits
        {"1152921504606846976.5", 0x1.0000000000000p+60},                      // 2^60 + a half, cut at 19
        {"1000000000000000000.1", 0x1.bc16d674ec800p+59},                      // a 20th digit after 19 zeros
        {"9999999999999999999", 0x1.158e460913d00p+63},                        // nineteen nines
        {"99999999999999999999", 0x1.5af1d78b58c40p+66},                       // twenty nines
        {"12345678901234567891", 0x1.56a95319d63e1p+63},                       // 20 digits, the last cut
        {"1234567890123456789.5e-10", 0x1.d6f34540ca458p+26},                  // a cut past the point
        {"0.000000000000000000012345678901234567891", 0x1.d2681472afffap-67},  // leading zeros, then 20 digits
    };
    for (const Case& c : kCases) {
        for (const std::string sign : {"", "-"}) {
            const std::string text = sign + c.text;
            const Reading reading = Read(text);
            ASSERT_TRUE(reading.value) << text;
            EXPECT_EQ(reading.length, text.size()) << text;
            const double expected = sign.empty() ? c.value : -c.value;
            EXPECT_TRUE(std::memcmp(&*reading.value, &expected, sizeof expected) == 0)
                << text << " reads as " << std::hexfloat << *reading.value << ", not " << expected;
        }
    }
}

// Twenty-digit mantissas, as some tables write every number, and ones near a
// rounding boundary, through the reader.
TEST(DecimalReader, TwentyDigitMantissasRoundLikeStrtod) {
    std::mt19937_64 random(17);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        std::string digits = std::to_string(random() % 100000000000000000ULL) + std::to_string(random() % 1000);
        if (i % 5 == 0) digits += "000";  // zeros past the nineteenth digit
        if (i % 7 == 0) digits = "9007199254740993" + std::to_string(i % 10) + "000";  // 2^53 + 1: a tie
        if (i % 11 == 0) digits = "0." + std::string(random() % 12, '0') + digits;
        const std::size_t point = random() % (digits.size() + 1);
        if (digits.find('.') == std::string::npos && point < digits.size()) digits.insert(point, ".");
        text += digits;
        const Reading reading = Read(text);
        ASSERT_TRUE(reading.value) << text;
        ASSERT_EQ(reading.length, text.size()) << text;
        const double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_TRUE(std::memcmp(&*reading.value, &expected, sizeof expected) == 0) << text;
    }
}

}  // namespace
}  // namespace quildor
