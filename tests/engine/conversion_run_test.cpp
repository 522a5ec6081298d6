/*
 * Runs whole conversions in temporary folders and checks their effects from outside: the bytes of
 * the output file, the order of the calls on the shell, the current directory, and the names left
 * in the folders. A fixture stores a table, makes its folder current and passes its strings, a
 * recording shell and the options to the run. Tests may change those strings or the folders before
 * the run, and a hook lets them do so during the refresh. Failures are brought about with
 * unreadable input, a throwing observer or a file size limit; after them the target must be as it
 * was and the log must stop where the run did.
 */
#include "quildor/conversion_run.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "output_lines/unit_headers.h"
#include "quildor/file_failure.h"
#include "quildor/run_failure.h"
#include "quildor/table_warnings.h"
#include "test_files.h"

namespace quildor {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectoryGuard;
using testing::ListFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The defaulted comparison lets a whole list of messages be compared at once, so a surplus message
// fails a test just as a wrong text or icon does.
struct Shown {
    std::string text;
    MessageIcon icon;
    bool operator==(const Shown&) const = default;
};

// Stands in for the window: records what the run asks of it.
class RecordingShell : public ConversionShell {
public:
    // Runs inside the refresh, after its log entry, so a test can change the fixture's strings
    // while the conversion is under way.
    std::function<void()> onRefresh;
    std::vector<Shown> messages;
    std::vector<std::string> log;  // the order of the calls

    void RefreshFormValues() override {
        log.push_back("refresh");
        if (onRefresh) onRefresh();
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        log.push_back("message");
        messages.push_back({text, icon});
    }
    void CloseMainWindow() override { log.push_back("close"); }
};

// The two halves enclose the target's name as the user gave it, not a resolved path.
const std::string kCannotOpenBefore = "Cannot open file: ";
const std::string kCannotOpenAfter = " for writing; check file attributes and permissions";
const Shown kComplete{"Data Conversion for Vornik use complete", MessageIcon::None};
const Shown kNoTarget{"Target filename must be entered", MessageIcon::Warning};
const Shown kNoTable{"Cannot find REINF.PRN input file", MessageIcon::Warning};

// Sixteen numbers. The third, 7, does not reach the data line, and the eighth to the fifteenth are
// written in thousandths: 0.0125 becomes 12.5, plus 0.5 is 13. Adding 0.5 and cutting toward zero
// makes -1.25 into -1249, not -1250. The last number, 14.9, is cut to 14.
const std::string kMainBoxLine = "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\r\n";
const std::string kMainBoxData = "  1101         12 510 10500  2250   333    13 -1249  3000     0     0 14   \r\n";

// A stored directory with a table in it, and the current directory kept.
struct Fixture {
    // Declared first so that it is constructed before the constructor's body changes the current
    // directory.
    CurrentDirectoryGuard cwd;
    TempDir work;
    // Initialised from the temporary folder, so it must stay declared after it: members are
    // initialised in the order of their declaration.
    std::string workDir = work.str();
    std::string description = "Culvert 12";
    std::string target = "reinf.inp";
    RecordingShell shell;

