#pragma once

// Character tests and word-at-a-time digit helpers for reading the table's
// numbers quickly.

#include <bit>
#include <cstdint>
#include <cstring>

namespace quildor::digits {

// Space, tab, newline, vertical tab, form feed, CR.
inline bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

inline constexpr std::uint64_t kExactWholePowersOfTen[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
};

// Eight characters at a time, on the machines where the first character is
// the word's lowest byte.
inline constexpr bool kWordAtATime = std::endian::native == std::endian::little;

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// How many of the word's leading characters are decimal digits (0 to 8).
inline unsigned DigitRun(std::uint64_t word) {
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    const std::uint64_t atLeastZero = (word | kHigh) - 0x3030303030303030;
    const std::uint64_t aboveNine = (word & ~kHigh) + 0x4646464646464646;
    const std::uint64_t digits = ~word & atLeastZero & ~aboveNine & kHigh;
    const std::uint64_t others = ~digits & kHigh;
    return others == 0 ? 8 : static_cast<unsigned>(std::countr_zero(others)) / 8;
}

// The value of the word's first `count` characters (1 to 8), all digits.
inline std::uint64_t DigitsValue(std::uint64_t word, unsigned count) {
    word -= 0x3030303030303030;
    word <<= (8 - count) * 8;  // the rest become leading zeros
    word = (word * 10) + (word >> 8);
    word = (((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
    return word;
}

}  // namespace quildor::digits
