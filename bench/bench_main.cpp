// The conversion's speed and memory, end to end and by stage.
//
//   quildor-bench [--table-lines=N] [--keep-table] [Google Benchmark flags]
//
// A table of N lines (1,000,000 unless told, about 130 MB) is written once
// into a fresh folder under the temporary directory and removed at the end.
// The goals stand in the output only; nothing here fails a build.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quildor/conversion_run.h"
#include "quildor/conversion_shell.h"
#include "quildor/mathcad_table.h"
#include "quildor/output_line_list.h"
#include "quildor/rebar_format.h"
#include "table_generator.h"

namespace {

constexpr double kGoalTableMegabytesPerSecond = 250.0;
constexpr double kGoalPeakOverOutputMegabytes = 32.0;
constexpr double kMegabyte = 1e6;

struct Setup {
    std::filesystem::path folder;
    std::string workDir;
    std::string target;
    std::string startDir;  // the current directory before any run
    quildor::bench::TableFacts table;
};
Setup g_setup;

// The figures of the last end-to-end benchmark, for the closing summary.
struct ConversionFigures {
    double seconds = 0;  // per run
    double outputMegabytes = 0;
    double peakMegabytes = 0;
    bool peakOfRunsOnly = false;
};
std::optional<ConversionFigures> g_figures;

class QuietShell final : public quildor::ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string& text, quildor::MessageIcon) override {
        messages.push_back(text);
    }
    void CloseMainWindow() override {}
    std::vector<std::string> messages;
};

// The process's peak resident memory in MB: VmHWM where /proc has it, else
// ru_maxrss.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024 / kMegabyte;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024 / kMegabyte;  // kilobytes on Linux
}

// Starts the peak over again at the present size, so that it tells of the
// runs that follow and not of what the process did before. False where the
// kernel does not allow it; the peak is then the process's whole life's.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double FileMegabytes(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / kMegabyte : 0;
}

void RestoreCurrentDirectory() { (void)!::chdir(g_setup.startDir.c_str()); }

void SetTableCounters(benchmark::State& state) {
    const auto runs = static_cast<std::int64_t>(state.iterations());
    state.SetBytesProcessed(runs * static_cast<std::int64_t>(g_setup.table.bytes));
    state.SetItemsProcessed(runs * static_cast<std::int64_t>(g_setup.table.lines));
}

// Rates over the benchmark's own wall-clock time, in decimal megabytes.
void SetRateCounters(benchmark::State& state, double seconds) {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["table_MB/s"] =
        benchmark::Counter(runs * static_cast<double>(g_setup.table.bytes) / kMegabyte / seconds);
    state.counters["lines/s"] =
        benchmark::Counter(runs * static_cast<double>(g_setup.table.lines) / seconds);
}

// The whole run as the Convert Data button does it: read the table, build
// every line, write the target beside it and rename it into place.
void BM_Conversion(benchmark::State& state) {
    const std::string description = "Quildor benchmark";
    const quildor::ConversionValues values{g_setup.workDir, description, g_setup.target};
    const bool peakReset = ResetPeak();
    double seconds = 0;
    for (auto _ : state) {
        QuietShell shell;
        const auto start = std::chrono::steady_clock::now();
        const quildor::ConversionOutcome outcome = quildor::RunConversion(values, shell, {});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (outcome != quildor::ConversionOutcome::Completed) {
            state.SkipWithError(shell.messages.empty() ? "the run did not complete"
                                                       : shell.messages.back().c_str());
            break;
        }
    }
    RestoreCurrentDirectory();
    if (state.error_occurred()) return;

    ConversionFigures figures;
    figures.seconds = seconds / static_cast<double>(state.iterations());
    figures.outputMegabytes = FileMegabytes(g_setup.target);
    figures.peakMegabytes = PeakMegabytes();
    figures.peakOfRunsOnly = peakReset;
    g_figures = figures;

    SetTableCounters(state);
    SetRateCounters(state, seconds);
    state.counters["goal_MB/s"] = kGoalTableMegabytesPerSecond;
    state.counters["peak_MB"] = figures.peakMegabytes;
    state.counters["output_MB"] = figures.outputMegabytes;
    state.counters["peak_limit_MB"] = figures.outputMegabytes + kGoalPeakOverOutputMegabytes;
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Times `stage` over the whole table, once an iteration: it is given the
// open table and does what it measures with every line.
template <typename Stage>
void RunStage(benchmark::State& state, Stage stage) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<quildor::MathcadTable> table = quildor::OpenMathcadTable(g_setup.workDir);
        if (!table) {
            state.SkipWithError("cannot open the table");
            return;
        }
        stage(*table);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetTableCounters(state);
    SetRateCounters(state, seconds);
}

