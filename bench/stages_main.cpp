// The stages of one line, for whoever works on the engine's speed: one
// ordinary line read into its record by each reader level the machine has,
// and one record formatted into its data line. Google Benchmark's flags apply.
// The whole-process figures are quildor-bench's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fixed_columns.h"
#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "quildor/rebar_format.h"
#include "table_generator.h"

namespace {

// One ordinary line into its record, by each reader the machine has.
void BM_ParseLine(benchmark::State& state) {
    const auto level = static_cast<quildor::fixed::Level>(state.range(0));
    if (!quildor::fixed::LevelAvailable(level)) {
        state.SkipWithError("not on this machine");
        return;
    }
    quildor::fixed::testing::UseLevel(level);
    state.SetLabel(quildor::fixed::LevelName(level));
    std::string line = quildor::bench::TypicalTableLine();
    line.pop_back();
    for (auto _ : state) {
        std::string_view text = line;
        benchmark::DoNotOptimize(text);
        quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(text);
        benchmark::DoNotOptimize(record);
    }
    quildor::fixed::testing::UseLevel(std::nullopt);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseLine)
    ->Arg(static_cast<int>(quildor::fixed::Level::None))
    ->Arg(static_cast<int>(quildor::fixed::Level::Sse2))
    ->Arg(static_cast<int>(quildor::fixed::Level::Avx2))
    ->Arg(static_cast<int>(quildor::fixed::Level::Avx512));

// One ordinary record into its data line.
void BM_FormatDataLine(benchmark::State& state) {
    quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(quildor::bench::TypicalTableLine());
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
