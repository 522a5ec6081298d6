// The conversion's speed and memory, as the product runs: quildor-convert
// as users start it (warnings on), the window's path (the run in process,
// no warnings), each beside a durable copy of the same table (read, write,
// fsync) measured in the same run; then the stages of one line.
//
//   quildor-bench [--table-lines=N] [--big-table-lines=N] [--long-line-bytes=N]
//                 [--no-big] [--keep-tables] [Google Benchmark flags]
//
// The tables are written once into a fresh folder under the temporary
// directory and removed at the end: one of N lines (1,000,000 unless told,
// about 130 MB) for the benchmarks, and for the memory figures one of
// 10,000,000 lines and one of a single 1 GB line. The goals stand in the
// output only; nothing here fails a build.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_columns.h"
#include "quildor/conversion_run.h"
#include "quildor/conversion_shell.h"
#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "quildor/rebar_format.h"
#include "table_check.h"
#include "table_generator.h"

namespace {

constexpr double kGoalRatio = 1.5;       // at most this many times the durable copy's time
constexpr double kGoalPeakMegabytes = 16.0;
constexpr double kMegabyte = 1e6;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Table {
    std::string folder;  // holds reinf.prn
    quildor::bench::TableFacts facts;
};

struct Setup {
    std::filesystem::path root;
    Table main;
    std::string startDir;
};
Setup g_setup;

class QuietShell final : public quildor::ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string& text, quildor::MessageIcon) override { last = text; }
    void CloseMainWindow() override {}
    std::string last;
};

// A durable copy of a file: what `dd bs=1M conv=fsync` does. Seconds.
double DurableCopy(const std::string& from, const std::string& to) {
    const auto start = Clock::now();
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
        std::perror("quildor-bench: copy");
        std::exit(1);
    }
    std::vector<char> block(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got <= 0) break;
        if (::write(out, block.data(), static_cast<std::size_t>(got)) != got) {
            std::perror("quildor-bench: copy");
            std::exit(1);
        }
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
    return Seconds(start);
}