    explicit Fixture(const std::string& table) {
        WriteFile(work / "reinf.prn", table);
        fs::current_path(work.path());
    }
    // Passes the strings as they stand at the call. A test that changes them in the refresh hook
    // expects the run to use the new values.
    ConversionOutcome Run(const ConversionOptions& options = {}) {
        return RunConversion({workDir, description, target}, shell, options);
    }
    // Reads the default name in the fixture's folder, whatever the target was set to; tests that
    // write elsewhere read their file themselves.
    std::string Output() const { return ReadFile(work / "reinf.inp"); }
};

// The folder listing at the end also shows that no interim file stays beside the output.
TEST(ConversionRun, WritesDescriptionHeadersAndDataLinesThenReportsAndCloses) {
    Fixture f(kMainBoxLine);
    EXPECT_EQ(f.Run(), ConversionOutcome::Completed);
    EXPECT_EQ(f.Output(), "*        Culvert 12\r\nU 1        Main Box  \r\n" + kMainBoxData);
    EXPECT_EQ(f.shell.messages, std::vector<Shown>{kComplete});
    EXPECT_EQ(f.shell.log, (std::vector<std::string>{"refresh", "message", "close"}));
    EXPECT_EQ(ListFolder(f.work.path()), "reinf.inp reinf.prn");
}

// A header comes only with a unit's first record, so without records none is written, and an empty
// description still leaves its marker and blanks.
TEST(ConversionRun, AnEmptyTableGivesTheDescriptionLineAlone) {
    Fixture f("");
    f.description = "";
    EXPECT_EQ(f.Run(), ConversionOutcome::Completed);
    EXPECT_EQ(f.Output(), "*        \r\n");
}

TEST(ConversionRun, EachUnitsHeaderIsWrittenOnceBeforeItsFirstRecord) {
    // Key 103 returns to Main Box after 401 and gets no second header; 1000 belongs to the same
    // unit as 812 and gets none either. Numbers missing at the end of a line count as 0. A key
    // from 1000 up takes five columns instead of three, with fewer blanks after it, so the later
    // columns keep their places.
    Fixture f("1 101\n1 102\n1 401\n1 103\n1 812\n1 1000\n1 805\n");
    f.Run();
    EXPECT_EQ(f.Output(),
              "*        Culvert 12\r\n"
              "U 1        Main Box  \r\n"
              "  1101          0 000     0     0     0     0     0     0     0     0  0   \r\n"
              "  1102          0 000     0     0     0     0     0     0     0     0  0   \r\n"
              "U 1        Left End Wingwall  \r\n"
              "  1401          0 000     0     0     0     0     0     0     0     0  0   \r\n"
              "  1103          0 000     0     0     0     0     0     0     0     0  0   \r\n"
              "U 1        Right Cutoff Wall \r\n"
              "  1812          0 000     0     0     0     0     0     0     0     0  0   \r\n"
              "  1 1000        0 000     0     0     0     0     0     0     0     0  0   \r\n"
              "U 1        Right Headwall \r\n"
              "  1805          0 000     0     0     0     0     0     0     0     0  0   \r\n");
}

// Once all nine units have their headers, the lines after them get none.
TEST(ConversionRun, AfterEveryUnitsHeaderTheLinesFollowAlone) {
    // One key for each unit, in the order of the header table: the loop pairs both by index, so a
    // change to that table's order or size must be followed here.
    const char* const keys[] = {"101", "401", "501", "601", "701", "801", "804", "807", "810"};
    std::string table;
    std::string expected = "*        Culvert 12\r\n";
    // The first round brings out the nine headers, the second repeats the nine keys and expects
    // data lines alone.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
            table += std::string("1 ") + keys[unit] + "\n";
            if (round == 0) expected += std::string(UnitHeaderTable[unit].text) + "\r\n";
            expected += std::string("  1") + keys[unit] +
                        "          0 000     0     0     0     0     0     0     0     0  0   \r\n";
        }
    }
    Fixture f(table);
    f.Run();
    EXPECT_EQ(f.Output(), expected);
}

TEST(ConversionRun, ContinuationsCarryCodeAndKeyAndMarkTheLineBefore) {
    // The 999 and the 0 in the key's place are ignored: both continuations carry 3 and 204 from
    // the record before them. A line gets the V if it continues another or is itself continued, so
    // its first column depends on the line that follows it.
    Fixture f("3 204 0 1\n-1 999 0 2\n-1 0 0 3\n4 205 0 4\n");
    f.Run();
    EXPECT_EQ(f.Output(),
              "*        Culvert 12\r\n"
              "U 1        Main Box  \r\n"
              "V 3204          1 000     0     0     0     0     0     0     0     0  0   \r\n"
              "V 3204          2 000     0     0     0     0     0     0     0     0  0   \r\n"
              "V 3204          3 000     0     0     0     0     0     0     0     0  0   \r\n"
              "  4205          4 000     0     0     0     0     0     0     0     0  0   \r\n");
}

