#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quildor::bench {

// What a table writer wrote.
struct TableFacts {
    std::size_t lines = 0;
    std::uint64_t bytes = 0;
    std::size_t continuations = 0;
};

// The layouts of the tables the benchmark converts. Every one holds the same
// kind of bars (made up, but like a real structure's), and the same seed
// always gives the same table.
enum class Layout {
    Mathcad,        // sixteen right-aligned numbers in columns of 8 ("%8.3f"), CR LF
    FreeLf,         // the same numbers, one space between them, LF
    FreeCrLf,       // the same, CR LF
    FreeTabs,       // the same, a tab between them, CR LF
    LongMantissas,  // every number written with 20 digits, one space between, CR LF
    StrayLetter,    // Mathcad's layout with a letter before the last number of every line
};

// Writes a table of `lineCount` lines in `layout` and makes it durable
// (fsync) before it returns.
TableFacts WriteTable(const std::string& path, Layout layout, std::size_t lineCount, std::uint64_t seed = 0x51u);

// Writes a table as Mathcad writes REINF.PRN by default on Windows: sixteen
// right-aligned numbers in columns of 8, four significant digits, CR LF line
// ends. The same as WriteTable with Layout::Mathcad.
TableFacts WriteMathcadTable(const std::string& path, std::size_t lineCount, std::uint64_t seed = 0x51u);

// Writes a table of one line of `bytes` bytes: sixteen numbers as Mathcad
// writes them, then further numbers up to the size, then CR LF. Durable too.
TableFacts WriteLongLineTable(const std::string& path, std::size_t bytes);

// One ordinary table line (128 characters and "\n", as the table reader hands
// it on), for the benchmarks of a single line.
std::string TypicalTableLine();

}  // namespace quildor::bench
