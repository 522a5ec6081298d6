// The conversion's speed and memory, measured as a user measures them: whole
// processes, timed from start to exit, in alternation with the floor of the
// work: a process that reads the same table and writes the same output bytes
// durably, the disk started after every MiB, as quildor-convert does.
//
//   quildor-bench [--quick] [--lines=N] [--big-lines=N] [--long-line-bytes=N]
//                 [--small-lines=N] [--small-pairs=N]
//                 [--pairs=N] [--tables=NAME,...] [--dir=DIR] [--keep-tables]
//                 [--paths] [--also=CONVERTER...]
//                 [--windows=QUILDOR-CONVERT.EXE [--wine=WINE]]
//
// For every table: the table is written and made durable (fsync, then sync,
// so that the kernel is done writing it before any timing), its output made
// once for the floor, then one warm-up round, then N rounds (11 unless told;
// a small table 101), each of them the floor, then quildor-convert as a user
// starts it (warnings on, to /dev/null), with --paths the same on one thread
// (QUILDOR_PARSE_HELPERS=0) and without its vector kernels
// (QUILDOR_SIMD=none), with --also other converters, then the
// window's conversion (this program again, which runs the conversion in
// process once, with the check of the table that the window makes before
// writing), and, with --windows, the Windows build under Wine. Each
// program's time is set beside the floor's of the same round: the table
// shows the ratio of the medians and the range of the rounds' ratios, the
// CPU time over the wall time, the page faults and the peak resident memory
// of the program (wait4), and the goals. The goals stand in the output only;
// nothing here fails a build or a test. The series run under the cores the
// benchmark is given (taskset), and so does the converter.
//
// On the small tables (48, 500 and 5,000 lines) the window's run times the
// start of this program, which is not the window's: the goal there is
// quildor-convert's, and Wine, whose own start-up is ten times the whole
// run, sits out.
//
// Two modes for its own use as a child process:
//   quildor-bench --window-run DIR TARGET     one conversion as the window runs it

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quildor/conversion_run.h"
#include "quildor/conversion_shell.h"
#include "records/record_group_parser.h"
#include "simd/kernels.h"
#include "table_check.h"
#include "table_generator.h"

namespace {

constexpr double kMegabyte = 1e6;
constexpr double kGoalPeakMegabytes = 16.0;
constexpr double kGoalWindowsRatio = 1.3;  // the Windows build under Wine, to the Linux build
constexpr const char* kDescription = "Quildor benchmark";

using Clock = std::chrono::steady_clock;

// ---- the child modes -------------------------------------------------------

class QuietShell final : public quildor::ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string& text, quildor::MessageIcon) override { last = text; }
    void CloseMainWindow() override {}
    std::string last;
};

// The conversion as the Convert Data button runs it, the table checked
// first; the question a table with likely mistakes asks is answered Yes.
int WindowRun(const std::string& folder, const std::string& target) {
    QuietShell shell;
    quildor::form::TableCheck check([](const std::string&) { return true; });
    quildor::ConversionOptions options;
    options.observer = &check;
    const std::string description = kDescription;
    try {
        const quildor::ConversionOutcome outcome =
            quildor::RunConversion({folder, description, target}, shell, options);
        if (outcome == quildor::ConversionOutcome::Completed) return 0;
        std::fprintf(stderr, "quildor-bench: %s\n", shell.last.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quildor-bench: %s\n", failure.what());
    }
    return 1;
}

// ---- processes -------------------------------------------------------------

struct ProcessRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system
    double peakMegabytes = 0;
    long faults = 0;  // minor and major page faults
    bool ok = false;
};

// Starts `argv` in `folder` with standard output and error on /dev/null and
// waits for it: the time from start to exit and its peak resident memory.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                      const std::vector<std::string>& environment) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ProcessRun run;
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) return run;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) * 1024 / kMegabyte;  // kilobytes on Linux
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.faults = usage.ru_minflt + usage.ru_majflt;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// ---- statistics ------------------------------------------------------------

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A program's runs, each beside the reference's run of the same round.
struct Series {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> environment = {};
    bool judged = true;  // whether the table's goals are its
    std::vector<double> seconds = {};
    std::vector<double> cpuShares = {};  // CPU time over wall time
    std::vector<double> faults = {};
    double peak = 0;
    bool failed = false;
};

