#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_EQ(LinesOf("1 2\r\n3\x1a" "4 5\r\n"), (Lines{"1 2\n", "3"}));
    EXPECT_EQ(LinesOf("\x1a" "1 2\n"), Lines{});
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

TEST(TableFile, IsFoundUnderEitherCaseAndTheExactNameWins) {
    TempDir upper;
    WriteFile(upper / "REINF.PRN", "1\n");
    EXPECT_EQ(MathcadTablePath(upper.str()), upper.str() + "/REINF.PRN");
    EXPECT_EQ(ReadAllLines(upper), Lines{"1\n"});

    TempDir both;
    WriteFile(both / "REINF.PRN", "1\n");
    WriteFile(both / "reinf.prn", "2\n");
    EXPECT_EQ(ReadAllLines(both), Lines{"2\n"});

    TempDir none;
    WriteFile(none / "reinf.prn.bak", "1\n");
    EXPECT_EQ(MathcadTablePath(none.str()), none.str() + "/reinf.prn");
    EXPECT_FALSE(OpenMathcadTable(none.str()).has_value());
    EXPECT_FALSE(OpenMathcadTable(none.str() + "/missing").has_value());
}

TEST(TableFile, AReadFaultIsAFileFailureWithTheTablesFullPath) {
    TempDir dir;
    std::filesystem::create_directory(dir / "reinf.prn");
    std::optional<MathcadTable> table = OpenMathcadTable(dir.str());
    ASSERT_TRUE(table.has_value());
    std::string line;
    try {
        ReadTableLine(*table, line);
        FAIL() << "reading a folder must fail";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.cause(), FileFailure::Cause::Unknown);
        EXPECT_EQ(failure.Message(),
                  "An unknown error occurred while accessing " + dir.str() + "/reinf.prn.");
    }
}

}  // namespace
}  // namespace quildor
