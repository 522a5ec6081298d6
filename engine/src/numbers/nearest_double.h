#pragma once

// The nearest double to a decimal w * 10^q, found with one or two 64-by-128
// bit products against a table of powers of five (the Eisel-Lemire method),
// for the exponents where that product is always exact enough to round
// correctly. The decimal reader's fast path for mantissas of more than
// fifteen digits; anything outside it goes to the general conversion.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quildor::digits {

// The exponents the table covers: within them the product decides the
// rounding on its own (5^q fits in 128 bits, 5^-q in 64).
inline constexpr int kNearestMinExponent = -27;
inline constexpr int kNearestMaxExponent = 55;

namespace nearest {

__extension__ typedef unsigned __int128 Wide;

struct Power {
    std::uint64_t high;
    std::uint64_t low;
};

inline constexpr Wide kTop = Wide{1} << 127;

// 5^q as a 128-bit mantissa, its top bit set: exact for q >= 0 (5^55 is
// below 2^128); for q < 0 the reciprocal 2^b / 5^-q, b such that it has 128
// bits, rounded up.
constexpr Power PowerOfFive(int q) {
    Wide power = 1;
    for (int i = 0; i < (q < 0 ? -q : q); ++i) power *= 5;
    Wide mantissa = 0;
    if (q >= 0) {
        mantissa = power;
        while ((mantissa & kTop) == 0) mantissa <<= 1;
    } else {
        int bits = 0;  // the bit length of 5^-q
        while ((Wide{1} << bits) < power) ++bits;
        const int b = bits + 127;
        // Long division of 2^b by 5^-q, one bit at a time; the remainder
        // stays below 5^-q < 2^64.
        Wide remainder = 0;
        for (int bit = b; bit >= 0; --bit) {
            remainder = remainder * 2 + (bit == b ? 1 : 0);
            if (remainder >= power) {
                remainder -= power;
                mantissa |= Wide{1} << bit;
            }
        }
        mantissa += 1;
    }
    return {static_cast<std::uint64_t>(mantissa >> 64), static_cast<std::uint64_t>(mantissa)};
}

inline constexpr std::size_t kPowers = kNearestMaxExponent - kNearestMinExponent + 1;

constexpr std::array<Power, kPowers> MakePowers() {
    std::array<Power, kPowers> powers{};
    for (std::size_t i = 0; i < kPowers; ++i) powers[i] = PowerOfFive(kNearestMinExponent + static_cast<int>(i));
    return powers;
}

inline constexpr std::array<Power, kPowers> kPowersOfFive = MakePowers();
static_assert(kPowersOfFive[27].high == 0x8000000000000000ULL && kPowersOfFive[27].low == 0);  // 5^0
static_assert(kPowersOfFive[28].high == 0xA000000000000000ULL && kPowersOfFive[28].low == 0);  // 5^1
static_assert(kPowersOfFive[26].high == 0xCCCCCCCCCCCCCCCCULL && kPowersOfFive[26].low == 0xCCCCCCCCCCCCCCCDULL);

inline constexpr int kMantissaBits = 52;
inline constexpr int kExponentBias = 1023;

// floor(log2(10^q)) + 63, for the exponents here.
constexpr int BinaryPower(int q) { return (((152170 + 65536) * q) >> 16) + 63; }

// The bits of the double nearest w * 10^q; 0 where the result would not be
// a normal double. `nextAlike` tells whether (w + 1) * 10^q surely rounds to
// the same double: its product's high word is at most 2^lz + 1 above this
// one's (and at most 1 below), so when the bits below the mantissa's
// rounding bit stay clear of both their ends, nothing above them changes
// and neither is a tie.
[[gnu::always_inline]] inline std::uint64_t NearestBits(std::uint64_t w, int q, bool& nextAlike) {
    const Power& power = kPowersOfFive[static_cast<std::size_t>(q - kNearestMinExponent)];
    const int leadingZeros = std::countl_zero(w);
    w <<= leadingZeros;
    Wide product = static_cast<Wide>(w) * power.high;
    auto high = static_cast<std::uint64_t>(product >> 64);
    auto low = static_cast<std::uint64_t>(product);
    constexpr std::uint64_t kPrecisionMask = ~std::uint64_t{0} >> (kMantissaBits + 3);
    if ((high & kPrecisionMask) == kPrecisionMask) {
        // The bits below the mantissa may carry: add the product's next word.
        const auto next = static_cast<std::uint64_t>((static_cast<Wide>(w) * power.low) >> 64);
        low += next;
        if (next > low) ++high;
    }
    const int upperBit = static_cast<int>(high >> 63);
    const int shift = upperBit + 64 - kMantissaBits - 3;
    std::uint64_t mantissa = high >> shift;
    const std::uint64_t below = high & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t nextW = w + (std::uint64_t{1} << leadingZeros);  // w + 1, shifted as w is
    nextAlike = nextW > w && below >= 2 && below + (std::uint64_t{1} << leadingZeros) + 2 < (std::uint64_t{1} << shift);
    int exponent = BinaryPower(q) + upperBit - leadingZeros + kExponentBias;
    if (exponent <= 0) return 0;
    // Exactly halfway between two doubles (only possible where 5^|q| is
    // small): the one with the even mantissa.
    if (low <= 1 && q >= -4 && q <= 23 && (mantissa & 3) == 1 && (mantissa << shift) == high)
        mantissa &= ~std::uint64_t{1};
    mantissa += mantissa & 1;
    mantissa >>= 1;
    if (mantissa >= (std::uint64_t{2} << kMantissaBits)) {
        mantissa = std::uint64_t{1} << kMantissaBits;
        ++exponent;
    }
    mantissa &= ~(std::uint64_t{1} << kMantissaBits);
    if (exponent >= 0x7FF) return 0;
    return mantissa | static_cast<std::uint64_t>(exponent) << kMantissaBits;
}

}  // namespace nearest

// Sets `value` to the double nearest w * 10^q (ties to even), for w > 0 and
// q in the range above; false, with `value` untouched, outside it. With
// `truncated`, w stands for digits that went on (w < true mantissa < w + 1):
// the answer is given only when both ends round to the same double.
inline bool NearestDouble(std::uint64_t w, long long q, bool truncated, double& value) {
    using namespace nearest;
    if (w == 0 || q < kNearestMinExponent || q > kNearestMaxExponent) return false;
    bool nextAlike = false;
    const std::uint64_t bits = NearestBits(w, static_cast<int>(q), nextAlike);
    if (bits == 0) return false;
    if (truncated && !nextAlike) {
        // Both ends, the long way (w + 1 fits: a cut mantissa holds 19 digits).
        if (w == ~std::uint64_t{0} || NearestBits(w + 1, static_cast<int>(q), nextAlike) != bits) return false;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

}  // namespace quildor::digits