struct Comparison {
    double median = 0, reference = 0, ratio = 0, low = 0, high = 0;
};

Comparison Compare(const Series& program, const Series& reference) {
    Comparison c;
    c.median = Median(program.seconds);
    c.reference = Median(reference.seconds);
    c.ratio = c.reference > 0 ? c.median / c.reference : 0;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.seconds.size() && i < reference.seconds.size(); ++i) {
        ratios.push_back(program.seconds[i] / reference.seconds[i]);
    }
    if (!ratios.empty()) {
        c.low = *std::min_element(ratios.begin(), ratios.end());
        c.high = *std::max_element(ratios.begin(), ratios.end());
    }
    return c;
}

// ---- the tables ------------------------------------------------------------

enum class Size { Lines, BigLines, LongLine, Small };

struct TableKind {
    const char* name;   // for --tables
    const char* title;  // for the table printed
    quildor::bench::Layout layout;
    Size size;
    // At most this many times the floor: on one core, and on four or more
    // (on two or three, reported only); 0: none stated.
    double goal;
    double goalOnFourCores;
    // At most this many instructions a line (callgrind) at AVX2, and at
    // SSE2; 0: none stated.
    double instructionsGoal;
    double sse2InstructionsGoal;
    std::size_t smallLines = 0;  // the lines of a small table
};

using quildor::bench::Layout;
const TableKind kKinds[] = {
    {"mathcad", "Mathcad layout", Layout::Mathcad, Size::Lines, 2.5, 1.8, 1000, 1400},
    {"mathcad-big", "Mathcad layout", Layout::Mathcad, Size::BigLines, 2.5, 1.8, 1000, 1400},
    {"free-lf", "free, one space, LF", Layout::FreeLf, Size::Lines, 1.5, 1.5, 2000, 0},
    {"free-crlf", "free, one space, CR LF", Layout::FreeCrLf, Size::Lines, 1.5, 1.5, 2000, 0},
    {"free-tabs", "free, tabs, CR LF", Layout::FreeTabs, Size::Lines, 1.5, 1.5, 2000, 0},
    {"mantissas", "20-digit mantissas", Layout::LongMantissas, Size::Lines, 2.5, 2.5, 3000, 0},
    {"stray-letter", "stray letter each line", Layout::StrayLetter, Size::Lines, 1.5, 1.5, 2000, 0},
    {"long-line", "one long line", Layout::Mathcad, Size::LongLine, 0, 0, 0, 0},
    {"small", "Mathcad layout, small", Layout::Mathcad, Size::Small, 1.3, 1.3, 0, 0, 48},
    {"small-500", "Mathcad layout, small", Layout::Mathcad, Size::Small, 1.3, 1.3, 0, 0, 500},
    {"small-5000", "Mathcad layout, small", Layout::Mathcad, Size::Small, 1.3, 1.3, 0, 0, 5000},
};

// The goal of a table's ratio to the floor on this many cores.
double FloorGoal(const TableKind& kind, std::size_t cores) {
    if (cores >= 4) return kind.goalOnFourCores;
    return cores == 1 || kind.goal == kind.goalOnFourCores ? kind.goal : 0;
}

// CPU time (user and system) at most this many times the wall time.
constexpr double kGoalCpuShare = 1.3;

struct Settings {
    std::size_t lines = 1'000'000;
    std::size_t bigLines = 10'000'000;
    std::size_t longLineBytes = 1'000'000'000;
    std::size_t rounds = 11;
    std::size_t smallLines = 0;  // 0: each small table's own
    std::size_t smallRounds = 101;
    std::vector<std::string> also;    // other converters in the same rounds
    bool paths = false;               // quildor-convert without its vector kernels too
    bool instructions = false;        // callgrind's count of instructions a line too
    std::vector<std::string> tables;  // empty: all
    std::string dir = ".";
    bool keep = false;
    std::string windows;  // quildor-convert.exe, for the run under Wine
    std::string wine = "wine";
    std::size_t cores = 1;  // the processors this run may use
};

