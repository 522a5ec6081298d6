#pragma once

// Finds a byte in a block, sixteen bytes or more at a time: the line splitting's own
// scan, so that no C runtime's memchr (byte by byte in some) is in the
// per-line path.

#include <bit>

#include "simd/simd.h"

namespace quildor {

// The first `byte` in [begin, end), or nullptr.
inline const char* FindByte(const char* begin, const char* end, char byte) {
    const char* p = begin;
    const __m128i wanted = _mm_set1_epi8(byte);
    // Sixty-four bytes a step where it goes far (a Ctrl-Z looked for in a
    // whole block), then sixteen.
    const auto at = [&](std::ptrdiff_t offset) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)), wanted);
    };
    for (; end - p >= 64; p += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(16)), _mm_or_si128(at(32), at(48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        if (hits != 0) return p + std::countr_zero(hits);
    }
    for (; p != end; ++p) {
        if (*p == byte) return p;
    }
    return nullptr;
}

}  // namespace quildor