// Only a line code of exactly -1 continues the line before, however it is
// written; a code near it, or below it, begins a record of its own.
TEST(ConversionRun, OnlyALineCodeOfExactlyMinusOneContinues) {
    struct Case {
        const char* code;
        bool continues;
    };
    // The comparison is made on the number as read, before any cutting to a whole: -1.5 would be
    // cut to -1 and yet begins a record, while -0.1E1 equals -1 exactly and continues.
    const Case cases[] = {
        {"-1", true},          {"-1.0", true},  {"-1e0", true},    {"-0.1E1", true},   {"-1.000", true},
        {"-2", false},         {"-1.5", false}, {"-0.999", false}, {"-1e-300", false}, {"-0", false},
        {"-1.0000001", false}, {"-10", false},  {"-1e300", false}, {"1", false},
    };
    for (const Case& c : cases) {
        // Runs with and without an observer read the table in different ways, so the rule is
        // checked in both.
        for (const bool observed : {false, true}) {
            // Both keys belong to Main Box, so a single header comes before the two data lines;
            // the search for their starts below relies on that.
            Fixture f("3 204 0 1\n" + std::string(c.code) + " 205 0 2\n");
            TableWarningCollector warnings(false);
            ConversionOptions options;
            if (observed) options.observer = &warnings;
            ASSERT_EQ(f.Run(options), ConversionOutcome::Completed) << c.code;
            const std::string out = f.Output();
            // The description, the Main Box header, then the two data lines.
            const std::size_t first = out.find("\r\n", out.find("Main Box")) + 2;
            // The 2 steps over CR LF to the first character of the next line, which is where the
            // mark stands.
            const std::size_t second = out.find("\r\n", first) + 2;
            EXPECT_EQ(out[first] == 'V', c.continues) << c.code << (observed ? " observed" : "") << "\n" << out;
            EXPECT_EQ(out[second] == 'V', c.continues) << c.code << (observed ? " observed" : "") << "\n" << out;
        }
    }
}

TEST(ConversionRun, AContinuationFirstMarksTheDescriptionLine) {
    // With no record before it, the line has nothing to carry, so code and key are written as 0
    // and its own 101 is ignored. That is also why no unit header appears, and why the line marked
    // before it is the description, whose asterisk becomes a V.
    Fixture f("-1 101 0 5\n");
    f.Run();
    EXPECT_EQ(f.Output(),
              "V        Culvert 12\r\n"
              "V 0  0          5 000     0     0     0     0     0     0     0     0  0   \r\n");
}

// The window reads plain lines by a fast path, the command line (which
// looks for mistakes) number by number: the file must be the same.
TEST(ConversionRun, TheWindowsAndTheCommandLinesReadingGiveTheSameFile) {
    // Holds the same values as the Main Box line, but in padded columns and with trailing zeros.
    const std::string mathcad8 =
        "       1     101   7.000   12.00   5.000   1.000       0   10.50   2.250   0.333 0.01250"
        "  -1.250   3.000       0       0   14.90\r\n";
    // Mixes ordinary lines with commas, tabs, letters, D exponents, a bare CR, surplus numbers,
    // very long blanks and values out of range. Only the equality of the two outputs is checked.
    // The literal holding \x1a is split in two because the 4 after it would otherwise be taken as
    // another hex digit of the escape.
    const std::string tables[] = {
        kMainBoxLine + "-1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n" + "4 401 0 2\n",
        mathcad8 + mathcad8 + "\r\n" + mathcad8,
        "1 101 7 12\r\n1,5 102\r\n1 103 0 0 0 0 0 0 0 0 0 0 0 0 0 1000\r\n1 104 0 12345 x\r\n",
        "1\t2\t\t3\n1.25D2 1d1 -.5e1\n2.5-3 4\n1 2\r3\n1 - 2\n",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n" + std::string(5000, ' ') + "1 805\n",
        "-1 101 0 5\n1e400 -1e400 1e-400 99999999999 0.0005 -0.0014\n",
        "1 2 3\x1a"
        "4 5 6\r\n",
        "9 1001 1 1 1 1 1 -100.0004 999.9994 1 1 1 1 1 1 999\n",
    };
    for (const std::string& table : tables) {
        Fixture quick(table);
        ASSERT_EQ(quick.Run(), ConversionOutcome::Completed);
        // Must be built after the first run: its constructor makes its own folder current, and the
        // first fixture's relative target would then be written there.
        Fixture careful(table);
        TableWarningCollector warnings(false);
        ConversionOptions options;
        options.observer = &warnings;
        ASSERT_EQ(careful.Run(options), ConversionOutcome::Completed);
        EXPECT_EQ(quick.Output(), careful.Output()) << table;
    }
}