struct Row {
    const TableKind* kind = nullptr;
    quildor::bench::TableFacts facts;
    std::vector<Series> series;  // the copy first
    // With --instructions: callgrind's instructions a line at each level, one thread.
    std::vector<std::pair<std::string, double>> instructions;
};

std::string Count(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string SizeText(const quildor::bench::TableFacts& facts) {
    char text[64];
    const double mb = static_cast<double>(facts.bytes) / kMegabyte;
    if (mb < 0.1) {
        std::snprintf(text, sizeof text, "%.1f kB", mb * 1000);
    } else {
        std::snprintf(text, sizeof text, mb >= 10 ? "%.0f MB" : "%.1f MB", mb);
    }
    return Count(facts.lines) + (facts.lines == 1 ? " line, " : " lines, ") + text;
}

// The instructions callgrind counts for one run of quildor-convert in
// FOLDER, at LEVEL, on one thread; nothing where valgrind cannot run it.
std::optional<double> CountedInstructions(const std::filesystem::path& folder, const std::string& level) {
    const std::string out = (folder / "callgrind.out").string();
    const ProcessRun run = RunProcess({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, QUILDOR_CONVERT,
                                       "-d", kDescription, "counted.inp"},
                                      folder.string(), {"QUILDOR_PARSE_HELPERS=0", "QUILDOR_SIMD=" + level});
    if (!run.ok) return std::nullopt;
    std::ifstream counts(out);
    for (std::string line; std::getline(counts, line);) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
        }
    }
    return std::nullopt;
}

// Instructions a line, without the start-up: the count on the table less
// the count on its first 48 lines, over the lines between. At every level
// the machine has that valgrind runs (not AVX-512).
void CountInstructions(Row& row, const std::filesystem::path& folder) {
    constexpr std::size_t kHead = 48;
    if (row.facts.lines <= kHead) return;
    const std::filesystem::path head = folder / "head";
    std::filesystem::create_directories(head);
    {
        std::ifstream table(folder / "REINF.PRN", std::ios::binary);
        std::ofstream first(head / "REINF.PRN", std::ios::binary);
        std::string line;
        for (std::size_t i = 0; i < kHead && std::getline(table, line); ++i) first << line << '\n';
    }
    for (const quildor::simd::Level level : quildor::simd::kLevels) {
        if (level == quildor::simd::Level::Avx512 || !quildor::simd::MachineHas(level)) continue;
        const std::string name = quildor::simd::KernelsOf(level).name;
        const std::optional<double> all = CountedInstructions(folder, name);
        const std::optional<double> start = CountedInstructions(head, name);
        if (all && start) row.instructions.emplace_back(name, (*all - *start) / double(row.facts.lines - kHead));
    }
}