// Stage 1: the table reader alone.
void BM_ReadTable(benchmark::State& state) {
    std::string line;
    RunStage(state, [&](quildor::MathcadTable& table) {
        std::size_t lines = 0;
        while (quildor::ReadTableLine(table, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    });
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stages 1 and 2: reading and parsing every line.
void BM_ReadAndParseTable(benchmark::State& state) {
    std::string line;
    RunStage(state, [&](quildor::MathcadTable& table) {
        while (quildor::ReadTableLine(table, line)) {
            quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(line);
            benchmark::DoNotOptimize(record);
        }
    });
}
BENCHMARK(BM_ReadAndParseTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stages 1 to 3: reading, parsing and formatting every line, kept in an
// output line list as the run keeps them, but not written.
void BM_BuildLines(benchmark::State& state) {
    std::string line;
    char dataLine[quildor::kMaxDataLineLength];
    RunStage(state, [&](quildor::MathcadTable& table) {
        quildor::OutputLineList lines;
        while (quildor::ReadTableLine(table, line)) {
            const quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(line);
            lines.AddLine(std::string_view(dataLine, quildor::FormatDataLine(record, dataLine)));
        }
        benchmark::DoNotOptimize(lines.byteCount());
    });
}
BENCHMARK(BM_BuildLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// One ordinary line into its record.
void BM_ParseReinforcementRecord(benchmark::State& state) {
    const std::string line = quildor::bench::TypicalTableLine();
    for (auto _ : state) {
        std::string_view text = line;
        benchmark::DoNotOptimize(text);
        quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(text);
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(line.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseReinforcementRecord);

// One ordinary record into its data line.
void BM_FormatDataLine(benchmark::State& state) {
    quildor::ReinforcementRecord record =
        quildor::ParseReinforcementRecord(quildor::bench::TypicalTableLine());
    char out[quildor::kMaxDataLineLength];
    std::size_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record);
        length = quildor::FormatDataLine(record, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(length));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatDataLine);

void PrintSummary() {
    if (!g_figures) return;
    const ConversionFigures& f = *g_figures;
    const double tableMegabytes = static_cast<double>(g_setup.table.bytes) / kMegabyte;
    const double rate = tableMegabytes / f.seconds;
    const double limit = f.outputMegabytes + kGoalPeakOverOutputMegabytes;
    std::printf("\nEnd to end: %zu lines, %.1f MB table -> %.1f MB output, %.3f s a run\n",
                g_setup.table.lines, tableMegabytes, f.outputMegabytes, f.seconds);
    std::printf("  speed: %.1f MB/s of table, %.0f lines/s   (goal: at least %.0f MB/s of table "
                "on one core, end to end: %s)\n",
                rate, static_cast<double>(g_setup.table.lines) / f.seconds,
                kGoalTableMegabytesPerSecond,
                rate >= kGoalTableMegabytesPerSecond ? "met" : "NOT met");
    std::printf("  peak memory: %.1f MB%s   (goal: at most output + %.0f MB = %.1f MB: %s)\n",
                f.peakMegabytes, f.peakOfRunsOnly ? " during the runs" : " (whole process)",
                kGoalPeakOverOutputMegabytes, limit, f.peakMegabytes <= limit ? "met" : "NOT met");
}

// Takes our own flags out of argv, leaving Google Benchmark's.
bool TakeFlags(int& argc, char** argv, std::size_t& lines, bool& keepTable) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.rfind("--table-lines=", 0) == 0) {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(argv[i] + 14, &end, 10);
            if (end == argv[i] + 14 || *end != '\0' || n == 0) {
                std::fprintf(stderr, "quildor-bench: bad %s\n", argv[i]);
                return false;
            }
            lines = static_cast<std::size_t>(n);
        } else if (arg == "--keep-table") {
            keepTable = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t lines = 1'000'000;
    bool keepTable = false;
    if (!TakeFlags(argc, argv, lines, keepTable)) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    g_setup.startDir = error ? std::string("/") : cwd.string();
    std::string pattern = (std::filesystem::temp_directory_path() / "quildor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("quildor-bench: mkdtemp");
        return 1;
    }
    g_setup.folder = pattern;
    g_setup.workDir = g_setup.folder.string();
    g_setup.target = (g_setup.folder / "rebar.dat").string();
    g_setup.table = quildor::bench::WriteMathcadTable((g_setup.folder / "reinf.prn").string(), lines);

    benchmark::AddCustomContext("table", std::to_string(g_setup.table.lines) + " lines, " +
                                             std::to_string(g_setup.table.bytes) + " bytes, " +
                                             std::to_string(g_setup.table.continuations) +
                                             " continuations, in " + g_setup.workDir);
    benchmark::AddCustomContext("goal speed", "at least 250 MB of table per second on one core, end to end");
    benchmark::AddCustomContext("goal memory", "peak at most output size + 32 MB");

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();

    RestoreCurrentDirectory();
    if (keepTable) {
        std::printf("\nTable and output kept in %s\n", g_setup.workDir.c_str());
    } else {
        std::filesystem::remove_all(g_setup.folder, error);
    }
    return 0;
}