TEST(ConversionRun, ReadsTheValuesAsTheRefreshLeftThem) {
    Fixture f(kMainBoxLine);
    // Were the target read before the refresh, the run would end with the warning about a missing
    // target name.
    f.target = "";
    f.shell.onRefresh = [&] {
        f.description = "typed";
        f.target = "out.inp";
    };
    EXPECT_EQ(f.Run(), ConversionOutcome::Completed);
    // Sixteen characters are the whole first line: the asterisk, eight blanks, the five letters
    // and CR LF.
    EXPECT_EQ(ReadFile(f.work / "out.inp").substr(0, 16), "*        typed\r\n");
}

#if defined(_WIN32)
TEST(ConversionRun, ReplacesAnExistingTargetKeepingItsAttributes) {
    Fixture f(kMainBoxLine);
    WriteFile(f.work / "reinf.inp", "old contents");
    testing::SetHidden(f.work / "reinf.inp");
    EXPECT_EQ(f.Run(), ConversionOutcome::Completed);
    // Twenty characters reach through the CR: the asterisk, eight blanks, ten characters of
    // description and the CR.
    EXPECT_EQ(f.Output().substr(0, 20), "*        Culvert 12\r");
    EXPECT_TRUE(testing::IsHidden(f.work / "reinf.inp"));
    EXPECT_EQ(ListFolder(f.work.path()), "reinf.inp reinf.prn");
}
#else
// The output must go through the link into the real file. Putting a new file in the link's place
// would lose the link, and putting one in the real file's place without care would lose its 0640
// permissions. The listing of the real file's folder shows that nothing else stays there.
TEST(ConversionRun, ReplacesAnExistingTargetKeepingItsPermissionsAndLinks) {
    Fixture f(kMainBoxLine);
    TempDir elsewhere;
    WriteFile(elsewhere / "real.inp", "old contents");
    fs::permissions(elsewhere / "real.inp", fs::perms(0640));
    fs::create_symlink(elsewhere / "real.inp", f.work / "reinf.inp");
    EXPECT_EQ(f.Run(), ConversionOutcome::Completed);
    EXPECT_TRUE(fs::is_symlink(f.work / "reinf.inp"));
    EXPECT_EQ(ReadFile(elsewhere / "real.inp").substr(0, 20), "*        Culvert 12\r");
    EXPECT_EQ(fs::status(elsewhere / "real.inp").permissions(), fs::perms(0640));
    EXPECT_EQ(ListFolder(elsewhere.path()), "real.inp");
}
#endif

// The table is found in the stored directory while the relative target lands in the folder that
// was current at the start. The target must therefore be resolved before the run changes the
// current directory.
TEST(ConversionRun, TheTargetIsResolvedAgainstTheCurrentDirectoryAndTheStoredOneIsMadeCurrent) {
    Fixture f(kMainBoxLine);
    TempDir picked;  // as after a Browse in another folder
    fs::current_path(picked.path());
    EXPECT_EQ(f.Run(), ConversionOutcome::Completed);
    EXPECT_TRUE(fs::exists(picked / "reinf.inp"));
    EXPECT_FALSE(fs::exists(f.work / "reinf.inp"));
    EXPECT_EQ(fs::current_path(), f.work.path());
}

