// quildor-convert, run as a user runs it: the built program in a folder of
// its own, its output files, standard output and error, and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#if defined(__linux__)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "converter_run.h"
#include "process_runner.h"
#include "quildor_version.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using quildor::testing::CommandFor;
using quildor::testing::Convert;
using quildor::testing::InFolder;
using quildor::testing::Joined;
using quildor::testing::ListFolder;
using quildor::testing::Process;
using quildor::testing::ProcessOptions;
using quildor::testing::ProcessResult;
using quildor::testing::ReadFile;
using quildor::testing::RunProcess;
using quildor::testing::TempDir;
using quildor::testing::Utf8;
using quildor::testing::WriteFile;

const std::string kTable =
    "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\r\n"
    "-1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n";
const std::string kOutput =
    "*        Box 7\r\n"
    "U 1        Main Box  \r\n"
    "V 1101         12 510 10500  2250   333    13 -1249  3000     0     0 14   \r\n"
    "V 1101          1 111  1000  1000  1000  1000  1000  1000  1000  1000  1   \r\n";
const std::string kComplete = "Data Conversion for Vornik use complete\n";

std::string CannotOpen(const std::string& name) {
    return "Cannot open file: " + name + " for writing; check file attributes and permissions\n";
}

// The window's text, then the system's reason about PATH on a line of its
// own (its words are the system's).
void ExpectTextAndReason(const ProcessResult& r, const std::string& text, const std::string& path) {
    EXPECT_EQ(r.err.substr(0, text.size()), text) << r.err;
    const std::string reason = "quildor-convert: " + path + ": ";
    EXPECT_EQ(r.err.substr(text.size(), reason.size()), reason) << r.err;
    EXPECT_GT(r.err.size(), text.size() + reason.size() + 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
}

const std::string kTableNotFound = "Cannot find REINF.PRN input file\n";

// `copies` copies of the two-line table.
std::string RepeatedTable(int copies) {
    std::string table;
    for (int i = 0; i < copies; ++i) table += kTable;
    return table;
}

TEST(Converter, ConvertsTheTableOfTheCurrentFolder) {
    TempDir dir;
    WriteFile(dir / "REINF.PRN", kTable);
    const ProcessResult r = Convert(dir.path(), {"-d", "Box 7"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, kComplete);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
}

// The complete output that a run ended inside its commit left, beside no
// target: no later run brings it back under the target's name, whether it
// writes nothing, writes elsewhere or writes to standard output; a run
// that writes that target replaces it with its own output.
TEST(Converter, AKilledRunsFileNeverComesBack) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    WriteFile(dir / "letter.prn", "1 101 x\r\n");
    WriteFile(dir / ".quildor-killedrun1-reinf.inp", "days-old output");
    fs::create_directory(dir / "sub");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"-C", "sub", "--strict"}, 1},  // no table
        {{"sub"}, 1},                    // a folder
        {{"-"}, 0},
        {{"other.inp"}, 0},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Convert(dir.path(), c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.back() << r.err;
    }
    // --strict on a table with a stray letter in it.
    fs::rename(dir / "reinf.prn", dir / "good.prn");
    fs::rename(dir / "letter.prn", dir / "reinf.prn");
    EXPECT_EQ(Convert(dir.path(), {"--strict", "-d", "x"}).exitCode, 1);
    EXPECT_EQ(ListFolder(dir.path()), ".quildor-killedrun1-reinf.inp good.prn other.inp reinf.prn sub");
    fs::rename(dir / "reinf.prn", dir / "letter.prn");
    fs::rename(dir / "good.prn", dir / "reinf.prn");
    EXPECT_EQ(Convert(dir.path(), {"-d", "Box 7"}).exitCode, 0);
    EXPECT_EQ(ListFolder(dir.path()), "letter.prn other.inp reinf.inp reinf.prn sub");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
}