// Writes the table, measures every program on it in rounds, removes it.
Row Measure(const TableKind& kind, const Settings& settings, const std::filesystem::path& root,
            const std::string& self) {
    Row row;
    row.kind = &kind;
    const std::filesystem::path folder = root / kind.name;
    std::filesystem::create_directories(folder);
    const std::string table = (folder / "REINF.PRN").string();
    std::fprintf(stderr, "quildor-bench: %s: writing the table\n", kind.name);
    switch (kind.size) {
        case Size::Lines: row.facts = quildor::bench::WriteTable(table, kind.layout, settings.lines); break;
        case Size::BigLines: row.facts = quildor::bench::WriteTable(table, kind.layout, settings.bigLines); break;
        case Size::LongLine: row.facts = quildor::bench::WriteLongLineTable(table, settings.longLineBytes); break;
        case Size::Small:
            row.facts = quildor::bench::WriteTable(table, kind.layout,
                                                   settings.smallLines ? settings.smallLines : kind.smallLines);
            break;
    }
    // The table is on disk (the writer's fsync); sync waits for whatever
    // else the kernel still has to write, so that no flushing runs beside
    // the timed processes.
    ::sync();

    const bool small = kind.size == Size::Small;
    const std::string convert = QUILDOR_CONVERT;
    // The output's bytes for the floor, made once.
    const std::string output = (folder / "floor-bytes.inp").string();
    if (!RunProcess({convert, "-d", kDescription, "floor-bytes.inp"}, folder.string(), {}).ok) {
        throw std::runtime_error(std::string(kind.name) + ": quildor-convert did not complete");
    }
    row.series.push_back({"floor", {QUILDOR_BENCH_FLOOR, "REINF.PRN", output, "floor.inp"}});
    row.series.push_back({"quildor-convert", {convert, "-d", kDescription, "reinf.inp"}});
    if (settings.paths) {
        // Without what each of its choices buys: the helper threads, the vector kernels.
        row.series.push_back(
            {"  one thread", {convert, "-d", kDescription, "one.inp"}, {"QUILDOR_PARSE_HELPERS=0"}, false});
        row.series.push_back(
            {"  QUILDOR_SIMD=none", {convert, "-d", kDescription, "none.inp"}, {"QUILDOR_SIMD=none"}, false});
        // Each narrower width the machine runs, beside the widest, which the default takes.
        for (const quildor::simd::Level level : quildor::simd::kLevels) {
            const quildor::simd::Kernels& kernels = quildor::simd::KernelsOf(level);
            if (level == quildor::simd::Level::None || !quildor::simd::MachineHas(level) ||
                &kernels == &quildor::simd::Active()) {
                continue;
            }
            const std::string setting = std::string("QUILDOR_SIMD=") + kernels.name;
            row.series.push_back({"  " + setting, {convert, "-d", kDescription, "level.inp"}, {setting}, false});
        }
    }
    for (std::size_t i = 0; i < settings.also.size(); ++i) {
        const std::string name = "also " + std::to_string(i + 1);
        row.series.push_back({name, {settings.also[i], "-d", kDescription, "also.inp"}, {}, false});
    }
    if (!settings.windows.empty() && !small) {
        row.series.push_back({"Windows, Wine", {settings.wine, settings.windows, "-d", kDescription, "windows.inp"}});
    }
    // On a small table the window's run times this program's own start,
    // which is neither quildor-convert's nor the window's.
    row.series.push_back({"window's run", {self, "--window-run", folder.string(), "window.inp"}, {}, !small});
    if (settings.instructions && (kind.size == Size::Lines || kind.size == Size::Small)) CountInstructions(row, folder);

    const std::size_t rounds = small ? settings.smallRounds : settings.rounds;
    std::fprintf(stderr, "quildor-bench: %s: %s, 1 warm-up round and %zu rounds\n", kind.name,
                 SizeText(row.facts).c_str(), rounds);
    for (std::size_t round = 0; round <= rounds; ++round) {
        for (Series& series : row.series) {
            if (series.failed) continue;
            const ProcessRun run = RunProcess(series.argv, folder.string(), series.environment);
            if (!run.ok) {
                series.failed = true;
                std::fprintf(stderr, "quildor-bench: %s: %s did not complete\n", kind.name, series.name.c_str());
                continue;
            }
            series.peak = std::max(series.peak, run.peakMegabytes);
            if (round == 0) continue;  // round 0 warms up
            series.seconds.push_back(run.seconds);
            series.cpuShares.push_back(run.seconds > 0 ? run.cpuSeconds / run.seconds : 0);
            series.faults.push_back(static_cast<double>(run.faults));
        }
    }
    if (!settings.keep) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    return row;
}

// ---- the machine -----------------------------------------------------------

std::string CpuModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    }
    return "unknown";
}

int CoresAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

bool OnMemoryFileSystem(const std::filesystem::path& dir) {
    struct statfs facts {};
    constexpr long kTmpfs = 0x01021994;
    return ::statfs(dir.c_str(), &facts) == 0 && static_cast<long>(facts.f_type) == kTmpfs;
}

