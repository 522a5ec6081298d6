#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "quildor/file_failure.h"
#include "quildor/mathcad_table.h"
#include "test_files.h"

namespace quildor {
namespace {

using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> ReadAllLines(const TempDir& dir) {
    std::optional<MathcadTable> table = OpenMathcadTable(dir.str());
    EXPECT_TRUE(table.has_value());
    std::vector<std::string> lines;
    if (!table) return lines;
    std::string line;
    while (ReadTableLine(*table, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesOf(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", bytes);
    return ReadAllLines(dir);
}

using Lines = std::vector<std::string>;

TEST(TableLines, ReadAsTextMode) {
    EXPECT_EQ(LinesOf(""), Lines{});
    EXPECT_EQ(LinesOf("1 2\r\n3 4\r\n"), (Lines{"1 2\n", "3 4\n"}));
    EXPECT_EQ(LinesOf("1 2\n3 4\n"), (Lines{"1 2\n", "3 4\n"}));
    EXPECT_EQ(LinesOf("1 2\n\n\n3"), (Lines{"1 2\n", "\n", "\n", "3"}));
    EXPECT_EQ(LinesOf("1\r2\r\r\n"), (Lines{"1\r2\r\n"}));
    EXPECT_EQ(LinesOf("1\r"), (Lines{"1\r"}));
    EXPECT_EQ(LinesOf("1 2\r\n3\x1a"
                      "4 5\r\n"),
              (Lines{"1 2\n", "3"}));
    EXPECT_EQ(LinesOf("\x1a"
                      "1 2\n"),
              Lines{});
}

TEST(TableLines, APhysicalLineIsOneTableLineWhateverItsLength) {
    for (std::size_t length : {97u, 98u, 99u, 150u, 5000u}) {
        const std::string text(length, '7');
        EXPECT_EQ(LinesOf(text + "\r\n" + "1\r\n"), (Lines{text + "\n", "1\n"})) << length;
    }
}

TEST(TableLines, CarriageReturnAndLineFeedOnEitherSideOfAReadBlock) {
    // The reader takes the file in blocks of 1 MiB: put CR LF across the seam.
    for (std::size_t crAt : {(1u << 20) - 1, (1u << 20) - 2, 1u << 20}) {
        std::string bytes(crAt, ' ');
        bytes[0] = '1';
        bytes += "\r\n2\r\n";
        const Lines lines = LinesOf(bytes);
        ASSERT_EQ(lines.size(), 2u) << crAt;
        EXPECT_EQ(lines[0].size(), crAt + 1) << crAt;
        EXPECT_EQ(lines[0].back(), '\n');
        EXPECT_EQ(lines[0][lines[0].size() - 2], ' ');
        EXPECT_EQ(lines[1], "2\n");
    }
}

// The exact name is the table if it opens; else the first name in name
// order that matches it ignoring case and opens as a readable regular file.
struct FindCase {
    const char* name;
    std::vector<std::string> files;    // each holds its own name
    std::vector<std::string> folders;  // entries that are no table
    const char* found;                 // nothing: no table
    bool namesDifferInCase = false;    // only where the file system tells case apart
};

TEST(TableFile, IsTheExactNameOrTheFirstThatMatchesIgnoringCase) {
    const FindCase cases[] = {
        {"Capitals", {"REINF.PRN"}, {}, "REINF.PRN"},
        {"ExactWins", {"REINF.PRN", "reinf.prn", "Reinf.prn"}, {}, "reinf.prn", true},
        {"NameOrder", {"Reinf.prn", "REINF.PRN"}, {}, "REINF.PRN", true},
        {"ExactIsAFolder", {"Reinf.prn"}, {"reinf.prn"}, "Reinf.prn", true},
        {"FirstIsAFolder", {"Reinf.prn"}, {"REINF.PRN"}, "Reinf.prn", true},
        {"OnlyFolders", {}, {"reinf.prn", "REINF.PRN"}, nullptr, true},
        {"AFolder", {}, {"REINF.PRN"}, nullptr},
        {"OtherNamesOnly", {"reinf.prn.bak", "reinf.pr"}, {}, nullptr},
    };
    for (const FindCase& c : cases) {
#if defined(_WIN32)
        if (c.namesDifferInCase) continue;
#endif
        TempDir dir;
        for (const std::string& name : c.files) WriteFile(dir / name, name + "\n");
        for (const std::string& name : c.folders) std::filesystem::create_directory(dir / name);
        std::optional<MathcadTable> table = OpenMathcadTable(dir.str());
        ASSERT_EQ(table.has_value(), c.found != nullptr) << c.name;
        if (!table) continue;
        EXPECT_EQ(table->fileName(), c.found) << c.name;
        // Its full path is the one it was opened under.
        EXPECT_TRUE(files::SameNameIgnoringCase(table->fullPath(), testing::Joined(dir.str(), c.found))) << c.name;
        std::string line;
        ASSERT_TRUE(ReadTableLine(*table, line));
        EXPECT_EQ(line, std::string(c.found) + "\n") << c.name;
    }
    TempDir dir;
    EXPECT_FALSE(OpenMathcadTable(dir.str() + "/missing").has_value());
    // The stored directory and the name, as the form shows it.
    EXPECT_EQ(MathcadTablePath(dir.str()), testing::Joined(dir.str(), "reinf.prn"));
    EXPECT_EQ(MathcadTablePath("C:"), std::string("C:") + testing::Separator() + "reinf.prn");
}

#if defined(__linux__)
TEST(TableFile, AReadFaultIsAFileFailureWithTheTablesFullPath) {
    TempDir dir;
    // A regular file whose first byte cannot be read.
    std::filesystem::create_symlink("/proc/self/mem", dir / "reinf.prn");
    std::optional<MathcadTable> table = OpenMathcadTable(dir.str());
    ASSERT_TRUE(table.has_value());
    std::string line;
    try {
        ReadTableLine(*table, line);
        FAIL() << "the read must fail";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.cause(), FileFailure::Cause::Unknown);
        EXPECT_EQ(failure.Message(), "An unknown error occurred while accessing " + dir.str() + "/reinf.prn.");
        EXPECT_EQ(failure.systemReason(), "Input/output error");
    }
}
#endif

}  // namespace
}  // namespace quildor
