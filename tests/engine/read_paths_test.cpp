// Which way through the record parser each kind of line takes, at each
// level of the vector kernels: exactly the lines meant for a fast path take
// it, and a kernel that stopped passing its self-check, which would make
// the readers fall back without a word, fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "records/general_reader.h"
#include "records/test_seam.h"
#include "simd/kernels.h"
#include "simd/test_seam.h"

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

// Every level's kernels.
std::vector<const simd::Kernels*> EveryKernels() {
    std::vector<const simd::Kernels*> all;
    for (const simd::Level level : simd::kLevels) all.push_back(&simd::KernelsOf(level));
    return all;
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
// them, and the best level the machine has is the one in use.
TEST(ReadPaths, EveryLevelPassesItsSelfCheckAndTheBestRuns) {
    for (const simd::Kernels* kernels : EveryKernels()) EXPECT_TRUE(simd::PassesSelfCheck(*kernels)) << kernels->name;
    if (std::getenv("QUILDOR_SIMD") == nullptr) {
        simd::testing::UseLevel(std::nullopt);
        EXPECT_EQ(simd::Active().level, simd::Level::Sse2);
    }
}

// The kernels run on the target's own vector instructions, never on SIMDe's
// plain C where the target has some: the build says which it is for, the
// kernels which they were built from, and the test says so in its output.
TEST(ReadPaths, TheKernelsRunOnTheTargetsOwnInstructions) {
    for (const simd::Kernels* kernels : EveryKernels()) {
        if (kernels->level == simd::Level::None) continue;
        ASSERT_NE(kernels->instructions, nullptr) << kernels->name;
        EXPECT_EQ(std::string(kernels->instructions), QUILDOR_KERNEL_INSTRUCTIONS) << kernels->name;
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

// QUILDOR_SIMD chooses the level; a name it does not know gives None.
TEST(ReadPaths, TheEnvironmentChoosesTheLevel) {
    const char* const saved = std::getenv("QUILDOR_SIMD");
    const std::string before = saved ? saved : "";
    for (const auto& [name, level] : std::vector<std::pair<const char*, simd::Level>>{
             {"none", simd::Level::None}, {"sse2", simd::Level::Sse2}, {"avx2", simd::Level::None}}) {
        SetVariable("QUILDOR_SIMD", name);
        simd::testing::UseLevel(std::nullopt);
        EXPECT_EQ(simd::Active().level, level) << name;
    }
    SetVariable("QUILDOR_SIMD", saved ? before.c_str() : nullptr);
    simd::testing::UseLevel(std::nullopt);
}

}  // namespace
}  // namespace quildor
