#pragma once

// The kernels of each level, for the dispatch table (kernels.cpp) alone.

#include <cstddef>
#include <cstdint>

namespace quildor::simd {

std::uint16_t ReadColumnsSse2(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskSse2(const char* block);
std::size_t LayoutLinesSse2(const char* block, std::size_t size, double* values, std::uint32_t* ends, std::size_t most);
std::uint16_t ReadColumnsAvx2(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskAvx2(const char* block);
std::size_t LayoutLinesAvx2(const char* block, std::size_t size, double* values, std::uint32_t* ends, std::size_t most);
std::uint16_t ReadColumnsAvx512(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskAvx512(const char* block);
std::size_t LayoutLinesAvx512(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                              std::size_t most);
// What SIMDe made of SSE2 where the SSE2 kernels were built.
extern const char kSse2Instructions[];

}  // namespace quildor::simd