// ---- the printed table -----------------------------------------------------

std::string Verdict(double value, double goal) { return value <= goal ? "met" : "NOT met"; }

void PrintTable(const std::vector<Row>& rows, const Settings& settings) {
    std::printf("\n%-24s %-26s %-20s %8s %8s %7s %-11s %-16s %8s %-11s %7s %7s %s\n", "table", "lines, size", "program",
                "median", "floor", "x floor", "range", "goal", "CPU/wall", "goal", "faults", "peak MB", "goal");
    for (const Row& row : rows) {
        const Series& floor = row.series.front();
        bool first = true;
        for (std::size_t i = 1; i < row.series.size(); ++i) {
            const Series& series = row.series[i];
            if (series.name == "Windows, Wine") continue;  // in the table below
            const std::string title = first ? row.kind->title : "";
            const std::string size = first ? SizeText(row.facts) : "";
            first = false;
            if (series.failed || floor.failed) {
                std::printf("%-24s %-26s %-20s did not complete\n", title.c_str(), size.c_str(), series.name.c_str());
                continue;
            }
            const Comparison c = Compare(series, floor);
            const double share = Median(series.cpuShares);
            char range[32], goal[32] = "none stated", cpuGoal[32] = "";
            std::snprintf(range, sizeof range, "%.2f-%.2f", c.low, c.high);
            if (const double floorGoal = FloorGoal(*row.kind, settings.cores); floorGoal > 0 && series.judged) {
                std::snprintf(goal, sizeof goal, "<= %.2f %s", floorGoal, Verdict(c.ratio, floorGoal).c_str());
            }
            if (series.judged) {
                std::snprintf(cpuGoal, sizeof cpuGoal, "<= %.2f %s", kGoalCpuShare,
                              Verdict(share, kGoalCpuShare).c_str());
            }
            std::printf("%-24s %-26s %-20s %7.4fs %7.4fs %7.2f %-11s %-16s %8.2f %-11s %7.0f %7.1f <= %.0f %s\n",
                        title.c_str(), size.c_str(), series.name.c_str(), c.median, c.reference, c.ratio, range, goal,
                        share, cpuGoal, Median(series.faults), series.peak, kGoalPeakMegabytes,
                        Verdict(series.peak, kGoalPeakMegabytes).c_str());
        }
    }
    std::printf(
        "(floor: one process that reads the table and writes the same output bytes durably, the disk\n"
        " started after every MiB; small tables: %zu rounds; CPU/wall: user and system time over the\n"
        " wall time, median of the rounds; faults: page faults, median)\n",
        settings.smallRounds);
    for (std::size_t i = 0; i < settings.also.size(); ++i)
        std::printf("also %zu: %s\n", i + 1, settings.also[i].c_str());
    if (settings.instructions) {
        std::printf("\nInstructions a line (callgrind, one thread, quildor-convert less its first 48 lines):\n");
        for (const Row& row : rows) {
            if (row.instructions.empty()) continue;
            std::printf("%-24s %-26s", row.kind->title, SizeText(row.facts).c_str());
            for (const auto& [level, count] : row.instructions) std::printf("  %s %.0f", level.c_str(), count);
            for (const auto& [level, count] : row.instructions) {
                const double goal = level == "avx2"   ? row.kind->instructionsGoal
                                    : level == "sse2" ? row.kind->sse2InstructionsGoal
                                                      : 0;
                if (goal > 0) std::printf("  (%s goal <= %.0f %s)", level.c_str(), goal, Verdict(count, goal).c_str());
            }
            std::printf("\n");
        }
    }
    if (settings.windows.empty()) return;

    std::printf("\nThe Windows build under Wine beside the Linux build, in the same rounds:\n");
    std::printf("%-24s %-26s %8s %8s %7s %-11s %-15s %s\n", "table", "lines, size", "Linux", "Windows", "x Linux",
                "range", "goal", "peak MB (Wine)");
    for (const Row& row : rows) {
        const Series* onLinux = nullptr;
        const Series* windows = nullptr;
        for (const Series& series : row.series) {
            if (series.name == "quildor-convert") onLinux = &series;
            if (series.name == "Windows, Wine") windows = &series;
        }
        if (!onLinux || !windows) continue;
        if (onLinux->failed || windows->failed) {
            std::printf("%-24s %-26s did not complete\n", row.kind->title, SizeText(row.facts).c_str());
            continue;
        }
        const Comparison c = Compare(*windows, *onLinux);
        char range[32], goal[32];
        std::snprintf(range, sizeof range, "%.2f-%.2f", c.low, c.high);
        std::snprintf(goal, sizeof goal, "<= %.1f %s", kGoalWindowsRatio, Verdict(c.ratio, kGoalWindowsRatio).c_str());
        std::printf("%-24s %-26s %7.3fs %7.3fs %7.2f %-11s %-15s %.1f\n", row.kind->title, SizeText(row.facts).c_str(),
                    c.reference, c.median, c.ratio, range, goal, windows->peak);
    }
}