// The run's own warnings: each is all that happens, and the stored directory
// is current afterwards.
struct WarningCase {
    const char* name;
    // Called after the fixture is built and the current directory has moved to an empty folder; a
    // case that needs another current directory sets it here.
    std::function<void(Fixture&)> arrange;
    // Called after the run, with the fixture, because some messages quote the target that the case
    // has set.
    std::function<Shown(Fixture&)> expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its output
// instead of the bytes of the struct.
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class ConversionWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ConversionWarnings, ShowOneMessageAndTouchNoFile) {
    Fixture f(kMainBoxLine);
    // A bystander in most cases and the target itself in the read-only one; its contents must
    // survive in both roles.
    WriteFile(f.work / "keep.inp", "precious");
    TempDir other;
    // An empty folder as the current directory shows both whether the run changes directory and
    // whether a relative target leaves something behind.
    fs::current_path(other.path());
    GetParam().arrange(f);
    // The snapshots are taken after the case's arrangement, which may itself remove, rename or
    // link files. The stored table is never empty, so an empty string here means it is gone under
    // this name, and its contents are not compared later.
    const std::string tableBefore = fs::exists(f.work / "reinf.prn") ? ReadFile(f.work / "reinf.prn") : "";
    const std::string folderBefore = ListFolder(f.work.path());

    f.Run();

    EXPECT_EQ(f.shell.messages, std::vector<Shown>{GetParam().expected(f)});
    // No close follows a warning: the window stays open, unlike after a completed run.
    EXPECT_EQ(f.shell.log, (std::vector<std::string>{"refresh", "message"}));
    // A stored directory that is gone leaves the current directory alone.
    EXPECT_EQ(fs::current_path(), fs::exists(f.workDir) ? f.work.path() : other.path());
    EXPECT_EQ(ListFolder(f.work.path()), folderBefore);
    EXPECT_EQ(ListFolder(other.path()), "");
    EXPECT_EQ(ReadFile(f.work / "keep.inp"), "precious");
    if (!tableBefore.empty()) {
        EXPECT_EQ(ReadFile(f.work / "reinf.prn"), tableBefore);
    }
}

Shown CannotOpen(const std::string& name) {
    return {kCannotOpenBefore + name + kCannotOpenAfter, MessageIcon::Warning};
}

// The first two cases set up two faults at once and so fix the order of the checks: the target's
// name, then the table, then opening the target.
WarningCase WarningCases[] = {
    WarningCase{"EmptyTargetComesFirst",
                [](Fixture& f) {
                    f.target = "";
                    fs::remove(f.work / "reinf.prn");
                },
                [](Fixture&) { return kNoTarget; }},
    WarningCase{"MissingTableBeforeAnUncreatableTarget",
                [](Fixture& f) {
                    fs::remove(f.work / "reinf.prn");
                    f.target = "no/such/folder/x.inp";
                },
                [](Fixture&) { return kNoTable; }},
    WarningCase{"MissingStoredDirectory", [](Fixture& f) { f.workDir += "/gone"; }, [](Fixture&) { return kNoTable; }},
    WarningCase{"TargetInAMissingFolder", [](Fixture& f) { f.target = "no/such/folder/x.inp"; },
                [](Fixture& f) { return CannotOpen(f.target); }},
    WarningCase{"TargetIsAFolder", [](Fixture& f) { f.target = f.work.str(); },
                [](Fixture& f) { return CannotOpen(f.target); }},
    WarningCase{"TargetIsReadOnly",
                [](Fixture& f) {
                    // On POSIX a rename can replace a read-only file if its folder is writable, so
                    // the run has to respect the permissions of the file itself.
                    fs::permissions(f.work / "keep.inp", fs::perms(0444));
                    f.target = testing::Utf8(f.work / "keep.inp");
                },
                [](Fixture& f) { return CannotOpen(f.target); }},
    WarningCase{"TargetIsTheTable", [](Fixture& f) { f.target = testing::Utf8(f.work / "reinf.prn"); },
                [](Fixture& f) { return CannotOpen(f.target); }},
#if !defined(_WIN32)
    WarningCase{"TargetIsALinkToTheTable",
                [](Fixture& f) {
                    // The names differ but the file is the same, so comparing paths as text would
                    // let the output overwrite its own input.
                    fs::create_symlink(f.work / "reinf.prn", f.work / "link.inp");
                    f.target = testing::Utf8(f.work / "link.inp");
                },
                [](Fixture& f) { return CannotOpen(f.target); }},
#endif
    WarningCase{"TargetIsTheTablesNameInAnotherCase",
                [](Fixture& f) {
                    // The expected message is about the target, not the table, so the table must
                    // be found under its upper-case name as well. The lower-case target is refused
                    // even where the file system tells the two names apart and no such file
                    // exists.
                    fs::rename(f.work / "reinf.prn", f.work / "REINF.PRN");
                    // The test has moved to another folder by now; the relative target has to mean
                    // the table's own folder.
                    fs::current_path(f.work.path());
                    f.target = "reinf.prn";
                },
                [](Fixture& f) { return CannotOpen(f.target); }},
#if !defined(_WIN32)
    WarningCase{"TargetIsALinkToTheTablesNameInAnotherCase",
                [](Fixture& f) {
                    // Where case matters this link points to a name that does not exist, yet it is
                    // refused because that name differs from the table's only in case.
                    fs::create_symlink(f.work / "Reinf.prn", f.work / "link.inp");
                    f.target = testing::Utf8(f.work / "link.inp");
                },
                [](Fixture& f) { return CannotOpen(f.target); }},
#endif
    WarningCase{"TargetIsAHardLinkToTheTable",
                [](Fixture& f) {
                    // A hard link has no other path to follow, so only the identity of the file
                    // shows that it is the table.
                    fs::create_hard_link(f.work / "reinf.prn", f.work / "hard.inp");
                    f.target = testing::Utf8(f.work / "hard.inp");
                },
                [](Fixture& f) { return CannotOpen(f.target); }},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, ConversionWarnings, ::testing::ValuesIn(WarningCases),
                         [](const auto& info) { return info.param.name; });

