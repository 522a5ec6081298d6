#pragma once

// The vector kernels' switches for tests and the stages benchmark, in one
// place: the programs choose a level with QUILDOR_SIMD alone.

#include <optional>

#include "simd/kernels.h"

namespace quildor::simd {

namespace testing {
// Makes the readers use `level` (KernelsOf), or again what the machine and
// the environment choose with nothing.
void UseLevel(std::optional<Level> level);
// Makes the readers use these kernels.
void UseKernels(const Kernels& kernels);
}  // namespace testing

}  // namespace quildor::simd
