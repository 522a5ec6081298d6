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
// A level's kernels as this machine can run them: its own where it has the
// level's instructions, SIMDe's build of them otherwise (emulated_kernels.cpp,
// in the tests' and the stages benchmark's library alone).
const Kernels& KernelsFor(Level level);
// SIMDe's build of a level's kernels, whatever the machine has.
const Kernels& Emulated(Level level);
}  // namespace testing

}  // namespace quildor::simd
