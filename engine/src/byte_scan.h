#pragma once

// Finds a byte in a block, sixteen bytes at a time where the processor has
// SSE2 (every x86-64), eight at a time elsewhere: the line splitting's own
// scan, so that no C runtime's memchr (byte by byte in some) is in the
// per-line path.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILDOR_SCAN_SSE2 1
#endif

namespace quildor {

// The first `byte` in [begin, end), or nullptr.
inline const char* FindByte(const char* begin, const char* end, char byte) {
    const char* p = begin;
#if defined(QUILDOR_SCAN_SSE2)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        if (hits != 0) return p + std::countr_zero(hits);
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        // A zero byte in word ^ pattern marks a hit (the classic test).
        const std::uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(byte);
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t x = word ^ pattern;
            const std::uint64_t hits = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
            if (hits != 0) return p + std::countr_zero(hits) / 8;
        }
    }
#endif
    for (; p != end; ++p) {
        if (*p == byte) return p;
    }
    return nullptr;
}

}  // namespace quildor