// A failure of the file layer leaves the run at once; the user's file stays.
#if defined(__linux__)
TEST(ConversionFailures, AReadFailureLeavesTheTargetAsItWas) {
    Fixture f("");
    // The fixture's own table has to go first, as a link cannot be created over an existing name.
    fs::remove(f.work / "reinf.prn");
    // A regular file whose first byte cannot be read.
    fs::create_symlink("/proc/self/mem", f.work / "reinf.prn");
    WriteFile(f.work / "reinf.inp", "earlier output");
    TempDir other;
    fs::current_path(other.path());
    f.target = testing::Utf8(f.work / "reinf.inp");
    try {
        f.Run();
        FAIL() << "expected a file failure";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.Message(),
                  "An unknown error occurred while accessing " + testing::Joined(f.workDir, "reinf.prn") + ".");
    }
    EXPECT_EQ(ReadFile(f.work / "reinf.inp"), "earlier output");
    EXPECT_EQ(ListFolder(f.work.path()), "reinf.inp reinf.prn");
    EXPECT_EQ(ListFolder(other.path()), "");
    // Unlike a completed run or a warning, a failure leaves the current directory where it was;
    // the log likewise ends at the refresh, with no message shown by the run.
    EXPECT_EQ(fs::current_path(), other.path());
    EXPECT_EQ(f.shell.log, std::vector<std::string>{"refresh"});
}
#endif

// Anything else that leaves the run, exhausted memory above all, ends it
// the same way: the target as it was, nothing left behind.
class ThrowsAtLine : public TableObserver {
public:
    void OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord&, bool, const RecordDiagnostics&,
                       std::uint32_t) override {
        if (lineNumber == 2) throw std::bad_alloc();
    }
};

TEST(ConversionFailures, OutOfMemoryLeavesTheTargetAsItWas) {
    // With an existing target its contents must stay; without one no file may appear. The listing
    // taken before the run covers both.
    for (bool existing : {true, false}) {
        Fixture f(kMainBoxLine + "1 x\n" + kMainBoxLine);
        if (existing) WriteFile(f.work / "reinf.inp", "earlier output");
        const std::string before = ListFolder(f.work.path());
        TempDir other;
        fs::current_path(other.path());
        f.target = testing::Utf8(f.work / "reinf.inp");
        ThrowsAtLine observer;
        ConversionOptions options;
        options.observer = &observer;
        try {
            f.Run(options);
            FAIL() << "expected the failure to leave the run";
        } catch (const std::bad_alloc& failure) {
            EXPECT_EQ(RunFailureText(failure), "Out of memory.");
        }
        EXPECT_EQ(ListFolder(f.work.path()), before);
        if (existing) {
            EXPECT_EQ(ReadFile(f.work / "reinf.inp"), "earlier output");
        }
        EXPECT_EQ(ListFolder(other.path()), "");
        EXPECT_EQ(fs::current_path(), other.path());
    }
}