TEST(Converter, TakesTheTableFromDashCAndTheTargetFromTheCurrentFolder) {
    TempDir dir;
    fs::create_directories(dir / "project" / "mathcad");
    WriteFile(dir / "project" / "mathcad" / "reinf.prn", kTable);
    const ProcessResult r = Convert(dir.path(), {"-C", "project/mathcad", "-d", "Box 7", "out.inp"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.inp"), kOutput);
    EXPECT_EQ(ListFolder(dir / "project" / "mathcad"), "reinf.prn");
}

TEST(Converter, DashWritesTheFilesBytesToStandardOutput) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    const ProcessResult r = Convert(dir.path(), {"-d", "Box 7", "-"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kOutput);
    EXPECT_EQ(r.err, kComplete);
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

TEST(Converter, EachFailureSaysTheProgramsOwnTextAndWhyAndExitsWithOne) {
    TempDir dir;
    ProcessResult r = Convert(dir.path(), {});
    EXPECT_EQ(r.exitCode, 1);
    ExpectTextAndReason(r, kTableNotFound, Joined(dir.str(), "reinf.prn"));
    r = Convert(dir.path(), {"-C", "missing"});
    EXPECT_EQ(r.exitCode, 1);
    ExpectTextAndReason(r, kTableNotFound, Joined(Joined(dir.str(), "missing"), "reinf.prn"));

    WriteFile(dir / "reinf.prn", kTable);
    r = Convert(dir.path(), {""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Target filename must be entered\n");

    r = Convert(dir.path(), {"missing/x.inp"});
    EXPECT_EQ(r.exitCode, 1);
    ExpectTextAndReason(r, CannotOpen("missing/x.inp"), Joined(Joined(dir.str(), "missing"), "x.inp"));
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

// On the users' disks the table's name in any case is the table itself.
TEST(Converter, TheTablesNameInAnyCaseIsNoTarget) {
    for (const char* target : {"reinf.prn", "Reinf.Prn", "REINF.PRN"}) {
        TempDir dir;
        WriteFile(dir / "REINF.PRN", kTable);
        const ProcessResult r = Convert(dir.path(), {target});
        EXPECT_EQ(r.exitCode, 1) << target;
        ExpectTextAndReason(r, CannotOpen(target), Joined(dir.str(), target));
        EXPECT_EQ(ListFolder(dir.path()), "REINF.PRN") << target;
        EXPECT_EQ(ReadFile(dir / "REINF.PRN"), kTable);
    }
    // Through another path to the same folder as well.
    TempDir dir;
    fs::create_directory(dir / "tables");
    WriteFile(dir / "tables" / "REINF.PRN", kTable);
    const ProcessResult r = Convert(dir.path(), {"-C", "tables", "tables/../tables/reinf.prn"});
    EXPECT_EQ(r.err.substr(0, CannotOpen("tables/../tables/reinf.prn").size()),
              CannotOpen("tables/../tables/reinf.prn"));
    EXPECT_EQ(ListFolder(dir / "tables"), "REINF.PRN");
}

TEST(Converter, AFolderNamedLikeTheTableIsNoTable) {
    TempDir dir;
    fs::create_directory(dir / "reinf.prn");
    ProcessResult r = Convert(dir.path(), {});
    EXPECT_EQ(r.exitCode, 1);
    ExpectTextAndReason(r, kTableNotFound, Joined(dir.str(), "reinf.prn"));
#if !defined(_WIN32)
    // Beside such a folder, a file under another case is the table.
    WriteFile(dir / "REINF.PRN", kTable);
    r = Convert(dir.path(), {"-d", "Box 7"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
#endif
}

#if !defined(_WIN32)
// A table in capitals that is there but cannot be read: the reason is that
// name's own, not that of the lower-case name nobody wrote.
TEST(Converter, ATableInCapitalsThatCannotBeOpenedSaysWhyUnderItsName) {
    struct Case {
        const char* what;
        std::string reason;
    };
    const Case cases[] = {{"folder", "Is a directory"},
                          {"pipe", "not a regular file"},
                          {"dangling link", "No such file or directory"},
                          {"unreadable", "Permission denied"}};
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path table = dir / "REINF.PRN";
        const std::string what = c.what;
        if (what == "folder") fs::create_directory(table);
        if (what == "pipe") {
            ASSERT_EQ(RunProcess("/usr/bin/mkfifo", {table.string()}).exitCode, 0);
        }
        if (what == "dangling link") fs::create_symlink(dir / "gone.prn", table);
        if (what == "unreadable") {
            if (::geteuid() == 0) continue;  // the administrator reads it anyway
            WriteFile(table, kTable);
            fs::permissions(table, fs::perms::none);
        }
        const ProcessResult r = Convert(dir.path(), {});
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_EQ(r.err, kTableNotFound + "quildor-convert: " + table.string() + ": " + c.reason + "\n") << what;
        EXPECT_EQ(ListFolder(dir.path()), "REINF.PRN") << what;
    }
}

TEST(Converter, AFailedWriteLeavesTheEarlierFileAndSaysDiskFullAndWhy) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", RepeatedTable(3000));
    WriteFile(dir / "reinf.inp", "earlier output\r\n");
    // The size limit is as a user's shell sets it: nothing ignores SIGXFSZ.
    ProcessOptions options;
    options.fileSizeLimit = 100 * 1024;
    const ProcessResult r = Convert(dir.path(), {}, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Disk full while accessing " + dir.str() + "/reinf.inp.\n" + "quildor-convert: " + dir.str() +
                         "/reinf.inp: File too large\n");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output\r\n");
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
}

// Standard output in a file that may not grow further is as full a disk.
TEST(Converter, StandardOutputOverTheFileSizeLimitSaysDiskFullAndWhy) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", RepeatedTable(3000));
    ProcessOptions options;
    options.fileSizeLimit = 100 * 1024;
    ProcessResult r = Convert(dir.path(), {"-"}, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "Disk full while accessing standard output.\n"
              "quildor-convert: standard output: File too large\n");
    // With --strict the bytes wait in a scratch file, which the limit stops
    // first: its folder is named.
    r = Convert(dir.path(), {"--strict", "-"}, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Disk full while accessing ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with(": File too large\n")) << r.err;
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}
#endif

TEST(Converter, WarnsAboutLikelyMistakesUnderTheTablesOwnName) {
    TempDir dir;
    WriteFile(dir / "Reinf.prn",
              "1 101 7 12\r\n1,5 102\r\n1 103 0 0 0 0 0 0 0 0 0 0 0 0 0 1000\r\n"
              "1 104 0 12345 x\r\n");
    const ProcessResult r = Convert(dir.path(), {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, kComplete +
                         "Reinf.prn:2:2: reading stopped at ',': no number starts there; fields 2 "
                         "to 16 read as 0\n"
                         "Reinf.prn:3:33: whole3 prints as 1000, wider than its 3 columns; the "
                         "rest of the line shifts right\n"
                         "Reinf.prn:4:9: whole4 prints as 12345, wider than its 4 columns; the "
                         "rest of the line shifts right\n"
                         "Reinf.prn:4:15: reading stopped at 'x': no number starts there; fields 5 "
                         "to 16 read as 0\n");
}

TEST(Converter, StrictWritesNothingAndLeavesNothingBehind) {
    TempDir dir;
    fs::create_directory(dir / "tables");
    WriteFile(dir / "tables" / "reinf.prn", "1 101 7 12\r\n1,5 102\r\n");
    WriteFile(dir / "reinf.inp", "earlier output");
    // The table elsewhere, the target relative to the current folder.
    ProcessResult r = Convert(dir.path(), {"-C", "tables", "--strict"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.find(kComplete), std::string::npos);
    EXPECT_NE(r.err.find("1 warning with --strict; nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp tables");
    EXPECT_EQ(ListFolder(dir / "tables"), "reinf.prn");

    // Standard output gets nothing either: its bytes wait until the whole
    // table is read.
    r = Convert(dir.path(), {"-C", "tables", "--strict", "-"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");

    WriteFile(dir / "tables" / "reinf.prn", kTable);
    r = Convert(dir.path(), {"-C", "tables", "--strict", "-d", "Box 7"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
    r = Convert(dir.path(), {"-C", "tables", "--strict", "-d", "Box 7", "-"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kOutput);
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp tables");
}

TEST(Converter, AnyNameTheFileSystemTakesIsATarget) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (std::size_t length : {240u, 248u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".inp";
        WriteFile(dir / name, "earlier output");
        const ProcessResult r = Convert(dir.path(), {"-d", "Box 7", name});
        EXPECT_EQ(r.exitCode, 0) << length << r.err;
        EXPECT_EQ(ReadFile(dir / name), kOutput) << length;
        fs::remove(dir / name);
    }
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

#if defined(QUILDOR_REFUSE_ALLOCATIONS)
// Exhausted memory ends the run like a file failure.
TEST(Converter, OutOfMemoryIsSaidAndLeavesTheTargetAsItWas) {
    for (const char* earlier : {"earlier output", ""}) {
        TempDir dir;
        WriteFile(dir / "reinf.prn", kTable);
        if (*earlier) WriteFile(dir / "reinf.inp", earlier);
        ProcessOptions options;
        // A small table's buffers are small: refused from 16 KiB on, the
        // output's is the first to fail.
        options.environment = {std::string("LD_PRELOAD=") + QUILDOR_REFUSE_ALLOCATIONS,
                               "REFUSE_ALLOCATIONS_FROM=16384"};
        const ProcessResult r = Convert(dir.path(), {}, options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Out of memory.\n");
        if (*earlier) {
            EXPECT_EQ(ReadFile(dir / "reinf.inp"), earlier);
            EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
        } else {
            EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
        }
    }
}

// The run keeps to its few megabytes whatever the table's length: with
// every block of 2 MiB or more refused, 100,000 lines (5 MB, a table large
// enough to be parsed in groups) convert as they do without the limit,
// warnings and all, on one thread and on helpers.
TEST(Converter, ALargeTableNeedsNoBlockOfTwoMegabytes) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", RepeatedTable(50'000));
    ASSERT_EQ(Convert(dir.path(), {"-d", "Box 7", "free.inp"}).exitCode, 0);
    for (const char* helpers : {"0", "1", "3"}) {
        ProcessOptions options;
        options.environment = {std::string("LD_PRELOAD=") + QUILDOR_REFUSE_ALLOCATIONS,
                               "REFUSE_ALLOCATIONS_FROM=2097152", std::string("QUILDOR_PARSE_HELPERS=") + helpers};
        const ProcessResult r = Convert(dir.path(), {"-d", "Box 7", "bound.inp"}, options);
        EXPECT_EQ(r.exitCode, 0) << helpers << " helpers: " << r.err;
        EXPECT_EQ(ReadFile(dir / "bound.inp"), ReadFile(dir / "free.inp")) << helpers << " helpers";
    }
}
#endif

#if defined(QUILDOR_REFUSE_ALLOCATIONS)
// Every allocation of a run refused in turn, from the program's start to
// its end: each run either converted and says so (exit 0, the new file in
// place) or says "Out of memory." and exits 1 with the earlier file as it
// was; none is ended by a signal, and none leaves another file.
TEST(Converter, EachAllocationRefusedInTurnEndsInSuccessOrOutOfMemory) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* earlier;  // nullptr: no earlier file
    };
    const std::string table = kTable + "1 104 0 12345 x\r\n";  // with a warning to print
    const Case cases[] = {{"replaced", {"-d", "Box 7"}, "earlier output"},
                          {"new", {"-d", "Box 7"}, nullptr},
                          {"strict", {"--strict", "-d", "Box 7", "out.inp"}, "earlier output"},
                          {"standard output", {"-d", "Box 7", "-"}, nullptr}};
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / "REINF.PRN", c.what == std::string("strict") ? kTable : table);
        const bool toFile = c.arguments.back() != "-";
        const fs::path target = dir / (c.arguments.back() == "out.inp" ? "out.inp" : "reinf.inp");
        ASSERT_EQ(Convert(dir.path(), c.arguments).exitCode, 0) << c.what;
        const std::string complete = toFile ? ReadFile(target) : "";
        const std::string listing = ListFolder(dir.path());
        bool reached = true;
        for (int n = 1; reached; ++n) {
            if (toFile) {
                fs::remove(target);
                if (c.earlier) WriteFile(target, c.earlier);
            }
            const fs::path seen = dir.path().parent_path() / (dir.path().filename().string() + ".seen");
            ProcessOptions options;
            options.environment = {std::string("LD_PRELOAD=") + QUILDOR_REFUSE_ALLOCATIONS,
                                   "REFUSE_ALLOCATION_NUMBER=" + std::to_string(n),
                                   "REFUSE_ALLOCATION_SEEN=" + seen.string()};
            const ProcessResult r = Convert(dir.path(), c.arguments, options);
            reached = fs::remove(seen);
            const std::string at = std::string(c.what) + ", allocation " + std::to_string(n);
            ASSERT_EQ(r.signal, 0) << at << "\n" << r.err;
            ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << at << "\n" << r.err;
            if (r.exitCode == 0) {
                EXPECT_EQ(r.err.rfind(kComplete, 0), 0u) << at << "\n" << r.err;
                if (toFile) {
                    EXPECT_EQ(ReadFile(target), complete) << at;
                }
            } else {
                EXPECT_EQ(r.err, "Out of memory.\n") << at;
                if (toFile && c.earlier) {
                    EXPECT_EQ(ReadFile(target), c.earlier) << at;
                }
                if (toFile && !c.earlier) {
                    EXPECT_FALSE(fs::exists(target)) << at;
                }
            }
            if (toFile) {
                EXPECT_EQ(ListFolder(dir.path()), (c.earlier || r.exitCode == 0) ? listing : "REINF.PRN") << at;
            } else {
                EXPECT_EQ(ListFolder(dir.path()), "REINF.PRN") << at;
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}
#endif

// Killed at any moment, the run leaves the old target or the complete new
// one, and no other file.
TEST(Converter, AKillAtAnyMomentLeavesTheOldFileOrTheNewOneAndNothingElse) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", RepeatedTable(150'000));
    ASSERT_EQ(Convert(dir.path(), {"-d", "Box 7"}).exitCode, 0);
    const std::string complete = ReadFile(dir / "reinf.inp");
    std::mt19937 random(20261218);
    int replaced = 0;
#if defined(_WIN32)
    const int signals[] = {quildor::testing::kKill};
#else
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};
#endif
    for (int signal : signals) {
        for (int round = 0; round < 6; ++round) {
            WriteFile(dir / "reinf.inp", "earlier output");
            Process run(QUILDOR_CONVERT, {"-d", "Box 7"}, InFolder(dir.path()));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 120'000));
            run.Signal(signal);
            const ProcessResult r = run.Wait();
            const std::string now = ReadFile(dir / "reinf.inp");
            EXPECT_TRUE(now == "earlier output" || now == complete) << signal << " " << now.size();
            replaced += now == complete;
            // What nothing can catch may come between the new file's hidden
            // name and the replace: that file is left, for the next run.
            const std::string listing = ListFolder(dir.path());
            const bool uncatchable = signal == quildor::testing::kKill;
            const bool leftOne = listing.rfind(".quildor-", 0) == 0 && listing.ends_with(" reinf.inp reinf.prn") &&
                                 std::count(listing.begin(), listing.end(), ' ') == 2;
            EXPECT_TRUE(listing == "reinf.inp reinf.prn" || (uncatchable && leftOne)) << signal << " " << listing;
#if defined(_WIN32)
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode;
#else
            EXPECT_TRUE(r.exitCode == 0 || r.signal == signal) << signal;
#endif
        }
    }
    (void)replaced;
    // The next run removes what a killed one left.
    ASSERT_EQ(Convert(dir.path(), {"-d", "Box 7"}).exitCode, 0);
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
}

#if defined(__linux__)
// A failed close or sync, wherever it comes: a run that says it failed left
// the earlier file, one that says it converted left the new one, and no run
// leaves another file. A sync of the folder that fails after the new file
// took its place is said as a warning, with the system's reason.
TEST(Converter, ACloseOrSyncThatFailsIsReportedAsWhatHappened) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "needs strace";
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    ASSERT_EQ(Convert(dir.path(), {"-d", "Box 7"}).exitCode, 0);
    TempDir logs;
    const std::string log = (logs / "calls.log").string();
    int warned = 0;
    for (const char* call : {"close", "fsync"}) {
        for (int when = 1; when <= (std::string(call) == "close" ? 30 : 3); ++when) {
            WriteFile(dir / "reinf.inp", "earlier output");
            const std::string inject = std::string("inject=") + call + ":error=EIO:when=" + std::to_string(when);
            std::vector<std::string> line = {"-f", "-o", log, "-e", inject, "-E", "ASAN_OPTIONS=detect_leaks=0"};
            for (std::string& word : CommandFor(QUILDOR_CONVERT)) line.push_back(std::move(word));
            line.insert(line.end(), {"-d", "Box 7"});
            const ProcessResult r = RunProcess("/usr/bin/strace", line, InFolder(dir.path()));
            const std::string now = ReadFile(dir / "reinf.inp");
            const std::string where = std::string(call) + " " + std::to_string(when) + ": " + r.err;
            EXPECT_EQ(now, r.exitCode == 0 ? kOutput : "earlier output") << where;
            EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn") << where;
            if (std::string(call) == "fsync" && when == 1) {
                // The content could not be put on disk: the earlier file stays.
                EXPECT_EQ(r.exitCode, 1) << where;
                EXPECT_EQ(r.err, "Disk full while accessing " + dir.str() +
                                     "/reinf.inp.\nquildor-convert: " + dir.str() + "/reinf.inp: Input/output error\n")
                    << where;
            }
            if (r.err.find("warning") != std::string::npos) {
                ++warned;
                EXPECT_EQ(r.exitCode, 0) << where;
                EXPECT_EQ(r.err, kComplete + "quildor-convert: warning: " + dir.str() +
                                     "/reinf.inp: the file is in place, but the system did not confirm that "
                                     "it is on disk: Input/output error\n")
                    << where;
            }
        }
    }
    EXPECT_EQ(warned, 1);  // the folder's sync, the second one
}

// The table is never a target, also where its folder is reached through a
// second mount, whose files have another volume but their own file numbers.
TEST(Converter, TheTableThroughASecondMountIsNoTarget) {
    TempDir dir;
    for (const char* folder : {"real", "upper", "work", "view"}) fs::create_directory(dir / folder);
    WriteFile(dir / "real" / "REINF.PRN", kTable);
    const std::string options = "lowerdir=" + (dir / "real").string() + ",upperdir=" + (dir / "upper").string() +
                                ",workdir=" + (dir / "work").string();
    if (RunProcess("/bin/mount", {"-t", "overlay", "overlay", "-o", options, (dir / "view").string()}).exitCode != 0) {
        GTEST_SKIP() << "cannot mount a second view of a folder here";
    }
    const ProcessResult r = Convert(dir.path(), {"-C", "view", "real/REINF.PRN"});
    RunProcess("/bin/umount", {(dir / "view").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.substr(0, CannotOpen("real/REINF.PRN").size()), CannotOpen("real/REINF.PRN"));
    EXPECT_EQ(ReadFile(dir / "real" / "REINF.PRN"), kTable);
}

// A replaced file keeps its access list and the users' extended attributes.
TEST(Converter, AReplacedFileKeepsItsAccessListAndAttributes) {
    for (const char* tool : {"/usr/bin/setfacl", "/usr/bin/getfacl", "/usr/bin/setfattr", "/usr/bin/getfattr"}) {
        if (!fs::exists(tool)) GTEST_SKIP() << "needs " << tool;
    }
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    WriteFile(dir / "reinf.inp", "earlier output");
    const std::string target = (dir / "reinf.inp").string();
    ASSERT_EQ(RunProcess("/usr/bin/setfacl", {"-m", "u:nobody:rw,g::r,m::rw", target}).exitCode, 0);
    if (RunProcess("/usr/bin/setfattr", {"-n", "user.project", "-v", "culvert 7", target}).exitCode != 0) {
        GTEST_SKIP() << "no extended attributes on this file system";
    }
    const auto looks = [&] {
        return RunProcess("/usr/bin/getfacl", {"-c", target}).out +
               RunProcess("/usr/bin/getfattr", {"-d", "--absolute-names", target}).out;
    };
    const std::string before = looks();
    const ProcessResult r = Convert(dir.path(), {"-d", "Box 7"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
    EXPECT_EQ(looks(), before);
    EXPECT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
    EXPECT_NE(before.find("user.project=\"culvert 7\""), std::string::npos) << before;
}

// Nothing but a regular file is a target: a pipe nobody reads or a device
// is refused at once, and the run does not wait on it. Both are made here,
// in the test's own folder: a fault that replaced them must not replace the
// machine's.
TEST(Converter, OnlyARegularFileIsATarget) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    ASSERT_EQ(::mkfifo((dir / "pipe.inp").c_str(), 0644), 0);
    std::vector<std::string> targets = {"pipe.inp"};
    std::string listing = "pipe.inp reinf.prn";
    // A device node like the null device, where this user may make one.
    if (::mknod((dir / "device.inp").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        targets.push_back("device.inp");
        listing = "device.inp " + listing;
    }
    for (const std::string& target : targets) {
        const ProcessResult r = Convert(dir.path(), {target});
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_EQ(r.err.substr(0, CannotOpen(target).size()), CannotOpen(target)) << r.err;
    }
    EXPECT_EQ(ListFolder(dir.path()), listing);
    struct stat info {};
    for (const char* special : {"pipe.inp", "device.inp"}) {
        if (::lstat((dir / special).c_str(), &info) == 0) {
            EXPECT_FALSE(S_ISREG(info.st_mode)) << special;
        }
    }
}

// --strict with standard output keeps its bytes in a scratch file; when that
// cannot be made, the message names its folder, not standard output.
TEST(Converter, StrictSaysWhereItsScratchFileCouldNotBeMade) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    ProcessOptions options;
    options.environment = {"TMPDIR=" + (dir / "missing").string()};
    const ProcessResult r = Convert(dir.path(), {"--strict", "-"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    const std::string folder = (dir / "missing").string();
    EXPECT_EQ(r.err, "Disk full while accessing " + folder + ".\nquildor-convert: " + folder +
                         ": No such file or directory\n");
}

// The folder's new entry is put on disk after the new file has its name.
TEST(Converter, TheFolderIsSyncedAfterTheNewFileTakesItsPlace) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "needs strace";
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (const char* earlier : {"", "earlier output"}) {
        if (*earlier) WriteFile(dir / "reinf.inp", earlier);
        const std::string log = (dir / "calls.log").string();
        // (The leak checker cannot work under a tracer.)
        std::vector<std::string> line = {
            "-f", "-y", "-o", log, "-e", "trace=fsync,linkat,renameat,renameat2", "-E", "ASAN_OPTIONS=detect_leaks=0"};
        for (std::string& word : CommandFor(QUILDOR_CONVERT)) line.push_back(std::move(word));
        const ProcessResult r = RunProcess("/usr/bin/strace", line, InFolder(dir.path()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string calls = ReadFile(log);
        fs::remove(log);
        const std::size_t named = calls.find("\"reinf.inp\"");
        ASSERT_NE(named, std::string::npos) << calls;
        EXPECT_NE(calls.find("fsync(", named), std::string::npos) << calls;
        EXPECT_NE(calls.find("<" + dir.str() + ">)", named), std::string::npos) << calls;
    }
}
#endif

// Folders and names in any script, the description in the code page the
// rebar program reads.
TEST(Converter, NamesInAnyScriptAndTheDescriptionsCodePage) {
    TempDir dir;
    const std::string folder =
        "Br\xC3\xBC"
        "cke \xD0\x9C\xD0\xBE\xD1\x81\xD1\x82";  // Brücke Мост
    const std::string target =
        "\xC3\x9C"
        "berbau.inp";  // Überbau.inp
    fs::create_directory(dir / folder);
    WriteFile(dir / folder / "REINF.PRN", kTable);
    ProcessResult r = Convert(dir / folder, {"-d",
                                             "Br\xC3\xBC"
                                             "cke 7",
                                             target});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ListFolder(dir / folder), "REINF.PRN " + target);
#if defined(_WIN32)
    const std::string description =
        "Br\xFC"
        "cke 7";  // code page 1252
#else
    const std::string description =
        "Br\xC3\xBC"
        "cke 7";
#endif
    EXPECT_EQ(ReadFile(dir / folder / quildor::testing::PathFromUtf8(target)).substr(0, 9 + description.size() + 2),
              "*        " + description + "\r\n");

    // The table elsewhere, named from outside.
    r = Convert(dir.path(), {"-C", folder, "-d", "Box 7", Joined(folder, "out.inp")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / folder / "out.inp"), kOutput);

    const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82";  // Мост
    r = Convert(dir / folder, {"-d", cyrillic, "cyrillic.inp"});
#if defined(_WIN32)
    // The code page cannot hold it: said, never written as "?".
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("quildor-convert: the description holds \"\xD0\x9C\" (U+041C), which the "
                         "system's code page cannot hold"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / folder / "cyrillic.inp"));
#else
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / folder / "cyrillic.inp").substr(0, 17), "*        " + cyrillic);
#endif

    // The limit counts the bytes the file holds: one a letter in the code
    // page, two in UTF-8.
    std::string umlauts;
    for (int i = 0; i < 78; ++i) umlauts += "\xC3\xBC";
    r = Convert(dir / folder, {"-d", umlauts, "limit.inp"});
#if defined(_WIN32)
    EXPECT_EQ(r.exitCode, 0) << r.err;
#else
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("the description has 156 bytes; it may have at most 78"), std::string::npos);
#endif
}

// The target name's limit counts as the window counts it: UTF-16 units on
// Windows, bytes elsewhere.
TEST(Converter, TheTargetNamesLimitCountsAsTheWindowCounts) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    std::string letters;
    for (int i = 0; i < 130; ++i) letters += "\xD0\x96";  // Ж, two bytes in UTF-8
    const std::string name = letters + ".inp";            // 134 letters, 264 bytes
    const ProcessResult r = Convert(dir.path(), {"-d", "Box 7", name});
#if defined(_WIN32)
    // Taken, as the window takes it. (Under Wine the name goes to a Linux
    // file system as 264 bytes, past its limit, so the file itself may not
    // be made there; on Windows it is.)
    EXPECT_NE(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.find("the target name has"), std::string::npos) << r.err;
#else
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("the target name has 264 bytes; it may have at most 255"), std::string::npos) << r.err;
#endif
}

#if defined(_WIN32)
// Another program that holds the table open keeps it from the run; one that
// holds the target open makes the open fail before anything is read.
TEST(Converter, FilesHeldByAnotherProgram) {
    TempDir dir;
    WriteFile(dir / "REINF.PRN", kTable);
    WriteFile(dir / "reinf.inp", "earlier output");
    for (const char* held : {"REINF.PRN", "reinf.inp"}) {
        Process holder(QUILDOR_HOLD_FILE, {Joined(dir.str(), held)});
        ASSERT_TRUE(quildor::testing::WaitForOutput(holder, "held"));
        const ProcessResult r = Convert(dir.path(), {});
        EXPECT_EQ(r.exitCode, 1);
        if (std::string(held) == "REINF.PRN") {
            ExpectTextAndReason(r, kTableNotFound, Joined(dir.str(), "reinf.prn"));
        } else {
            ExpectTextAndReason(r, CannotOpen("reinf.inp"), Joined(dir.str(), "reinf.inp"));
        }
        holder.Signal(quildor::testing::kKill);
        holder.Wait();
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
        EXPECT_EQ(ListFolder(dir.path()), "REINF.PRN reinf.inp");
    }
}

// A new target shows as any file made there would: not hidden, so that a
// listing (Explorer's, dir's, the rebar program's file dialog) shows it.
TEST(Converter, ANewTargetIsNotHidden) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    const ProcessResult r = Convert(dir.path(), {"-d", "Box 7", "new.inp"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const DWORD attributes = ::GetFileAttributesW((dir / "new.inp").wstring().c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY), 0u) << attributes;
    wchar_t system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    const ProcessResult listing = RunProcess(fs::path(system) / "cmd.exe", {"/c", "dir", "/b"}, InFolder(dir.path()));
    EXPECT_EQ(listing.out, "new.inp\r\nreinf.prn\r\n");
}

// Names Windows takes for devices, and a file's streams, are no targets:
// refused before anything is read, and nothing is made.
TEST(Converter, DeviceNamesAndStreamsAreNoTargets) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (const char* target : {"NUL", "nul.inp", "COM1", "con.txt", "LPT9.inp", "aux", "prn.inp", "reinf.inp:extra"}) {
        const ProcessResult r = Convert(dir.path(), {target});
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_EQ(r.err.substr(0, CannotOpen(target).size()), CannotOpen(target)) << r.err;
        EXPECT_EQ(ListFolder(dir.path()), "reinf.prn") << target;
    }
}

// Backslashes and slashes, drive letters, and paths past 260 characters.
TEST(Converter, WindowsPathsOfEveryForm) {
    TempDir dir;
    fs::create_directory(dir / "tables");
    WriteFile(dir / "tables" / "reinf.prn", kTable);
    fs::create_directory(dir / "out");
    const std::string absolute = dir.str();  // C:\...
    ASSERT_EQ(absolute.substr(1, 2), ":\\");
    ProcessResult r = Convert(dir.path(), {"-C", absolute + "\\tables", "-d", "Box 7", "out\\a.inp"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out" / "a.inp"), kOutput);
    r = Convert(dir.path(), {"-C", "tables", "-d", "Box 7", absolute + "/out/b.inp"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out" / "b.inp"), kOutput);

    // A folder deeper than 260 characters.
    std::string deep = absolute;
    while (deep.size() < 270) {
        deep += "\\" + std::string(60, 'd');
        fs::create_directory(fs::path(L"\\\\?\\" + quildor::testing::PathFromUtf8(deep).wstring()));
    }
    const fs::path deepPath(L"\\\\?\\" + quildor::testing::PathFromUtf8(deep).wstring());
    WriteFile(deepPath / "REINF.PRN", kTable);
    // The table read from there, the target named relative to a folder
    // outside it (a target name holds at most 255 bytes).
    const std::string relative = deep.substr(absolute.size() + 1);
    r = Convert(dir.path(), {"-C", deep, "-d", "Box 7", relative + "\\deep.inp"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(deepPath / "deep.inp"), kOutput);
    r = Convert(dir.path(), {"-C", deep, relative + "\\REINF.prn"});
    ExpectTextAndReason(r, CannotOpen(relative + "\\REINF.prn"), deep + "\\REINF.prn");
}
#endif

struct UsageCase {
    std::vector<std::string> arguments;
    const char* says;
};

// A setting of the engine's for tests and bug reports that names nothing it
// has is refused before anything is read, never taken silently for another.
TEST(Converter, AWrongEngineSettingIsRefused) {
    struct Case {
        std::vector<std::string> environment;
        std::string said;
    };
    const Case cases[] = {
        {{"QUILDOR_SIMD=bogus"}, "quildor-convert: QUILDOR_SIMD=bogus: not a level (none, sse2, avx2 or avx512)\n"},
        {{"QUILDOR_PARSE_HELPERS=-1"},
         "quildor-convert: QUILDOR_PARSE_HELPERS=-1: not a count of parse helpers from 0 to 3\n"},
        {{"QUILDOR_PARSE_HELPERS=4", "QUILDOR_SIMD=SSE2"},
         "quildor-convert: QUILDOR_SIMD=SSE2: not a level (none, sse2, avx2 or avx512)\n"
         "quildor-convert: QUILDOR_PARSE_HELPERS=4: not a count of parse helpers from 0 to 3\n"},
    };
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (const Case& c : cases) {
        ProcessOptions options;
        options.environment = c.environment;
        const ProcessResult r = Convert(dir.path(), {"-d", "Box 7"}, options);
        EXPECT_EQ(r.exitCode, 2) << c.said;
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
    }
    for (const char* right : {"QUILDOR_SIMD=none", "QUILDOR_SIMD=sse2", "QUILDOR_PARSE_HELPERS=0"}) {
        ProcessOptions options;
        options.environment = {right};
        EXPECT_EQ(Convert(dir.path(), {"-d", "Box 7"}, options).exitCode, 0) << right;
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput) << right;
    }
}

TEST(Converter, UsageErrorsExitWithTwoAndWriteNothing) {
    const UsageCase cases[] = {
        {{"-d", std::string(79, 'x')}, "the description has 79 bytes; it may have at most 78"},
        {{"-d", "two\nlines"}, "the description must be one line"},
        {{"-d", "two\rlines\t"}, "the description must be one line"},
        // What the window's box cannot take: control characters (C0, DEL,
        // C1) and bytes outside UTF-8.
        {{"-d", "Box\t7"}, "the description holds the control character U+0009"},
        {{"-d", "Box \x1B[1m7"}, "the description holds the control character U+001B"},
        {{"-d", "Box 7\x7F"}, "the description holds the control character U+007F"},
        {{"-d",
          "Box \xC2\x85"
          "7"},
         "the description holds the control character U+0085"},
        {{"-d", "Box \xC2\x9F"}, "the description holds the control character U+009F"},
#if !defined(_WIN32)
        // (A Windows command line is UTF-16 and cannot carry them.)
        {{"-d",
          "Box \xFF"
          "7"},
         "the description holds a byte 0xFF that is not UTF-8"},
        {{"-d", "Box \xC3"}, "the description holds a byte 0xC3 that is not UTF-8"},
        {{"-d", "Box \xC0\xAF"}, "the description holds a byte 0xC0 that is not UTF-8"},
        {{"-d", "Box \xED\xA0\x80"}, "the description holds a byte 0xED that is not UTF-8"},
        {{"-d", "Box \x85"}, "the description holds a byte 0x85 that is not UTF-8"},
#endif
#if defined(_WIN32)
        {{std::string(256, 'n')}, "the target name has 256 characters; it may have at most 255"},
#else
        {{std::string(256, 'n')}, "the target name has 256 bytes; it may have at most 255"},
#endif
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"a.inp", "b.inp"}, "only one TARGET may be given"},
        {{"-C"}, "option -C needs a value"},
    };
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (const UsageCase& c : cases) {
        const ProcessResult r = Convert(dir.path(), c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_NE(r.err.find(std::string("quildor-convert: ") + c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: quildor-convert"), std::string::npos);
    }
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");

    // The limits themselves are allowed.
    EXPECT_EQ(Convert(dir.path(), {"-d", std::string(78, 'x')}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "reinf.inp").substr(0, 89), "*        " + std::string(78, 'x') + "\r\n");
    // So are the characters beside the refused ones: "~" before DEL, U+00A0
    // after C1.
    EXPECT_EQ(Convert(dir.path(), {"-d", "~\xC2\xA0"}).exitCode, 0);
}

TEST(Converter, HelpAndVersion) {
    TempDir dir;
    ProcessResult r = Convert(dir.path(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: quildor-convert", 0), 0u);
    r = Convert(dir.path(), {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "quildor-convert 2.2\n");
}

#if !defined(_WIN32)
// The answers are the program's output like a converted file: when they
// cannot be written, the run fails and says why.
TEST(Converter, HelpAndVersionThatCannotBeWrittenFailAndSayWhy) {
    for (const char* option : {"--help", "--version"}) {
        std::vector<std::string> line = {"-c", "exec \"$@\" >/dev/full", "sh"};
        for (std::string& word : CommandFor(QUILDOR_CONVERT)) line.push_back(std::move(word));
        line.push_back(option);
        const ProcessResult r = RunProcess("/bin/sh", line);
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_EQ(r.err, "quildor-convert: standard output: No space left on device\n") << option;
    }
}
#endif

// When the reader of standard output has gone, the run ends as a filter
// ends then: without a word, by SIGPIPE where there is one.
TEST(Converter, AClosedPipeOnStandardOutputEndsTheRunWithoutAWord) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    // (--strict writes its bytes only once the whole table is read.)
    const std::vector<std::string> cases[] = {{"-"}, {"--strict", "-"}, {"--help"}, {"--version"}};
    for (const std::vector<std::string>& arguments : cases) {
        std::vector<std::string> line = CommandFor(QUILDOR_CONVERT);
        line.insert(line.end(), arguments.begin(), arguments.end());
        const ProcessResult r = RunProcess(QUILDOR_CLOSED_PIPE, line, InFolder(dir.path()));
#if defined(_WIN32)
        EXPECT_EQ(r.exitCode, 1) << arguments[0];
#else
        EXPECT_EQ(r.signal, SIGPIPE) << arguments[0];
#endif
        EXPECT_EQ(r.err, "") << arguments[0];
    }
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

#if defined(_WIN32)
// Explorer's Properties and the installers read the program's version block:
// the project's version, the program's name and what it does.
TEST(Converter, VersionBlockNamesTheProgramAndTheProjectsVersion) {
    const std::wstring program = std::filesystem::path(QUILDOR_CONVERT).wstring();
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), nullptr);
    ASSERT_NE(size, 0u) << "quildor-convert.exe has no version block";
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const unsigned major = QUILDOR_VERSION_MAJOR, minor = QUILDOR_VERSION_MINOR;
    EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    const std::wstring version(QUILDOR_VERSION_TEXT, QUILDOR_VERSION_TEXT + sizeof QUILDOR_VERSION_TEXT - 1);
    const struct {
        const wchar_t* key;
        std::wstring value;
    } strings[] = {{L"FileVersion", version},
                   {L"ProductVersion", version},
                   {L"ProductName", L"Quildor"},
                   {L"InternalName", L"quildor-convert"},
                   {L"OriginalFilename", L"quildor-convert.exe"},
                   {L"FileDescription", L"Quildor converter: REINF.PRN to the rebar input file"}};
    for (const auto& entry : strings) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + entry.key;
        wchar_t* value = nullptr;
        ASSERT_TRUE(::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << "no " << std::filesystem::path(entry.key).string();
        EXPECT_EQ(std::wstring(value), entry.value);
    }
}
#endif

}  // namespace
