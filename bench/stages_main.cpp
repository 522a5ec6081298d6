// The stages of one line, for whoever works on the engine's speed: one
// ordinary line read into its record by each reader level the machine has,
// one line of numbers between blanks by each form of the packed path, and
// one record formatted into its data line. Google Benchmark's flags apply.
// The whole-process figures are quildor-bench's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fixed_columns.h"
#include "free_layout.h"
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

// One line of numbers between blanks, one space each, at the best level,
// with the packed path in each form (none: the scalar item finder).
void BM_ParseFreeLine(benchmark::State& state) {
    using quildor::free_layout::PackedForm;
    const auto form = static_cast<PackedForm>(state.range(0));
    quildor::free_layout::testing::UsePacked(form);
    if (quildor::free_layout::PackedInUse() != form) {
        state.SkipWithError("not on this machine");
        quildor::free_layout::testing::UsePacked(PackedForm::BytePermutes);
        return;
    }
    state.SetLabel(quildor::free_layout::PackedFormName(form));
    const std::string line = "1 137 17.00 10.00 4.000 4.000 8.000 50.35 0.000 4.256 35.65 30.05 1.958 75.01 3.385 72.00";
    for (auto _ : state) {
        std::string_view text = line;
        benchmark::DoNotOptimize(text);
        quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(text);
        benchmark::DoNotOptimize(record);
    }
    quildor::free_layout::testing::UsePacked(PackedForm::BytePermutes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseFreeLine)
    ->Arg(static_cast<int>(quildor::free_layout::PackedForm::None))
    ->Arg(static_cast<int>(quildor::free_layout::PackedForm::WordPermutes))
    ->Arg(static_cast<int>(quildor::free_layout::PackedForm::BytePermutes));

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