// ---- the command line ------------------------------------------------------

bool Number(std::string_view arg, std::string_view flag, std::size_t& value) {
    if (arg.rfind(flag, 0) != 0) return false;
    const std::string text(arg.substr(flag.size()));
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value == 0) {
        std::fprintf(stderr, "quildor-bench: %.*s wants a number above 0\n", static_cast<int>(flag.size() - 1),
                     flag.data());
        std::exit(2);
    }
    return true;
}

bool Text(std::string_view arg, std::string_view flag, std::string& value) {
    if (arg.rfind(flag, 0) != 0) return false;
    value = std::string(arg.substr(flag.size()));
    return true;
}

constexpr const char* kUsage =
    "usage: quildor-bench [--quick] [--lines=N] [--big-lines=N] [--long-line-bytes=N]\n"
    "                     [--small-lines=N] [--small-pairs=N]\n"
    "                     [--pairs=N] [--tables=NAME,...] [--dir=DIR] [--keep-tables]\n"
    "                     [--windows=QUILDOR-CONVERT.EXE [--wine=WINE]]\n"
    "                     [--paths] [--instructions] [--also=CONVERTER...]\n"
    "tables: mathcad mathcad-big free-lf free-crlf free-tabs mantissas stray-letter long-line\n"
    "        small small-500 small-5000\n"
    "  --lines=N            lines of every table but mathcad-big and long-line (1000000)\n"
    "  --big-lines=N        lines of mathcad-big (10000000)\n"
    "  --long-line-bytes=N  bytes of the one line of long-line (1000000000)\n"
    "  --small-lines=N      lines of every small table (48, 500 and 5000)\n"
    "  --small-pairs=N      rounds of small after the warm-up round (101)\n"
    "  --pairs=N            rounds a table after the warm-up round (11)\n"
    "  --quick              tiny tables and 3 rounds: that it runs, not how fast\n"
    "  --dir=DIR            where the tables are written (the current folder)\n"
    "  --windows=EXE        also time EXE under WINE (wine) in every round\n"
    "  --paths              also time quildor-convert on one thread (QUILDOR_PARSE_HELPERS=0) and\n"
    "                       and without its vector kernels (QUILDOR_SIMD=none), and at each narrower\n"
    "                       vector level the machine has (QUILDOR_SIMD=sse2, avx2)\n"
    "  --also=CONVERTER     also time another quildor-convert (say an earlier build) in every round\n"
    "  --instructions       also count quildor-convert's instructions a line with valgrind's callgrind,\n"
    "                       one thread, at each level the machine has that valgrind runs (no AVX-512)\n";

