// The run writes as it reads: lines of any length, a buffer of any size,
// and the continuation mark that reaches back to the line before, with the
// same file and the same warnings as a run that held everything.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output_lines/output_line_list.h"
#include "output_lines/unit_headers.h"
#include "quildor/conversion_run.h"
#include "quildor/rebar_format.h"
#include "quildor/table_warnings.h"
#include "records/general_reader.h"
#include "records/record_group_parser.h"
#include "records/test_seam.h"
#include "run_output.h"
#include "simd/kernels.h"
#include "simd/test_seam.h"
#include "table_lines/table_line_reader.h"
#include "tasks/background_task.h"
#include "test_files.h"
#include "warnings/test_seam.h"

namespace quildor {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class Quiet : public ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string&, MessageIcon) override {}
    void CloseMainWindow() override {}
};

// Tables of every kind of line, line end and mistake.
std::string RandomTable(std::mt19937& random, int lines) {
    static const std::string kLines[] = {
        "       1     101   7.000   12.00   5.000   1.000       0   10.50   2.250   0.333 0.01250  -1.250   3.000"
        "       0       0   14.90",
        "      -1     101   7.000   12.00   5.000   1.000       0   10.50   2.250   0.333 0.01250  -1.250   3.000"
        "       0       0   14.90",
        "1 401 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9",
        "-1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1",
        // In the layout, with values too wide for their columns.
        "       2    1234   12345    -100   5.000   1.000       0 9999.99   2.250   0.333 -999.99  -1.250   3.000"
        "       0       0    1000",
        "1,5 102",
        "1 103 0 0 0 0 0 0 0 0 0 0 0 0 0 1000",
        "1 104 0 12345 x",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
        "",
        "\t1\t805\r",
        "3 1001 1e400 -1e400 1e-400 99999999999 0.0005 -0.0014",
        "1.5e 2",
        "2.5-3 4 1.25D2",
    };
    std::string table;
    for (int i = 0; i < lines; ++i) {
        table += kLines[random() % std::size(kLines)];
        if (random() % 50 == 0) table += std::string(random() % 3000, ' ') + " 7 8 9";
        table += random() % 2 ? "\r\n" : "\n";
    }
    return table;
}

// What the run writes, as a run that held every line would write it: each
// line read whole, by the general reader, and the warnings found on every line.
struct Reference {
    std::string file;
    std::string warnings;
    std::size_t warningLines = 0;
};

Reference Expected(const std::string& workDir, const std::string& description) {
    Reference reference;
    std::optional<MathcadTable> table = OpenMathcadTable(workDir);
    std::vector<std::string> lines = {FormatDescriptionLine(description)};
    bool headerAdded[kUnitCount] = {};
    double code = 0, key = 0;
    std::string line;
    for (std::size_t number = 1; ReadTableLine(*table, line); ++number) {
        RecordDiagnostics diagnostics;
        ReinforcementRecord record = ParseNumberByNumber(line, diagnostics);
        const bool continuation = record.lineCode == -1;
        if (continuation) {
            record.lineCode = code;
            record.unitKey = key;
            lines.back()[0] = 'V';
        }
        const std::size_t unit = FindUnitHeader(record.unitKey);
        if (unit < kUnitCount && !headerAdded[unit]) {
            std::string header(UnitHeaderTable[unit].text);
            header += '\n';
            lines.push_back(header);
            headerAdded[unit] = true;
        }
        lines.push_back(FormatDataLine(record));
        if (continuation) lines.back()[0] = 'V';
        code = record.lineCode;
        key = record.unitKey;
        const std::vector<TableWarning> found = CheckTableLine(number, record, continuation, diagnostics);
        reference.warningLines += !found.empty();
        for (const TableWarning& warning : found) {
            reference.warnings += FormatTableWarning(table->fileName(), warning) + "\n";
        }
    }
    for (const std::string& text : lines) {
        reference.file.append(text, 0, text.size() - 1);
        reference.file += "\r\n";
    }
    return reference;
}

// Converts the table in `dir` into out.inp there, with the warnings
// collected or not, and expects the reference's file and warnings.
void ExpectTheReference(const TempDir& dir, const std::string& description, const Reference& expected,
                        bool withWarnings, const std::string& label) {
    const std::string workDir = dir.str();
    Quiet shell;
    TableWarningCollector warnings(false);
    ConversionOptions options;
    if (withWarnings) options.observer = &warnings;
    ASSERT_EQ(RunConversion({workDir, description, testing::Joined(workDir, "out.inp")}, shell, options),
              ConversionOutcome::Completed)
        << label;
    ASSERT_EQ(ReadFile(dir / "out.inp"), expected.file) << label;
    if (withWarnings) {
        std::string found;
        warnings.ForEachFormatted([&](std::string_view text) { found += text; });
        ASSERT_EQ(found, expected.warnings) << label;
        ASSERT_EQ(warnings.lineCount(), expected.warningLines) << label;
    }
}

