#pragma once

// The kernels of each level, for the dispatch table (kernels.cpp) alone.

#include <cstdint>

namespace quildor::simd {

std::uint16_t ReadColumnsSse2(const char* line, double* values, std::uint8_t* starts);
std::uint64_t BlankMaskSse2(const char* block);
extern const char kSse2Instructions[];

}  // namespace quildor::simd
