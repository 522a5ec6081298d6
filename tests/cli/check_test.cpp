// quildor-convert --check, run as a user runs it: whether a target holds
// what its table gives now, and that nothing in the folder changes for
// asking, whatever the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "converter_run.h"
#include "process_runner.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using quildor::testing::Convert;
using quildor::testing::Joined;
using quildor::testing::ListFolder;
using quildor::testing::ProcessResult;
using quildor::testing::ReadFile;
using quildor::testing::TempDir;
using quildor::testing::Utf8;
using quildor::testing::WriteFile;

// Expects the run to fail with `said` first on its output, and a reason
// after it.
void ExpectSaidWithAReason(const ProcessResult& r, const std::string& said) {
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.substr(0, said.size()), said) << r.out;
    EXPECT_GT(r.out.size(), said.size() + 1) << r.out;
}

// Two units, a continuation, four table lines.
const std::string kTable =
    "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\r\n"
    "-1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
    "2 102 0 3 2 1 0 4.5 0 0 0 0 0 0 0 8\r\n"
    "3 401 0 3 2 1 0 4.5 0 0 0 0 0 0 0 8\r\n";
const std::string kDescription = "*        Box 7\r\n";
const std::string kMainBox = "U 1        Main Box  \r\n";
const std::string kFirst = "V 1101         12 510 10500  2250   333    13 -1249  3000     0     0 14   \r\n";
const std::string kSecond = "V 1101          1 111  1000  1000  1000  1000  1000  1000  1000  1000  1   \r\n";
const std::string kThird = "  2102          3 210  4500     0     0     0     0     0     0     0  8   \r\n";
const std::string kWingwall = "U 1        Left End Wingwall  \r\n";
const std::string kFourth = "  3401          3 210  4500     0     0     0     0     0     0     0  8   \r\n";
const std::string kOutput = kDescription + kMainBox + kFirst + kSecond + kThird + kWingwall + kFourth;

// Everything a check must leave as it was, of every entry under a folder:
// its name, its bytes, its modification time and, on Linux, its access
// time of each file but the table, which is read as a run reads it (a
// folder's is moved by this very listing).
using Snapshot = std::map<std::string, std::string>;

// A file's bytes, read without moving its access time where the system
// lets the test say so (the test's own files, on Linux).
std::string ReadQuietly(const fs::path& path) {
#if defined(O_NOATIME)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd >= 0) {
        std::string bytes;
        char block[4096];
        for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;)
            bytes.append(block, static_cast<std::size_t>(got));
        ::close(fd);
        return bytes;
    }
#endif
    return ReadFile(path);
}

Snapshot Take(const fs::path& folder) {
    Snapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = Utf8(fs::relative(entry.path(), folder));
        std::string facts = std::to_string(entry.last_write_time().time_since_epoch().count());
        if (entry.is_regular_file()) facts.append(" ").append(ReadQuietly(entry.path()));
#if !defined(_WIN32)
        struct stat info;
        if (entry.is_regular_file() && ::stat(entry.path().c_str(), &info) == 0) {
            facts += " atime " + std::to_string(info.st_atim.tv_sec) + "." + std::to_string(info.st_atim.tv_nsec);
        }
#endif
        snapshot[name] = facts;
    }
    return snapshot;
}

// Sets every file's times two days back, access and modification alike:
// where the file system updates the access time lazily (relatime), any
// ordinary read now moves it.
void AgeFiles(const fs::path& folder) {
#if !defined(_WIN32)
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::time_t old = std::time(nullptr) - 2 * 24 * 3600;
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
    }
#else
    (void)folder;
#endif
}

// Runs --check in `folder` with the arguments after it, and expects
// nothing under the folder to have changed.
ProcessResult Check(const fs::path& folder, std::vector<std::string> arguments = {}) {
    AgeFiles(folder);
    const Snapshot before = Take(folder);
    arguments.insert(arguments.begin(), "--check");
    ProcessResult r = Convert(folder, arguments);
    EXPECT_EQ(Take(folder), before) << "a check changed the folder";
    return r;
}

