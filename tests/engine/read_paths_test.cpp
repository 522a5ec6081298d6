// Which way through the record parser each kind of line takes, at each
// level of the vector kernels: exactly the lines meant for a fast path take
// it, and a kernel that stopped passing its self-check, which would make
// the readers fall back without a word, fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "quildor/conversion_run.h"
#include "records/general_reader.h"
#include "records/test_seam.h"
#include "simd/kernels.h"
#include "simd/test_seam.h"
#include "test_files.h"

namespace quildor {
namespace {

constexpr const char* kMathcad =
    "       1     101   7.000   12.00   5.000   1.000       0   10.50   2.250   0.333 0.01250  -1.250   3.000"
    "       0       0   14.90";

std::string WithColumn(std::string line, std::size_t column, const char* text) {
    return line.replace(column * 8, 8, text);
}

struct PathCase {
    const char* kind;
    std::string line;
    ReadPath fast;  // at every level with kernels; at None, the general reader
};

std::vector<PathCase> Cases() {
    return {
        {"Mathcad's layout", kMathcad, ReadPath::Columns},
        {"Mathcad's layout with a CR", std::string(kMathcad) + "\r", ReadPath::BlankSeparatedColumns},
        {"Mathcad's layout, a stray letter", WithColumn(kMathcad, 15, "  14.9x0"), ReadPath::MostlyColumns},
        {"Mathcad's layout, a decimal comma", WithColumn(kMathcad, 3, "   1,250"), ReadPath::MostlyColumns},
        {"Mathcad's layout, a number run on", WithColumn(kMathcad, 9, "12345678"), ReadPath::MostlyColumns},
        {"one space", "1 137 17.00 10.00 4.000 4.000 8.000 50.35 0.000 4.256 35.65 30.05 1.958 75.01 3.385 72.00",
         ReadPath::BlankSeparatedColumns},
        {"tabs and a CR", "1\t137\t17.00\t10.00\t4\t4\t8\t50.35\t0\t4.256\t35.65\t30.05\t1.958\t75.01\t3.385\t72\r",
         ReadPath::BlankSeparatedColumns},
        {"fewer than sixteen", "1 137 17.00 10.00", ReadPath::BlankSeparatedColumns},
        {"one long number", "1 137 17.000000000000000001 10 4 4 8 50.35 0 4.256 35.65 30.05 1.958 75.01 3.385 72",
         ReadPath::BlankSeparatedColumns},
        {"all long numbers", "1.0000000 2.0000000 3.0000000 4.0000000 5.0000000 6.0000000 7.0000000 8.0000000",
         ReadPath::General},
        {"an exponent", "1 137 1e5 10 4 4 8 50.35 0 4.256 35.65 30.05 1.958 75.01 3.385 72", ReadPath::General},
        {"a letter between blanks", "1 137 17.00 x 4 4", ReadPath::General},
        {"a decimal comma between blanks", "1 137 17,00 10 4 4", ReadPath::General},
        {"two numbers run together", "2.5-3 4 1.25D2 7 7 7 7 7", ReadPath::General},
        {"a blank line", "", ReadPath::General},
        {"short", "1 2 3", ReadPath::General},
    };
}

const char* PathName(ReadPath path) {
    switch (path) {
        case ReadPath::Columns: return "columns";
        case ReadPath::MostlyColumns: return "mostly columns";
        case ReadPath::BlankSeparatedColumns: return "blank-separated, in columns";
        case ReadPath::General: return "general";
    }
    return "?";
}

// Every level's kernels: the machine's own where it has the level, and
// SIMDe's build of each wider level.
std::vector<const simd::Kernels*> EveryKernels() {
    std::vector<const simd::Kernels*> all;
    for (const simd::Level level : simd::kLevels) {
        if (simd::MachineHas(level)) all.push_back(&simd::KernelsOf(level));
        if (level == simd::Level::Avx2 || level == simd::Level::Avx512) all.push_back(&simd::testing::Emulated(level));
    }
    return all;
}

// The widest level the processor runs, as the system tells it apart from
// the engine's own test; where it cannot be asked, the engine's.
simd::Level WidestLevel() {
#if defined(__linux__) && (defined(__x86_64__) || defined(_M_X64))
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        const auto has = [&](const char* flag) {
            return (" " + line + " ").find(std::string(" ") + flag + " ") != std::string::npos;
        };
        if (has("avx512f") && has("avx512bw") && has("avx512dq")) return simd::Level::Avx512;
        return has("avx2") ? simd::Level::Avx2 : simd::Level::Sse2;
    }
#endif
    simd::Level widest = simd::Level::Sse2;
    for (const simd::Level level : simd::kLevels) {
        if (simd::MachineHas(level)) widest = level;
    }
    return widest;
}

TEST(ReadPaths, EachKindOfLineTakesItsPathAtEachLevel) {
    for (const simd::Kernels* kernels : EveryKernels()) {
        simd::testing::UseKernels(*kernels);
        for (const PathCase& c : Cases()) {
            RecordDiagnostics diagnostics;
            ReadPath path = ReadPath::General;
            testing::ParseTakingPath(c.line, diagnostics, path);
            const ReadPath expected = kernels->level == simd::Level::None ? ReadPath::General : c.fast;
            EXPECT_EQ(PathName(path), std::string(PathName(expected))) << c.kind << ", " << kernels->name;
        }
    }
    simd::testing::UseLevel(std::nullopt);
}

// Every level's kernels pass the self-check the run makes before it uses
// them, and the widest level the machine has is the one in use: a run that
// fell back to a narrower one would fail here.
TEST(ReadPaths, EveryLevelPassesItsSelfCheckAndTheWidestRuns) {
    for (const simd::Kernels* kernels : EveryKernels()) EXPECT_TRUE(simd::PassesSelfCheck(*kernels)) << kernels->name;
    if (std::getenv("QUILDOR_SIMD") == nullptr) {
        simd::testing::UseLevel(std::nullopt);
        EXPECT_EQ(simd::Active().level, WidestLevel()) << simd::Active().name;
    }
}

// The kernels run on the target's own vector instructions, never on SIMDe's
// plain C where the target has some: the build says which it is for, the
// kernels which they were built from, and the test says so in its output.
TEST(ReadPaths, TheKernelsRunOnTheTargetsOwnInstructions) {
    for (const simd::Kernels* kernels : EveryKernels()) {
        if (kernels->level == simd::Level::None) continue;
        ASSERT_NE(kernels->instructions, nullptr) << kernels->name;
        // The wider levels in the processor's own instructions where it has
        // them; SSE2, and SIMDe's builds of the wider levels from it, in what
        // SIMDe makes of SSE2 on the target.
        const bool own = kernels == &simd::KernelsOf(kernels->level);
        const std::string expected = own && kernels->level == simd::Level::Avx2     ? "x86 AVX2"
                                     : own && kernels->level == simd::Level::Avx512 ? "x86 AVX-512"
                                                                                    : QUILDOR_KERNEL_INSTRUCTIONS;
        EXPECT_EQ(std::string(kernels->instructions), expected) << kernels->name;
        std::cout << "The " << kernels->name << " kernels run on " << kernels->instructions << ".\n";
        ::testing::Test::RecordProperty(std::string(kernels->name) + "_instructions", kernels->instructions);
    }
}

// Sets an environment variable, or with null removes it.
void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
#endif
}

