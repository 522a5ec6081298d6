#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quildor::bench {

// What WriteMathcadTable wrote.
struct TableFacts {
    std::size_t lines = 0;
    std::uint64_t bytes = 0;
    std::size_t continuations = 0;
};

// Writes a table as Mathcad writes REINF.PRN by default on Windows: sixteen
// right-aligned numbers in columns of 8, four significant digits, CR LF line
// ends. The values are made up but look like a real structure's bars, and the
// same seed always gives the same table.
TableFacts WriteMathcadTable(const std::string& path, std::size_t lineCount,
                             std::uint64_t seed = 0x51u);

// Writes a table of one line of `bytes` bytes: sixteen numbers as Mathcad
// writes them, then further numbers up to the size, then CR LF.
TableFacts WriteLongLineTable(const std::string& path, std::size_t bytes);

// One ordinary table line (128 characters and "\n", as the table reader hands
// it on), for the benchmarks of a single line.
std::string TypicalTableLine();

}  // namespace quildor::bench