TEST(Streaming, TheFileAndTheWarningsAreThoseOfARunThatHeldEverything) {
    std::mt19937 random(1812);
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        WriteFile(dir / "reinf.prn", RandomTable(random, 1 + static_cast<int>(random() % 3000)));
        const std::string workDir = dir.str(), description = "Box 7";
        const Reference expected = Expected(workDir, description);

        for (simd::Level level : simd::kLevels) {
            simd::testing::UseKernels(simd::testing::KernelsFor(level));
            for (bool withWarnings : {false, true}) {
                ASSERT_NO_FATAL_FAILURE(ExpectTheReference(
                    dir, description, expected, withWarnings,
                    simd::testing::KernelsFor(level).name + std::string(" round ") + std::to_string(round)));
            }
        }
        simd::testing::UseLevel(std::nullopt);
    }
}

// A table of several megabytes, large enough to be parsed in groups, with
// a line longer than the buffer among its lines: whether its lines are
// parsed on helper threads or on the run's own, the file and the warnings
// are those of a run that held everything.
TEST(Streaming, LinesParsedOnHelpersGiveTheFileOfARunThatHeldEverything) {
    std::mt19937 random(2026);
    TempDir dir;
    WriteFile(dir / "reinf.prn", RandomTable(random, 40000) + "1 101 0 3" + std::string(3 << 19, ' ') +
                                     "4 5 6 7 8 9 10 11 12 13 14 15 16 17\r\n-1 0 5\n" + RandomTable(random, 40000));
    const std::string workDir = dir.str(), description = "Box 9";
    const Reference expected = Expected(workDir, description);
    for (const std::size_t helpers : {0, 1, 3}) {
        testing::UseParseHelpers(helpers);
        for (bool withWarnings : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(
                ExpectTheReference(dir, description, expected, withWarnings, std::to_string(helpers) + " helpers"));
        }
    }
    testing::UseParseHelpers(std::nullopt);
}

// A helper that fails (here as with exhausted memory) fails the run with
// its failure, after the other helpers are done: the target is as it was.
TEST(Streaming, AFailingParseHelperFailsTheRunAndLeavesTheTarget) {
    std::mt19937 random(7);
    TempDir dir;
    WriteFile(dir / "reinf.prn", RandomTable(random, 80000));
    WriteFile(dir / "out.inp", "earlier");
    Quiet shell;
    const std::string workDir = dir.str(), description = "Box", target = testing::Joined(workDir, "out.inp");
    for (const std::size_t helpers : {1, 3}) {
        testing::UseParseHelpers(helpers);
        testing::FailParseHelpers(true);
        EXPECT_THROW(RunConversion({workDir, description, target}, shell), std::bad_alloc) << helpers;
        testing::FailParseHelpers(false);
        EXPECT_EQ(ReadFile(dir / "out.inp"), "earlier") << helpers;
    }
    testing::UseParseHelpers(std::nullopt);
}

#if defined(__linux__)
// The helpers follow the processors the process may use, not all the
// machine has: none on one, three on two.
TEST(Streaming, TheHelpersFollowTheProcessorsAllowed) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) allowed.push_back(cpu);
    }
    for (std::size_t count : {1, 2}) {
        if (allowed.size() < count) continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &set);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(RecordGroupParser::HelpersForThisMachine(), count == 1 ? 0u : 3u) << count << " processors";
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
}
#endif

// An output of many megabytes goes to the disk while it is written, and
// comes out whole; one withheld at the end leaves nothing behind.
TEST(Streaming, AnOutputOfManyMegabytesIsWrittenWholeOrNotAtAll) {
    std::mt19937 random(99);
    TempDir dir;
    WriteFile(dir / "reinf.prn", RandomTable(random, 130000));
    const std::string workDir = dir.str(), description = "Box 11";
    const std::string target = testing::Joined(workDir, "out.inp");
    const Reference expected = Expected(workDir, description);
    ASSERT_GT(expected.file.size(), 9u << 20);
    Quiet shell;
    ASSERT_EQ(RunConversion({workDir, description, target}, shell), ConversionOutcome::Completed);
    EXPECT_EQ(ReadFile(dir / "out.inp"), expected.file);

    // Where a second processor is allowed, a thread of its own writes it.
    std::optional<MathcadTable> table = OpenMathcadTable(workDir);
    ASSERT_TRUE(table);
    std::string made;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    MakeOutput(
        *table,
        [&](const char* data, std::size_t size) {
            made.append(data, size);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        },
        description, nullptr);
    table->Close();
    EXPECT_EQ(made, expected.file);
    EXPECT_EQ(elsewhere, ProcessorsAllowed() > 1);

    WriteFile(dir / "out.inp", "earlier output");
    TableWarningCollector strict(true);  // the table has warnings: nothing is written
    ConversionOptions options;
    options.observer = &strict;
    ASSERT_EQ(RunConversion({workDir, description, target}, shell, options), ConversionOutcome::Withheld);
    EXPECT_EQ(ReadFile(dir / "out.inp"), "earlier output");
    EXPECT_EQ(testing::ListFolder(dir.path()), "out.inp reinf.prn");
}