Settings ParseSettings(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string tables;
        if (arg == "--quick") {
            settings.lines = 2'000;
            settings.bigLines = 20'000;
            settings.longLineBytes = 1'000'000;
            settings.rounds = 3;
            settings.smallRounds = 3;
        } else if (Number(arg, "--lines=", settings.lines) || Number(arg, "--big-lines=", settings.bigLines) ||
                   Number(arg, "--long-line-bytes=", settings.longLineBytes) ||
                   Number(arg, "--pairs=", settings.rounds) || Number(arg, "--small-lines=", settings.smallLines) ||
                   Number(arg, "--small-pairs=", settings.smallRounds) || Text(arg, "--dir=", settings.dir) ||
                   Text(arg, "--windows=", settings.windows) || Text(arg, "--wine=", settings.wine)) {
        } else if (arg.rfind("--also=", 0) == 0) {
            settings.also.emplace_back(arg.substr(7));
        } else if (arg == "--paths") {
            settings.paths = true;
        } else if (arg == "--instructions") {
            settings.instructions = true;
        } else if (Text(arg, "--tables=", tables)) {
            settings.tables.clear();
            for (std::size_t at = 0; at <= tables.size();) {
                const std::size_t comma = std::min(tables.find(',', at), tables.size());
                const std::string name = tables.substr(at, comma - at);
                if (std::none_of(std::begin(kKinds), std::end(kKinds),
                                 [&](const TableKind& k) { return name == k.name; })) {
                    std::fprintf(stderr, "quildor-bench: no table '%s'\n%s", name.c_str(), kUsage);
                    std::exit(2);
                }
                settings.tables.push_back(name);
                at = comma + 1;
            }
        } else if (arg == "--keep-tables") {
            settings.keep = true;
        } else if (arg == "--help") {
            std::printf("%s", kUsage);
            std::exit(0);
        } else {
            std::fprintf(stderr, "quildor-bench: unknown argument '%s'\n%s", argv[i], kUsage);
            std::exit(2);
        }
    }
    return settings;
}

std::string SelfPath(const char* argv0) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--window-run") return WindowRun(argv[2], argv[3]);
    Settings settings = ParseSettings(argc, argv);
    const std::string self = SelfPath(argv[0]);

    std::error_code error;
    std::filesystem::create_directories(settings.dir, error);
    std::string pattern = (std::filesystem::absolute(settings.dir) / "quildor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("quildor-bench: the folder for the tables");
        return 1;
    }
    const std::filesystem::path root = pattern;

    std::vector<Row> rows;
    for (const TableKind& kind : kKinds) {
        if (!settings.tables.empty() &&
            std::find(settings.tables.begin(), settings.tables.end(), kind.name) == settings.tables.end()) {
            continue;
        }
        try {
            rows.push_back(Measure(kind, settings, root, self));
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "quildor-bench: %s\n", failure.what());
            return 1;
        }
    }

    std::printf(
        "Quildor benchmark: whole processes, each round the floor and then each program,\n"
        "1 warm-up round and %zu rounds a table; time from start to exit; median and range of the\n"
        "rounds' ratios to the floor of the same round; peak resident memory (wait4).\n",
        settings.rounds);
    std::printf("machine: %s; %u cores, this run allowed %d\n", CpuModel().c_str(), std::thread::hardware_concurrency(),
                CoresAllowed());
    std::printf("vector kernels: %s (QUILDOR_SIMD: %s); parse helpers on a large table's other lines: %zu\n",
                quildor::simd::Active().name, std::getenv("QUILDOR_SIMD") ? std::getenv("QUILDOR_SIMD") : "not set",
                quildor::RecordGroupParser::HelpersForThisMachine());
    std::printf("tables in %s%s\n", root.c_str(),
                OnMemoryFileSystem(root) ? " (a file system in memory: nothing is durable there)" : "");
    std::printf("converter: %s\n", QUILDOR_CONVERT);
    if (!settings.windows.empty())
        std::printf("Windows converter: %s %s\n", settings.wine.c_str(), settings.windows.c_str());
    settings.cores = static_cast<std::size_t>(std::max(CoresAllowed(), 1));
    PrintTable(rows, settings);

    if (settings.keep) {
        std::printf("\nTables kept in %s\n", root.c_str());
    } else {
        std::filesystem::remove_all(root, error);
    }
    // A program that did not complete makes the figures meaningless.
    for (const Row& row : rows) {
        for (const Series& series : row.series) {
            if (series.failed) return 1;
        }
    }
    return 0;
}