class Quiet : public ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string&, MessageIcon) override {}
    void CloseMainWindow() override {}
};

// A run takes the lines in Mathcad's layout straight from the table as it
// is read, at every level with kernels, whatever line end they have, the
// lines around one that is not in the layout too: a run that read them one
// by one, as it reads other lines, would fail here.
TEST(ReadPaths, TheRunTakesTheLinesInTheLayoutStraightFromTheTable) {
    std::string table;
    for (int i = 0; i < 1000; ++i) table += std::string(kMathcad) + (i % 3 == 0 ? "\r\n" : "\n");
    table += "1 137 17.00 10.00\n";
    for (int i = 0; i < 999; ++i) table += std::string(kMathcad) + "\r\n";
    table += kMathcad;  // the last line has no line end: the general reader's
    quildor::testing::TempDir dir;
    quildor::testing::WriteFile(dir / "reinf.prn", table);
    for (const simd::Kernels* kernels : EveryKernels()) {
        simd::testing::UseKernels(*kernels);
        const std::size_t before = testing::LayoutLinesRead();
        Quiet shell;
        ASSERT_EQ(RunConversion({dir.str(), "Box", quildor::testing::Joined(dir.str(), "out.inp")}, shell),
                  ConversionOutcome::Completed);
        const std::size_t expected = kernels->level == simd::Level::None ? 0 : 1999;
        EXPECT_EQ(testing::LayoutLinesRead() - before, expected) << kernels->name;
    }
    simd::testing::UseLevel(std::nullopt);
}