struct ProgramRun {
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// quildor-convert as a user starts it, in the table's folder: its time and
// its peak resident memory.
ProgramRun RunConverter(const std::string& folder, const std::string& target) {
    ProgramRun run;
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(101);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(QUILDOR_CONVERT, QUILDOR_CONVERT, "-d", "Quildor benchmark", target.c_str(), nullptr);
        _exit(102);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.seconds = Seconds(start);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) * 1024 / kMegabyte;  // kilobytes on Linux
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string TablePath(const Table& table) { return table.folder + "/reinf.prn"; }

// The figures of the benchmarks below, for the closing summary.
struct Figures {
    double copy = 0, converter = 0, window = 0, windowChecked = 0;  // seconds a run
    double converterPeak = 0;
};
Figures g_figures;

void SetTableCounters(benchmark::State& state, double seconds) {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["table_MB/s"] = runs * static_cast<double>(g_setup.main.facts.bytes) / kMegabyte / seconds;
    state.counters["lines/s"] = runs * static_cast<double>(g_setup.main.facts.lines) / seconds;
}

void BM_DurableCopy(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) seconds += DurableCopy(TablePath(g_setup.main), g_setup.main.folder + "/copy.dat");
    g_figures.copy = seconds / static_cast<double>(state.iterations());
    SetTableCounters(state, seconds);
}
BENCHMARK(BM_DurableCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_ConverterAsRun(benchmark::State& state) {
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        const ProgramRun run = RunConverter(g_setup.main.folder, "reinf.inp");
        if (run.status != 0) {
            state.SkipWithError("quildor-convert did not convert");
            return;
        }
        seconds += run.seconds;
        peak = std::max(peak, run.peakMegabytes);
    }
    g_figures.converter = seconds / static_cast<double>(state.iterations());
    g_figures.converterPeak = peak;
    SetTableCounters(state, seconds);
    state.counters["peak_MB"] = peak;
    if (g_figures.copy > 0) state.counters["x_copy"] = g_figures.converter / g_figures.copy;
}
BENCHMARK(BM_ConverterAsRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The run as the Convert Data button does it, with the check of the table
// that asks before writing one that looks wrong (range 1), or without it.
void BM_WindowPath(benchmark::State& state) {
    const bool checked = state.range(0) != 0;
    const std::string description = "Quildor benchmark";
    const std::string target = g_setup.main.folder + "/window.inp";
    const quildor::ConversionValues values{g_setup.main.folder, description, target};
    double seconds = 0;
    for (auto _ : state) {
        QuietShell shell;
        quildor::form::TableCheck check([](const std::string&) { return true; });
        quildor::ConversionOptions options;
        if (checked) options.observer = &check;
        const auto start = Clock::now();
        const quildor::ConversionOutcome outcome = quildor::RunConversion(values, shell, options);
        seconds += Seconds(start);
        if (outcome != quildor::ConversionOutcome::Completed) {
            state.SkipWithError(shell.last.c_str());
            return;
        }
    }
    (void)!::chdir(g_setup.startDir.c_str());
    (checked ? g_figures.windowChecked : g_figures.window) = seconds / static_cast<double>(state.iterations());
    SetTableCounters(state, seconds);
    if (g_figures.copy > 0) state.counters["x_copy"] = seconds / static_cast<double>(state.iterations()) / g_figures.copy;
}
BENCHMARK(BM_WindowPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Reading and parsing every line, for the share of the time that more
// threads could take.
void BM_ReadAndParse(benchmark::State& state) {
    std::string line;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::optional<quildor::MathcadTable> table = quildor::OpenMathcadTable(g_setup.main.folder);
        while (quildor::ReadTableLine(*table, line)) {
            quildor::ReinforcementRecord record = quildor::ParseReinforcementRecord(line);
            benchmark::DoNotOptimize(record);
        }
        seconds += Seconds(start);
    }
    SetTableCounters(state, seconds);
}
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void PrintRatio(const char* what, double seconds, double copy) {
    const double ratio = seconds / copy;
    std::printf("  %-34s %.3f s   %.2f x the copy   (goal: at most %.1f x: %s)\n", what, seconds, ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "NOT met");
}

void PrintPeak(const char* what, double peak) {
    std::printf("  %-34s %.1f MB peak   (goal: at most %.0f MB: %s)\n", what, peak, kGoalPeakMegabytes,
                peak <= kGoalPeakMegabytes ? "met" : "NOT met");
}

// Converts a big table once with the program, beside a durable copy of it.
void MeasureBigTable(const char* what, const Table& table) {
    const double copy = DurableCopy(TablePath(table), table.folder + "/copy.dat");
    std::filesystem::remove(table.folder + "/copy.dat");
    const ProgramRun run = RunConverter(table.folder, "reinf.inp");
    std::printf("\n%s: %.1f MB table\n", what, static_cast<double>(table.facts.bytes) / kMegabyte);
    if (run.status != 0) {
        std::printf("  quildor-convert did not convert (status %d)\n", run.status);
        return;
    }
    std::printf("  durable copy                       %.3f s\n", copy);
    PrintRatio("quildor-convert", run.seconds, copy);
    PrintPeak("quildor-convert", run.peakMegabytes);
}

void PrintSummary() {
    std::printf("\nEnd to end: %zu lines, %.1f MB table; fixed-column reader: %s\n", g_setup.main.facts.lines,
                static_cast<double>(g_setup.main.facts.bytes) / kMegabyte,
                quildor::fixed::LevelName(quildor::fixed::ActiveLevel()));
    if (g_figures.copy <= 0) return;
    std::printf("  durable copy of the table          %.3f s\n", g_figures.copy);
    if (g_figures.converter > 0) PrintRatio("quildor-convert (warnings on)", g_figures.converter, g_figures.copy);
    if (g_figures.window > 0) PrintRatio("the window's path", g_figures.window, g_figures.copy);
    if (g_figures.windowChecked > 0) {
        PrintRatio("the window's path, table checked", g_figures.windowChecked, g_figures.copy);
        std::printf("  the check of the table costs        %+.1f%% of the window's path\n",
                    100.0 * (g_figures.windowChecked - g_figures.window) / g_figures.window);
    }
    if (g_figures.converterPeak > 0) PrintPeak("quildor-convert", g_figures.converterPeak);
}

Table MakeTable(const std::string& name, auto write) {
    Table table;
    table.folder = (g_setup.root / name).string();
    std::filesystem::create_directories(table.folder);
    table.facts = write(TablePath(table));
    return table;
}

// Takes our own flags out of argv, leaving Google Benchmark's.
bool TakeFlags(int& argc, char** argv, std::size_t& lines, std::size_t& bigLines, std::size_t& longLine,
               bool& big, bool& keep) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto number = [&](std::string_view flag, std::size_t& value) {
            if (arg.rfind(flag, 0) != 0) return false;
            value = std::strtoull(argv[i] + flag.size(), nullptr, 10);
            return true;
        };
        if (number("--table-lines=", lines) || number("--big-table-lines=", bigLines) ||
            number("--long-line-bytes=", longLine)) {
            continue;
        } else if (arg == "--no-big") {
            big = false;
        } else if (arg == "--keep-tables") {
            keep = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return lines > 0 && bigLines > 0 && longLine > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t lines = 1'000'000, bigLines = 10'000'000, longLine = 1'000'000'000;
    bool big = true, keep = false;
    if (!TakeFlags(argc, argv, lines, bigLines, longLine, big, keep)) {
        std::fprintf(stderr, "quildor-bench: bad arguments\n");
        return 2;
    }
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
    g_setup.root = pattern;
    g_setup.main = MakeTable("main", [&](const std::string& path) {
        return quildor::bench::WriteMathcadTable(path, lines);
    });

    benchmark::AddCustomContext("table", std::to_string(g_setup.main.facts.lines) + " lines, " +
                                             std::to_string(g_setup.main.facts.bytes) + " bytes, in " +
                                             g_setup.main.folder);
    benchmark::AddCustomContext("goals", "at most 1.5 x a durable copy's time on one core, at most 16 MB peak");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();

    if (big) {
        const Table tenMillion = MakeTable("big", [&](const std::string& path) {
            return quildor::bench::WriteMathcadTable(path, bigLines);
        });
        MeasureBigTable("10 million lines", tenMillion);
        if (!keep) std::filesystem::remove_all(tenMillion.folder, error);
        const Table oneLine = MakeTable("long", [&](const std::string& path) {
            return quildor::bench::WriteLongLineTable(path, longLine);
        });
        MeasureBigTable("one line of 1 GB", oneLine);
        if (!keep) std::filesystem::remove_all(oneLine.folder, error);
    }

    if (keep) {
        std::printf("\nTables kept in %s\n", g_setup.root.c_str());
    } else {
        std::filesystem::remove_all(g_setup.root, error);
    }
    return 0;
}
