#pragma once

// The kernels of each level, for the dispatch table (kernels.cpp) alone.

#include <cstdint>

namespace quildor::simd {

std::uint16_t ReadColumnsSse2(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskSse2(const char* block);
std::uint16_t ReadColumnsAvx2(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskAvx2(const char* block);
std::uint16_t ReadColumnsAvx512(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskAvx512(const char* block);
// What SIMDe made of SSE2 where the SSE2 kernels were built.
extern const char kSse2Instructions[];

}  // namespace quildor::simd
