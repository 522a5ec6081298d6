#pragma once

// The fastest path through a table: lines in Mathcad's default layout,
// sixteen numbers right-aligned in columns of eight, each a plain decimal
// ("   7.000", "  -1.250", "       0") after at least one blank. The whole
// line is checked and converted with vector instructions, chosen at run time
// for the machine at hand.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quildor::fixed {

inline constexpr std::size_t kColumns = 16;
inline constexpr std::size_t kColumnWidth = 8;
inline constexpr std::size_t kLineLength = kColumns * kColumnWidth;

// The instruction sets the reader can use, from the floor up.
enum class Level { None, Sse2, Avx2, Avx512 };

inline constexpr std::uint16_t kAllColumns = 0xFFFF;

// Reads the sixteen numbers of a line of exactly kLineLength characters (its
// line end not included). False, with nothing promised about the outputs,
// when the line is not in that layout; the general reader then reads it.
// `starts` receives where each number's text begins in the line. The values
// are those the general reader gives, bit for bit.
bool ReadFixedColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]);

// The same, column by column, for a line in the layout but for a few
// columns: returns which columns it read (bit i for column i; kAllColumns
// when the line is in the layout). A column it read is one the general
// reader, starting at the column's first character, reads as `values[i]`
// starting at `starts[i]`, and whose number ends where the column does. The
// other columns' outputs mean nothing.
std::uint16_t ReadColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]);

// Whether a line of which ReadColumns read `columns` is best read by the
// general reader taking those columns as read: when at least half are (a
// stray letter, comma or sign in Mathcad's layout), rather than numbers
// between blanks that happen to be kLineLength characters long.
inline bool MostlyColumns(std::uint16_t columns) { return std::popcount(columns) >= 8; }

// The level in use: the best the machine has, unless a test chose another.
Level ActiveLevel();
// Whether this machine can run a level.
bool LevelAvailable(Level level);
const char* LevelName(Level level);

namespace testing {
// Makes the reader use `level` (an available one), or the machine's best
// again with nothing. Tests only.
void UseLevel(std::optional<Level> level);
}  // namespace testing

}  // namespace quildor::fixed
