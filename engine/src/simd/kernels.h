#pragma once

// The vector kernels of the table's readers and the one table that chooses
// among them. A level is a set of kernels, each written once over a width
// (column_kernel.h): SSE2's sixteen bytes, AVX2's thirty-two, AVX-512's
// sixty-four. The level in use is the widest the machine has whose kernels
// pass their self-check at start-up, unless the environment variable
// QUILDOR_SIMD names another ("none", "sse2", "avx2", "avx512"), for tests,
// the benchmark and bug reports; the converter refuses a name it does not
// know or a level the machine lacks (SettingProblem). Level None runs no
// kernel: the general reader reads every line. SSE2 runs on every machine:
// it is part of every x86-64 processor, and SIMDe builds it from what
// others have.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quildor::simd {

enum class Level { None, Sse2, Avx2, Avx512 };
inline constexpr Level kLevels[] = {Level::None, Level::Sse2, Level::Avx2, Level::Avx512};

// One bit a character of a 64-byte block: set for a blank (space, tab,
// newline, vertical tab, form feed, CR).
using BlankMask = std::uint64_t (*)(const char* block);

// Mathcad's layout: sixteen columns of eight, each blanks, an optional
// minus sign, digits with at most one point. Reads a line of 128
// characters: each column's value into `values`, where its number begins
// into `starts`, and returns which columns are in the layout and end with
// a blank after them (bit i for column i). The outputs of the others mean
// nothing. See fixed_columns.h.
using ColumnReader = std::uint16_t (*)(const char* line, double* values, std::uint8_t* starts);

// The lines of a block in Mathcad's layout, one after another: from the
// block's start, each line of 128 characters whose every column is in the
// layout and that LF or CR LF ends, its sixteen values into `values`
// (sixteen a line) and the offset past its line end into `ends`, at most
// `most` lines. Returns how many it read; the first line that is not one,
// or that the block does not hold whole with its line end, stops it. What
// it wrote for that line means nothing.
using LayoutLineReader = std::size_t (*)(const char* block, std::size_t size, double* values, std::uint32_t* ends,
                                         std::size_t most);

struct Kernels {
    Level level;
    const char* name;
    ColumnReader readColumns;          // null at level None
    LayoutLineReader readLayoutLines;  // null at level None
    BlankMask blankMask;               // null at level None
    // The instructions SIMDe built them from in this build: the processor's
    // own ("x86 SSE2"), another set's ("ARM NEON") or plain C ("portable C");
    // null at level None.
    const char* instructions;
};

// The kernels in use.
const Kernels& Active();
// A level's kernels, whether or not in use.
const Kernels& KernelsOf(Level level);
// Whether the machine runs a level's instructions.
bool MachineHas(Level level);
// Whether the kernels read the self-check's samples as the general reader
// does, on every byte value. A level whose kernels do not is never chosen.
bool PassesSelfCheck(const Kernels& kernels);
// The level a QUILDOR_SIMD value names, if any.
std::optional<Level> LevelNamed(std::string_view name);
// What is wrong with QUILDOR_SIMD as this process has it: empty when it is
// not set or names a level the machine runs; otherwise a sentence to show.
std::string SettingProblem();

}  // namespace quildor::simd
