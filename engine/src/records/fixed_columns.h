#pragma once

// The fastest path through a table: lines in Mathcad's default layout,
// sixteen numbers right-aligned in columns of eight, each a plain decimal
// ("   7.000", "  -1.250", "       0") after at least one blank. The whole
// line is checked and converted by the column reader of the level in use
// (simd/kernels.h).

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quildor::fixed {

inline constexpr std::size_t kColumns = 16;
inline constexpr std::size_t kColumnWidth = 8;
inline constexpr std::size_t kLineLength = kColumns * kColumnWidth;

inline constexpr std::uint16_t kAllColumns = 0xFFFF;

// Reads the numbers of a line of exactly kLineLength characters (its line
// end not included) column by column: returns which columns it read (bit i
// for column i; kAllColumns when the line is in the layout; 0 at level
// None). A column it read is one the general reader, starting at the
// column's first character, reads as `values[i]`, bit for bit, starting at
// `starts[i]`, and whose number ends where the column does. The other
// columns' outputs mean nothing.
std::uint16_t ReadColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]);

// Lines in the layout one after another from the start of `block`, each
// ended by LF or CR LF, read many at once: their values, and the offset
// past each line's end in `block`. A line ReadColumns would read whole, and
// that a line end follows, is one; the first that is not, or whose line
// end `block` does not hold, ends them (none at level None).
struct LayoutLines {
    static constexpr std::size_t kMost = 64;
    double values[kMost][kColumns];
    std::uint32_t ends[kMost];
};
std::size_t ReadLayoutLines(const char* block, std::size_t size, LayoutLines& lines);

// Whether `block` begins with a line in the layout and its line end, with
// its values, where nothing is asked of where the numbers begin.
bool ReadLayoutLine(const char* block, std::size_t size, double (&values)[kColumns]);

// Whether a block may begin with a line in the layout, as far as the
// length of its first line tells.
inline bool MayBeginWithLayoutLine(const char* block, std::size_t size) {
    return size > kLineLength && (block[kLineLength] == '\n' || block[kLineLength] == '\r');
}

// Whether a line of which ReadColumns read `columns` is best read by the
// general reader taking those columns as read: when at least half are (a
// stray letter, comma or sign in Mathcad's layout), rather than numbers
// between blanks that happen to be kLineLength characters long.
inline bool MostlyColumns(std::uint16_t columns) { return std::popcount(columns) >= 8; }

}  // namespace quildor::fixed