// Warnings that wait in the scratch file come back as they went: records
// cut at the end of any block read back, the latest ones still in memory.
TEST(Streaming, WarningsThatWaitInTheScratchFileComeBackTheSame) {
    std::mt19937 random(44);
    TempDir dir;
    WriteFile(dir / "reinf.prn", RandomTable(random, 2000));
    const std::string workDir = dir.str(), description = "";
    const std::string target = testing::Joined(workDir, "out.inp");
    const Reference expected = Expected(workDir, description);
    for (const std::size_t bytes : {1, 7, 100, 4096}) {
        testing::SpillWarningsAt(bytes);
        TableWarningCollector warnings(false);
        ConversionOptions options;
        options.observer = &warnings;
        Quiet shell;
        ASSERT_EQ(RunConversion({workDir, description, target}, shell, options), ConversionOutcome::Completed);
        std::string found;
        warnings.ForEachFormatted([&](std::string_view text) { found += text; });
        EXPECT_EQ(found, expected.warnings) << bytes;
    }
    testing::SpillWarningsAt(std::nullopt);
}

// A line far longer than the reader's buffer is read in pieces, never held.
TEST(Streaming, ALineLongerThanTheBufferIsReadInPieces) {
    TempDir dir;
    const std::string longLine = "2 101 0 3 " + std::string(3 << 20, ' ') + "4 5 6 7 8 9 10 11 12 13 14 15 16 17";
    WriteFile(dir / "reinf.prn", "1 101\r\n" + longLine + "\r\n-1 0 0 9\r\n" + std::string(5 << 20, '7'));
    const std::string workDir = dir.str(), description = "";
    const Reference expected = Expected(workDir, description);
    TableWarningCollector warnings(false);
    ConversionOptions options;
    options.observer = &warnings;
    Quiet shell;
    const std::string target = testing::Joined(workDir, "out.inp");
    ASSERT_EQ(RunConversion({workDir, description, target}, shell, options), ConversionOutcome::Completed);
    EXPECT_EQ(ReadFile(dir / "out.inp"), expected.file);
    std::string found;
    warnings.ForEachFormatted([&](std::string_view text) { found += text; });
    EXPECT_EQ(found, expected.warnings);
    EXPECT_NE(found.find("reinf.prn:2:3145769: more than sixteen numbers"), std::string::npos) << found;
}

// The table reader with the smallest buffers gives the lines and line ends
// that text mode gives: CR LF across every seam, Ctrl-Z, a last line alone.
TEST(Streaming, TheTableReaderGivesTheSameLinesWithAnyBuffer) {
    std::mt19937 random(7);
    const char kBytes[] = {'1', ' ', '\r', '\n', '\r', '\n', 'x', '\n', ' ', '\r'};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        for (int i = random() % 80; i > 0; --i) bytes += kBytes[random() % std::size(kBytes)];
        if (round % 10 == 0)
            bytes +=
                "\x1a"
                "1 2\n";
        TempDir dir;
        WriteFile(dir / "reinf.prn", bytes);
        // What text mode reads, line by line.
        std::vector<std::string> expected;
        {
            std::string data = bytes.substr(0, bytes.find('\x1a'));
            std::string text;
            for (std::size_t i = 0; i < data.size(); ++i) {
                if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
                text += data[i];
            }
            std::size_t start = 0;
            while (start < text.size()) {
                const std::size_t end = text.find('\n', start);
                expected.push_back(end == std::string::npos ? text.substr(start) : text.substr(start, end - start + 1));
                start = end == std::string::npos ? text.size() : end + 1;
            }
        }
        for (std::size_t size : {2u, 3u, 5u, 16u, 4096u}) {
            const std::string path = (dir / "reinf.prn").string();
            std::optional<files::InputFile> file = files::InputFile::Open(path);
            ASSERT_TRUE(file);
            TableLineReader reader(*file, path, size);
            std::vector<std::string> got;
            TableLineReader::Line line;
            while (reader.Next(line)) {
                std::string text(line.text);
                bool ended = line.ended;
                if (!line.whole) {
                    std::string_view piece;
                    while (reader.NextPiece(piece)) text += piece;
                    ended = reader.lastEnded();
                }
                got.push_back(text + (ended ? "\n" : ""));
                // Now and then the lines the buffer holds whole, as the run takes them.
                for (int more = line.whole ? static_cast<int>(random() % 4) : 0; more > 0 && reader.NextBuffered(line);
                     --more) {
                    got.push_back(std::string(line.text) + (line.ended ? "\n" : ""));
                }
            }
            ASSERT_EQ(got, expected) << "buffer " << size << " round " << round;
        }
    }
}

}  // namespace
}  // namespace quildor