// A folder with the table and the file a run made of it.
void Converted(const fs::path& folder, const std::string& table = kTable) {
    fs::create_directories(folder);
    WriteFile(folder / "REINF.PRN", table);
    const ProcessResult r = Convert(folder, {"-d", "Box 7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(ReadFile(folder / "reinf.inp"), kOutput);
}

std::string Without(std::string text, const std::string& part) {
    text.erase(text.find(part), part.size());
    return text;
}

std::string LastLine(const std::string& text) {
    const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
    const std::size_t start = text.rfind('\n', end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(Check, ATargetMadeFromTheTableAsItIsIsCurrent) {
    TempDir dir;
    Converted(dir.path());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-d", "Box 7"}, {"reinf.inp"}, {"-d", "other text"}}) {
        const ProcessResult r = Check(dir.path(), arguments);
        const bool otherDescription = arguments.size() == 2 && arguments[1] == "other text";
        EXPECT_EQ(r.exitCode, otherDescription ? 1 : 0) << r.out << r.err;
        EXPECT_EQ(r.out, otherDescription ? "reinf.inp: differs at line 1\n"
                                            "  a run writes: |*        other text|\n"
                                            "  the file has: |*        Box 7|\n"
                                            "  the description line is not the one -d gives\n"
                                          : "reinf.inp: current\n");
        EXPECT_EQ(r.err, "");
    }
}

// The answer says the line, both texts, and what differs in the table's
// terms.
TEST(Check, AnEditedNumberIsNamedByTableLineNumberAndColumns) {
    TempDir dir;
    Converted(dir.path());
    std::string edited = kTable;
    edited.replace(edited.find("4.5"), 3, "4.25");
    WriteFile(dir / "REINF.PRN", edited);
    const ProcessResult r = Check(dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "reinf.inp: differs at line 5\n"
              "  a run writes: |  2102          3 210  4250     0     0     0     0     0     0     0  8   |\n"
              "  the file has: |  2102          3 210  4500     0     0     0     0     0     0     0  8   |\n"
              "  the data line of the table's line 3: number 8, columns 22-27, is 4500 where the table gives 4250"
              " (in thousandths)\n");
}

struct DifferenceCase {
    const char* name;
    std::string table;   // the table as it is now
    std::string target;  // the file to check
    std::vector<std::string> arguments;
    std::string firstLine;
    std::string what;
};

TEST(Check, EachKindOfDifferenceIsSaidInTheTablesTerms) {
    const std::string lf = [] {
        std::string text = kOutput;
        text.erase(text.find("\r\n", kDescription.size() + kMainBox.size()), 1);
        return text;
    }();
    const DifferenceCase cases[] = {
        {"a table line taken out",
         Without(kTable, "2 102 0 3 2 1 0 4.5 0 0 0 0 0 0 0 8\r\n"),
         kOutput,
         {},
         "reinf.inp: differs at line 5",
         "the target has a data line here that the table no longer gives (a table line taken out?); the unit "
         "header of the Left End Wingwall follows it"},
        {"a table line added",
         kTable,
         Without(kOutput, kThird),
         {},
         "reinf.inp: differs at line 5",
         "the target lacks the data line of the table's line 3 (a table line added?)"},
        {"a unit header missing",
         kTable,
         Without(kOutput, kWingwall),
         {},
         "reinf.inp: differs at line 6",
         "the unit header of the Left End Wingwall is missing here"},
        {"a unit header added",
         Without(kTable, "3 401 0 3 2 1 0 4.5 0 0 0 0 0 0 0 8\r\n"),
         kDescription + kMainBox + kFirst + kSecond + kWingwall + kThird,
         {},
         "reinf.inp: differs at line 5",
         "the target has the unit header of the Left End Wingwall here, which the table does not give; the "
         "data line of the table's line 3 follows it"},
        {"lines added at the end",
         kTable,
         kOutput + kFourth + kFourth,
         {},
         "reinf.inp: differs at line 8",
         "the target has 2 lines after the last line the table gives"},
        {"lines missing at the end",
         kTable,
         Without(kOutput, kWingwall + kFourth),
         {},
         "reinf.inp: differs at line 6",
         "the target ends here; the table gives 2 lines more"},
        {"the continuation mark",
         kTable,
         Without(kOutput, kFirst).insert(kDescription.size() + kMainBox.size(), " " + kFirst.substr(1)),
         {},
         "reinf.inp: differs at line 3",
         "the data line of the table's line 1: the continuation mark V (column 1) is missing"},
        {"a line end",
         kTable,
         lf,
         {},
         "reinf.inp: differs at line 3",
         "the same text, but with LF where a run writes CR LF"},
        {"an empty target", kTable, "", {}, "reinf.inp: differs at line 1", "the target is empty"},
        {"the description, with -d",
         kTable,
         kOutput,
         {"-d", "Box 8"},
         "reinf.inp: differs at line 1",
         "the description line is not the one -d gives"},
    };
    for (const DifferenceCase& c : cases) {
        TempDir dir;
        WriteFile(dir / "REINF.PRN", c.table);
        WriteFile(dir / "reinf.inp", c.target);
        const ProcessResult r = Check(dir.path(), c.arguments);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine) << c.name << "\n" << r.out;
        EXPECT_EQ(LastLine(r.out), "  " + c.what) << c.name << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.name;
    }
}

TEST(Check, AMissingOrUnreadableTargetIsSaidWithTheReason) {
    TempDir dir;
    WriteFile(dir / "REINF.PRN", kTable);
    ExpectSaidWithAReason(Check(dir.path()), "reinf.inp: cannot be read: " + Joined(dir.str(), "reinf.inp") + ": ");

    // A folder of that name is there, but cannot be read as a file.
    fs::create_directory(dir / "folder.inp");
    ExpectSaidWithAReason(Check(dir.path(), {"folder.inp"}),
                          "folder.inp: cannot be read: " + Joined(dir.str(), "folder.inp") + ": ");
}

TEST(Check, ATableThatCannotBeReadIsSaidWithTheReason) {
    TempDir dir;
    WriteFile(dir / "reinf.inp", kOutput);
    ExpectSaidWithAReason(Check(dir.path()),
                          "reinf.inp: Cannot find REINF.PRN input file: " + Joined(dir.str(), "reinf.prn") + ": ");
}

// A read-only target, and on Windows one that another program holds open
// (which a run refuses to replace): a check only reads, and takes it.
TEST(Check, AReadOnlyOrHeldTargetIsCheckedAllTheSame) {
    TempDir dir;
    Converted(dir.path());
    fs::permissions(dir / "reinf.inp", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ProcessResult r = Check(dir.path());
    EXPECT_EQ(r.out, "reinf.inp: current\n") << r.err;
    fs::permissions(dir / "reinf.inp", fs::perms::owner_write, fs::perm_options::add);

    quildor::testing::Process holder(QUILDOR_HOLD_FILE, {Joined(dir.str(), "reinf.inp")});
    ASSERT_TRUE(quildor::testing::WaitForOutput(holder, "held"));
    r = Check(dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "reinf.inp: current\n");
    holder.Signal(quildor::testing::kKill);
    holder.Wait();
}

TEST(Check, TheTablesWarningsAreSaidAsInARunAndStrictFailsThem) {
    TempDir dir;
    const std::string stray = "1 101 7 12 5 1 0 10.5 x\r\n";
    WriteFile(dir / "REINF.PRN", stray);
    ASSERT_EQ(Convert(dir.path(), {}).exitCode, 0);
    const std::string warning =
        "REINF.PRN:1:23: reading stopped at 'x': no number starts there; fields 9 to 16 read as 0\n";
    ProcessResult r = Check(dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "reinf.inp: current\n");
    EXPECT_EQ(r.err, warning);
    r = Check(dir.path(), {"--strict"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "reinf.inp: current\n");
    EXPECT_EQ(r.err, warning + "quildor-convert: REINF.PRN: 1 warning with --strict; a run would write nothing\n");
}

// Each -C folder's own target, one line each, as engineers keep their
// culvert folders side by side.
TEST(Check, SeveralFoldersGetOneLineEach) {
    TempDir dir;
    Converted(dir / "box1");
    Converted(dir / "box2");
    Converted(dir / "box3");
    Converted(dir / "box4");
    WriteFile(dir / "box2" / "REINF.PRN", Without(kTable, "-1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"));
    fs::remove(dir / "box3" / "reinf.inp");
    fs::remove(dir / "box4" / "REINF.PRN");
    ProcessResult r = Check(dir.path(), {"-C", "box1", "-C", "box2", "-C", "box3", "-C", "box4"});
    EXPECT_EQ(r.exitCode, 1);
    const std::string lines[] = {
        "box1: current\n",
        "box2: differs at line 3\n",
        "box3: cannot be read: " + Joined(Joined(dir.str(), "box3"), "reinf.inp") + ": ",
        "box4: Cannot find REINF.PRN input file: " + Joined(Joined(dir.str(), "box4"), "reinf.prn") + ": ",
    };
    std::size_t at = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(r.out.substr(at, line.size()), line) << r.out;
        at = r.out.find('\n', at) + 1;
    }
    EXPECT_EQ(at, r.out.size()) << r.out;

    // A bare name of another target, looked for in each folder.
    for (const char* box : {"box1", "box2"}) fs::copy_file(dir / box / "reinf.inp", dir / box / "other.inp");
    r = Check(dir.path(), {"-C", "box1", "-C", "box1", "other.inp"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "box1: current\nbox1: current\n");
}

TEST(Check, WhatTheCommandLineCannotAskIsAUsageError) {
    TempDir dir;
    Converted(dir / "box1");
    const std::vector<std::string> cases[] = {
        {"--check", "-"},
        {"--check", "-C", "box1", "-C", "box1", "box1/reinf.inp"},
        {"-C", "box1", "-C", "box1"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const Snapshot before = Take(dir.path());
        const ProcessResult r = Convert(dir.path(), arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Take(dir.path()), before);
    }
}

}  // namespace
