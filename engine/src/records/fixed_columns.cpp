/*
 * Hands each read to the column kernels of the active SIMD level; where that level has none, the
 * null reader becomes "nothing read", so callers fall back without a check of their own.
 */
#include "records/fixed_columns.h"

#include <atomic>

#include "records/test_seam.h"
#include "simd/kernels.h"

namespace quildor::fixed {

std::uint16_t ReadColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]) {
    const simd::ColumnReader reader = simd::Active().readColumns;
    return reader != nullptr ? reader(line, values, starts) : 0;
}

namespace {
// Every line the layout line reader took, for the tests.
std::atomic<std::size_t> g_layoutLinesRead{0};
}  // namespace

std::size_t ReadLayoutLines(const char* block, std::size_t size, LayoutLines& lines) {
    const simd::LayoutLineReader reader = simd::Active().readLayoutLines;
    const std::size_t count =
        reader != nullptr ? reader(block, size, &lines.values[0][0], lines.ends, LayoutLines::kMost) : 0;
    // Relaxed suffices: no other data is ordered by this count.
    g_layoutLinesRead.fetch_add(count, std::memory_order_relaxed);
    return count;
}

bool ReadLayoutLine(const char* block, std::size_t size, double (&values)[kColumns]) {
    std::uint32_t end = 0;
    const simd::LayoutLineReader reader = simd::Active().readLayoutLines;
    // Room for one line only, matching the single row and `end`; not counted in g_layoutLinesRead.
    return reader != nullptr && reader(block, size, values, &end, 1) == 1;
}

}  // namespace quildor::fixed

namespace quildor::testing {
std::size_t LayoutLinesRead() { return fixed::g_layoutLinesRead.load(std::memory_order_relaxed); }
}  // namespace quildor::testing