#if !defined(_WIN32)
// Runs `body` with the process's file size limit at `bytes`.
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& body) {
    // The limit holds for the whole process, so tables and earlier outputs must be written before
    // this is called.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process; when it is ignored, a write beyond the limit fails with
    // an error that the run can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    try {
        body();
    } catch (...) {
        // Restored on this path too, or the small limit would carry over into the tests that
        // follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        throw;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// A write fails at the end of the run, or (a table that fills the output
// buffer many times over) while the run goes on.
TEST(ConversionFailures, AWriteFailureLeavesTheTargetAsItWas) {
    // A data line here is 77 bytes with its CR LF, so 2000 lines make about 154,000 bytes and
    // 60000 about 4.6 million, both well over the limit of 65,536.
    for (const int lines : {2000, 60000}) {
        std::string table;
        for (int i = 0; i < lines; ++i) table += kMainBoxLine;
        Fixture f(table);
        WriteFile(f.work / "reinf.inp", "earlier output");
        // The exception is caught inside the body, so the flag is what proves outside it that the
        // run failed at all.
        bool failed = false;
        WithFileSizeLimit(64 * 1024, [&] {
            try {
                f.Run();
            } catch (const FileFailure& failure) {
                failed = true;
                EXPECT_EQ(failure.cause(), FileFailure::Cause::DiskFull);
                // The message gives the full path of the target, although it was entered as a bare
                // name, and does not name an interim file.
                EXPECT_EQ(failure.Message(),
                          "Disk full while accessing " + testing::Joined(f.workDir, "reinf.inp") + ".");
            }
        });
        EXPECT_TRUE(failed);
        EXPECT_EQ(ReadFile(f.work / "reinf.inp"), "earlier output");
        EXPECT_EQ(ListFolder(f.work.path()), "reinf.inp reinf.prn");
        EXPECT_EQ(f.shell.log, std::vector<std::string>{"refresh"});
    }
}

TEST(ConversionFailures, AWriteFailureOfANewTargetLeavesNoFile) {
    std::string table;
    for (int i = 0; i < 2000; ++i) table += kMainBoxLine;
    Fixture f(table);
    WithFileSizeLimit(64 * 1024, [&] { EXPECT_THROW(f.Run(), FileFailure); });
    // Neither a partly written target nor an interim file may remain, so the table stands alone.
    EXPECT_EQ(ListFolder(f.work.path()), "reinf.prn");
}
#endif

class Refusing : public TableObserver {
public:
    std::vector<std::size_t> lines;
    void OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord&, bool, const RecordDiagnostics&,
                       std::uint32_t) override {
        lines.push_back(lineNumber);
    }
    // Refuses the output after the suspect lines have been noted; the run then returns Withheld
    // instead of throwing.
    bool ProceedToWrite() override { return false; }
};

TEST(ConversionRun, AnObserverThatRefusesLeavesTheTargetAsItWas) {
    Fixture f(kMainBoxLine + "1 102 x\n" + kMainBoxLine + "1 103 0 12345\n");
    WriteFile(f.work / "reinf.inp", "earlier output");
    Refusing observer;
    ConversionOptions options;
    options.observer = &observer;
    EXPECT_EQ(f.Run(options), ConversionOutcome::Withheld);
    EXPECT_EQ(observer.lines, (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(f.Output(), "earlier output");
    EXPECT_EQ(ListFolder(f.work.path()), "reinf.inp reinf.prn");
    EXPECT_TRUE(f.shell.messages.empty());
}

}  // namespace
}  // namespace quildor