// After many lines of another kind, the run still comes back to the layout
// line reader soon: of 500 lines in the layout after 100 with a stray
// letter, at most 64 are left to the other readers.
TEST(ReadPaths, AfterOtherLinesTheRunSoonTakesTheLayoutAgain) {
    std::string table;
    const std::string stray = WithColumn(kMathcad, 15, "  14.9x0");
    for (int i = 0; i < 100; ++i) table += stray + "\n";
    for (int i = 0; i < 500; ++i) table += std::string(kMathcad) + "\n";
    quildor::testing::TempDir dir;
    quildor::testing::WriteFile(dir / "reinf.prn", table);
    const std::size_t before = testing::LayoutLinesRead();
    Quiet shell;
    ASSERT_EQ(RunConversion({dir.str(), "Box", quildor::testing::Joined(dir.str(), "out.inp")}, shell),
              ConversionOutcome::Completed);
    if (simd::Active().level != simd::Level::None) {
        EXPECT_GE(testing::LayoutLinesRead() - before, 500u - 64u);
    }
}

// So does a table large enough for parse helpers: they are given only the
// lines the layout line reader does not take.
TEST(ReadPaths, ALargeTableInTheLayoutIsReadWithoutHelpers) {
    std::string table;
    for (int i = 0; i < 40000; ++i) table += std::string(kMathcad) + "\r\n";
    quildor::testing::TempDir dir;
    quildor::testing::WriteFile(dir / "reinf.prn", table);
    testing::UseParseHelpers(3);
    const std::size_t before = testing::LayoutLinesRead();
    Quiet shell;
    ASSERT_EQ(RunConversion({dir.str(), "Box", quildor::testing::Joined(dir.str(), "out.inp")}, shell),
              ConversionOutcome::Completed);
    EXPECT_EQ(testing::LayoutLinesRead() - before, simd::Active().level == simd::Level::None ? 0 : 40000);
    testing::UseParseHelpers(std::nullopt);
}

// QUILDOR_SIMD chooses the level; a name it does not know, or a level the
// machine lacks, is said to be wrong (and the run, left to itself, takes
// None).
TEST(ReadPaths, TheEnvironmentChoosesTheLevel) {
    const char* const saved = std::getenv("QUILDOR_SIMD");
    const std::string before = saved ? saved : "";
    const auto has = [](simd::Level level) { return simd::MachineHas(level) ? level : simd::Level::None; };
    for (const auto& [name, level] :
         std::vector<std::pair<const char*, simd::Level>>{{"none", simd::Level::None},
                                                          {"sse2", simd::Level::Sse2},
                                                          {"avx2", has(simd::Level::Avx2)},
                                                          {"avx512", has(simd::Level::Avx512)},
                                                          {"bogus", simd::Level::None},
                                                          {"AVX2", simd::Level::None}}) {
        SetVariable("QUILDOR_SIMD", name);
        simd::testing::UseLevel(std::nullopt);
        EXPECT_EQ(simd::Active().level, level) << name;
        const bool refused = level == simd::Level::None && std::string(name) != "none";
        EXPECT_EQ(!simd::SettingProblem().empty(), refused) << name << ": " << simd::SettingProblem();
    }
    SetVariable("QUILDOR_SIMD", saved ? before.c_str() : nullptr);
    simd::testing::UseLevel(std::nullopt);
}

}  // namespace
}  // namespace quildor
