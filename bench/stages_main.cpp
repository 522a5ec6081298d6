// The stages of one line, for whoever works on the engine's speed: one line
// of each kind read into its record at each level of the vector kernels
// (none: the general reader alone, which each kept path replaced), and one
// record formatted into its data line. Google Benchmark's flags apply. The
// whole-process figures are quildor-bench's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quildor/rebar_format.h"
#include "quildor/record_parser.h"
#include "simd/kernels.h"
#include "simd/test_seam.h"
#include "table_generator.h"

namespace {

// The kinds of line, by their benchmark argument.
std::string LineOfKind(int kind) {
    switch (kind) {
        case 0: {
            std::string line = quildor::bench::TypicalTableLine();
            line.pop_back();
            return line;
        }
        case 1: return "1 137 17.00 10.00 4.000 4.000 8.000 50.35 0.000 4.256 35.65 30.05 1.958 75.01 3.385 72.00";
        case 2: {
            std::string line = quildor::bench::TypicalTableLine();
            line.pop_back();
            line[120] = 'x';
            return line;
        }
        default:
            return "1 137 17.000000000000000001 10.000000000000000001 4 4 8 50.350000000000000001 0 4.256 35.65 "
                   "30.05 1.958 75.01 3.385 72.00";
    }
}
const char* const kKindNames[] = {"Mathcad layout", "one space", "stray letter", "20-digit mantissas"};

// One line into its record, at one level.
void BM_ParseLine(benchmark::State& state) {
    const auto level = static_cast<quildor::simd::Level>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const quildor::simd::Kernels& kernels = quildor::simd::testing::KernelsFor(level);
    quildor::simd::testing::UseKernels(kernels);
    state.SetLabel(std::string(kKindNames[kind]) + ", " + kernels.name);
    const std::string line = LineOfKind(kind);
    for (auto _ : state) {
        std::string_view text = line;
        benchmark::DoNotOptimize(text);
        quildor::RecordDiagnostics diagnostics;
        quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(text, diagnostics);
        benchmark::DoNotOptimize(record);
    }
    quildor::simd::testing::UseLevel(std::nullopt);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseLine)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}});

// One ordinary record into its data line.
void BM_FormatDataLine(benchmark::State& state) {
    quildor::RecordDiagnostics diagnostics;
    quildor::ReinforcementRecord record =
        quildor::ParseReinforcementRecord(quildor::bench::TypicalTableLine(), diagnostics);
    char out[quildor::kMaxDataLineLength + 16];
    std::uint32_t overflowing = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(quildor::FormatDataLine(record, out, overflowing));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatDataLine);

}  // namespace

BENCHMARK_MAIN();
