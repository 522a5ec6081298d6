// The new file that replaces the target: what is in the folder while a
// run writes, after it is ended by a signal, and who may read the result.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "files/file_layer.h"
#include "files/replace_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/test_seam.h"
#include "process_runner.h"
#include "quildor/conversion_run.h"
#include "quildor/file_failure.h"
#include "test_files.h"

#if defined(_WIN32)
#include <fstream>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quildor {
namespace {

namespace fs = std::filesystem;
using testing::ListFolder;
using testing::InFolder;
using testing::Process;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kLine = "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\n";

// A table whose line 40 holds a stray letter, where the probe holds.
std::string Table(int lines) {
    std::string table;
    for (int i = 1; i <= lines; ++i) table += i == 40 ? "1 101 x\n" : kLine;
    return table;
}

#if !defined(_WIN32)
// Whether the signal waits for the process or one of its threads, as /proc
// tells.
bool SignalsPending(long pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    unsigned long long pending = 0;
    while (std::getline(status, line)) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            pending |= std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return (pending & (1ull << (signal - 1))) != 0;
}
#endif

// Waits until the probe holds at its table line.
void WaitUntilPaused(Process& probe) { ASSERT_TRUE(testing::WaitForOutput(probe, "paused")); }

class Quiet : public ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string&, MessageIcon) override {}
    void CloseMainWindow() override {}
};

TEST(NewFile, HasNoNameWhileTheRunWritesAndNoneIsLeftAfterAKill) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(50));
    WriteFile(dir / "reinf.inp", "earlier output");
    Process probe(CONVERSION_PROBE, {"--pause-at", "40"}, InFolder(dir.path()));
    WaitUntilPaused(probe);
#if defined(_WIN32)
    // A hidden file, deleted with its handle when the process ends.
    EXPECT_EQ(ListFolder(dir.path()).rfind(".quildor-", 0), 0u) << ListFolder(dir.path());
#else
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
#endif
    probe.Signal(testing::kKill);
    probe.Wait();
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
}

// The steps of a commit at which the test ends the run, in order.
#if defined(_WIN32)
const std::vector<std::string> kCommitSteps = {"written", "kept", "finished", "replacing", "replaced"};
#else
const std::vector<std::string> kCommitSteps = {"written", "finished", "replacing", "replaced"};
#endif

// Ended at each step of putting the new file in place, a run leaves the
// earlier file or the complete new one under the target's name, never
// neither. The next run in that folder leaves no file of the ended one: it
// removes it, or, where the ended run had its file complete and the target
// has none, gives it the target's name.
TEST(NewFile, EndedAtEachStepOfTheCommitTheTargetHoldsTheOldFileOrTheNewOne) {
    TempDir reference;
    WriteFile(reference / "reinf.prn", Table(3));
    ASSERT_EQ(testing::RunProcess(CONVERSION_PROBE, {}, InFolder(reference.path())).exitCode, 0);
    const std::string complete = ReadFile(reference / "reinf.inp");
    std::vector<std::vector<std::string>> modes = {{}};
#if !defined(_WIN32)
    modes.push_back({"--named"});
#endif
    for (const std::vector<std::string>& mode : modes) {
        for (const bool earlier : {true, false}) {
            for (std::size_t step = 0; step < kCommitSteps.size(); ++step) {
                const std::string at = kCommitSteps[step] + (earlier ? ", replacing" : ", new") +
                                       (mode.empty() ? "" : " " + mode[0]);
                TempDir dir;
                WriteFile(dir / "reinf.prn", Table(3));
                if (earlier) WriteFile(dir / "reinf.inp", "earlier output");
                std::vector<std::string> arguments = mode;
                arguments.insert(arguments.end(), {"--pause-in-commit", kCommitSteps[step]});
                Process probe(CONVERSION_PROBE, arguments, InFolder(dir.path()));
                ASSERT_TRUE(testing::WaitForOutput(probe, "paused at " + kCommitSteps[step])) << at;
                probe.Signal(testing::kKill);
                probe.Wait();
                const bool there = fs::exists(dir / "reinf.inp");
                const std::string now = there ? ReadFile(dir / "reinf.inp") : "";
                if (earlier) {
                    EXPECT_TRUE(now == "earlier output" || now == complete) << at << ": " << now;
                } else {
                    EXPECT_TRUE(!there || now == complete) << at << ": " << now;
                }
                const bool finished = kCommitSteps[step] != "written" && kCommitSteps[step] != "kept";
                const bool replaced = kCommitSteps[step] == "replaced";
                EXPECT_EQ(now == complete, replaced) << at;

                // The next run, into another file.
                ASSERT_EQ(testing::RunProcess(CONVERSION_PROBE, {"other.inp"}, InFolder(dir.path())).exitCode, 0)
                    << at;
                const bool targetNow = earlier || finished;
                EXPECT_EQ(ListFolder(dir.path()), targetNow ? "other.inp reinf.inp reinf.prn" : "other.inp reinf.prn")
                    << at;
                if (targetNow) {
                    EXPECT_EQ(ReadFile(dir / "reinf.inp"), earlier && !replaced ? "earlier output" : complete) << at;
                }
            }
        }
    }
}

#if !defined(_WIN32)
// A signal that lands while the new file takes the target's name waits
// until it has it, whichever thread it lands on: the run then ends by the
// signal, with the new file in place and no other left.
TEST(NewFile, ASignalDuringTheReplaceWaitsForItOnAnyThread) {
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "needs /proc";
    TempDir reference;
    WriteFile(reference / "reinf.prn", Table(3));
    ASSERT_EQ(testing::RunProcess(CONVERSION_PROBE, {}, InFolder(reference.path())).exitCode, 0);
    const std::string complete = ReadFile(reference / "reinf.inp");
    for (const char* mode : {"--thread", "--named"}) {
        TempDir dir;
        WriteFile(dir / "reinf.prn", Table(3));
        WriteFile(dir / "reinf.inp", "earlier output");
        Process probe(CONVERSION_PROBE, {mode, "--thread", "--pause-in-commit", "replacing"}, InFolder(dir.path()));
        ASSERT_TRUE(testing::WaitForOutput(probe, "paused at replacing"));
        ::kill(static_cast<pid_t>(probe.Id()), SIGTERM);
        // Taken by the thread that has it unblocked, and held there.
        while (SignalsPending(probe.Id(), SIGTERM)) std::this_thread::yield();
        WriteFile(dir / "continue", "");
        const testing::ProcessResult r = probe.Wait();
        EXPECT_EQ(r.signal, SIGTERM) << mode;
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), complete) << mode;
        EXPECT_EQ(ListFolder(dir.path()), "continue reinf.inp reinf.prn") << mode;
    }
}
#endif

#if !defined(_WIN32)
// Where the file system has no unnamed files, the hidden name the new
// content has meanwhile goes with the process on the signals that end it;
// a signal the caller ignores (as under nohup) stays ignored.
TEST(NewFile, AHiddenNameGoesWhenASignalEndsTheRun) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU}) {
        TempDir dir;
        WriteFile(dir / "reinf.prn", Table(50));
        WriteFile(dir / "reinf.inp", "earlier output");
        Process probe(CONVERSION_PROBE, {"--named", "--pause-at", "40"}, InFolder(dir.path()));
        WaitUntilPaused(probe);
        EXPECT_EQ(ListFolder(dir.path()).rfind(".quildor-", 0), 0u) << ListFolder(dir.path());
        probe.Signal(signal);
        const testing::ProcessResult r = probe.Wait();
        EXPECT_EQ(r.signal, signal);
        EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn") << signal;
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
    }
}


TEST(NewFile, ASignalTheCallerIgnoresStaysIgnored) {
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "needs /proc";
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(50));
    WriteFile(dir / "reinf.inp", "earlier output");
    testing::ProcessOptions options = InFolder(dir.path());
    options.ignoredSignals = {SIGHUP, SIGINT};
    Process probe(CONVERSION_PROBE, {"--named", "--pause-at", "40"}, options);
    WaitUntilPaused(probe);
    const std::string hidden = ListFolder(dir.path());
    probe.Signal(SIGHUP);
    probe.Signal(SIGINT);
    while (SignalsPending(probe.Id(), SIGHUP) || SignalsPending(probe.Id(), SIGINT)) std::this_thread::yield();
    // Both came and went: the run goes on, its file still there.
    EXPECT_EQ(ListFolder(dir.path()), hidden);
    EXPECT_EQ(hidden.rfind(".quildor-", 0), 0u) << hidden;
    probe.Signal(SIGTERM);
    const testing::ProcessResult r = probe.Wait();
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
}

// The hidden files of this program in a folder.
std::set<std::string> HiddenFiles(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (files::policy::IsTemporaryName(name)) names.insert(name);
    }
    return names;
}

// What no handler can stop (SIGKILL) leaves the hidden file; the next run
// in that folder removes it, and only files of this program that no live
// run holds.
TEST(NewFile, TheNextRunRemovesWhatAKilledRunLeft) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(50));
    WriteFile(dir / "reinf.inp", "earlier output");
    WriteFile(dir / ".quildor-notmine", "a user's file");
    Process killed(CONVERSION_PROBE, {"--named", "--pause-at", "40"}, InFolder(dir.path()));
    WaitUntilPaused(killed);
    killed.Signal(testing::kKill);
    killed.Wait();
    const std::set<std::string> stale = HiddenFiles(dir.path());
    ASSERT_EQ(stale.size(), 1u);

    Process live(CONVERSION_PROBE, {"--named", "--pause-at", "40"}, InFolder(dir.path()));
    WaitUntilPaused(live);
    const std::set<std::string> held = HiddenFiles(dir.path());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(*held.begin(), *stale.begin());

    // A run beside the live one leaves the live one's file alone.
    EXPECT_EQ(testing::RunProcess(CONVERSION_PROBE, {"--named", "other.inp"}, InFolder(dir.path())).exitCode, 0);
    EXPECT_EQ(HiddenFiles(dir.path()), held);
    EXPECT_EQ(ReadFile(dir / ".quildor-notmine"), "a user's file");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
    live.Signal(testing::kKill);
    live.Wait();
}
#endif

#if defined(_WIN32)
// However the system's rename fails, the earlier file stays under the
// target's name and no hidden file is left; a replace that could not be
// made is said as such, never as a full disk.
TEST(NewFile, AFailedReplaceLeavesTheOldFile) {
    for (const unsigned long code : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_NOT_SAME_DEVICE}) {
        testing::CurrentDirectoryGuard cwd;
        TempDir dir;
        WriteFile(dir / "reinf.prn", Table(3));
        WriteFile(dir / "reinf.inp", "earlier output");
        fs::current_path(dir.path());
        const std::string workDir = dir.str(), description = "x", target = "reinf.inp";
        Quiet shell;
        files::testing::FailNextReplace(code);
        try {
            RunConversion({workDir, description, target}, shell);
            ADD_FAILURE() << "no failure for " << code;
        } catch (const FileFailure& failure) {
            EXPECT_EQ(failure.cause(), FileFailure::Cause::Unknown) << code;
            EXPECT_EQ(failure.Message(), "An unknown error occurred while accessing " + dir.str() + "\\reinf.inp.");
        }
        files::testing::FailNextReplace(0);
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output") << code;
        EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn") << code;
    }
}

// Whether the file system holds the attribute and a creation time set on a
// file: Wine keeps neither of them on the disks of Linux.
bool KeepsAttribute(const fs::path& folder, DWORD attribute) {
    const fs::path probe = folder / "attribute probe";
    WriteFile(probe, "");
    ::SetFileAttributesW(probe.wstring().c_str(), attribute);
    const bool kept = (::GetFileAttributesW(probe.wstring().c_str()) & attribute) != 0;
    ::SetFileAttributesW(probe.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove(probe);
    return kept;
}

bool KeepsCreationTime(const fs::path& folder) {
    const fs::path probe = folder / "time probe";
    WriteFile(probe, "");
    bool kept = false;
    {
        const HANDLE file = ::CreateFileW(probe.wstring().c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME old{123456789, 30000000};
        FILETIME now{};
        kept = ::SetFileTime(file, &old, nullptr, nullptr) && ::GetFileTime(file, &now, nullptr, nullptr) &&
               now.dwLowDateTime == old.dwLowDateTime && now.dwHighDateTime == old.dwHighDateTime;
        ::CloseHandle(file);
    }
    fs::remove(probe);
    return kept;
}

// The replacement shows what the replaced file showed: its attributes and
// creation time; a new file shows as any file made there, never hidden.
TEST(NewFile, TheReplacementKeepsTheAttributesAndCreationTime) {
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(3));
    WriteFile(dir / "reinf.inp", "earlier output");
    const std::wstring target = (dir / "reinf.inp").wstring();
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &before));
    fs::current_path(dir.path());
    const std::string workDir = dir.str(), description = "x", name = "reinf.inp", fresh = "new.inp";
    Quiet shell;
    ASSERT_EQ(RunConversion({workDir, description, name}, shell), ConversionOutcome::Completed);
    ASSERT_EQ(RunConversion({workDir, description, fresh}, shell), ConversionOutcome::Completed);
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(after.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_ARCHIVE), DWORD(FILE_ATTRIBUTE_HIDDEN));
    if (KeepsCreationTime(dir.path())) {
        EXPECT_EQ(after.ftCreationTime.dwLowDateTime, before.ftCreationTime.dwLowDateTime);
        EXPECT_EQ(after.ftCreationTime.dwHighDateTime, before.ftCreationTime.dwHighDateTime);
    }
    EXPECT_NE(ReadFile(dir / "reinf.inp"), "earlier output");
    const DWORD made = ::GetFileAttributesW((dir / "new.inp").wstring().c_str());
    EXPECT_EQ(made & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u) << made;
}

// What ended runs left in a folder, as the next run there finds it: a file
// still marked as being written goes; a finished one takes its target's
// name when that is free and goes when the target has its earlier file; a
// finished one whose target nobody can tell (written by an earlier version)
// stays, and is said; a held one and anyone else's stay.
TEST(NewFile, TheNextRunSeesToWhatEndedRunsLeft) {
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(3));
    WriteFile(dir / "other.inp", "earlier output");
    // The mark of a file being written, where the file system keeps it.
    if (KeepsAttribute(dir.path(), FILE_ATTRIBUTE_TEMPORARY)) {
        WriteFile(dir / ".quildor-stale00001-x.inp", "being written");
        ASSERT_TRUE(::SetFileAttributesW((dir / ".quildor-stale00001-x.inp").wstring().c_str(),
                                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY));
    }
    WriteFile(dir / ".quildor-gone000001-lost.inp", "complete output");
    WriteFile(dir / ".quildor-olds000001-other.inp", "newer output");
    WriteFile(dir / ".quildor-done000001", "complete, whose?");
    WriteFile(dir / ".quildor-held000001", "held by a run");
    WriteFile(dir / ".quildor-notmine", "a user's file");
    Process holder(QUILDOR_HOLD_FILE, {(dir / ".quildor-held000001").string()});
    ASSERT_TRUE(testing::WaitForOutput(holder, "held"));
    fs::current_path(dir.path());
    const std::string workDir = dir.str(), description = "x", target = "reinf.inp";
    Quiet shell;
    RunDetails details;
    ConversionOptions options;
    options.details = &details;
    EXPECT_EQ(RunConversion({workDir, description, target}, shell, options), ConversionOutcome::Completed);
    holder.Signal(testing::kKill);
    holder.Wait();
    EXPECT_EQ(ListFolder(dir.path()), ".quildor-done000001 .quildor-held000001 .quildor-notmine lost.inp "
                                      "other.inp reinf.inp reinf.prn");
    EXPECT_EQ(ReadFile(dir / "lost.inp"), "complete output");
    EXPECT_EQ(ReadFile(dir / "other.inp"), "earlier output");
    ASSERT_EQ(details.leftAlone.size(), 1u);
    EXPECT_EQ(details.leftAlone[0], dir.str() + "\\.quildor-done000001");
}
#endif

#if defined(_WIN32)
// While a run reads the table, nobody else can open it.
TEST(NewFile, TheTableCannotBeOpenedWhileTheRunReadsIt) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(50));
    Process probe(CONVERSION_PROBE, {"--pause-at", "40"}, InFolder(dir.path()));
    WaitUntilPaused(probe);
    EXPECT_FALSE(std::ifstream(dir / "reinf.prn").is_open());
    probe.Signal(testing::kKill);
    probe.Wait();
    EXPECT_TRUE(std::ifstream(dir / "reinf.prn").is_open());
}
#endif

#if !defined(_WIN32)
// A hidden name instead of none: the same bytes, the same keeping of the
// old file's permissions, the same nothing after a failure.
TEST(NewFile, AHiddenNameMeanwhileGivesTheSameResult) {
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(3));
    fs::current_path(dir.path());
    const std::string workDir = dir.str(), description = "x", target = "reinf.inp";
    Quiet shell;
    ASSERT_EQ(RunConversion({workDir, description, target}, shell), ConversionOutcome::Completed);
    const std::string unnamed = ReadFile(dir / "reinf.inp");
    fs::permissions(dir / "reinf.inp", fs::perms(0604));

    files::testing::RefuseUnnamedFiles(true);
    const ConversionOutcome outcome = RunConversion({workDir, description, target}, shell);
    const std::string missingFolder = "gone/reinf.inp";
    const ConversionOutcome refused = RunConversion({workDir, description, missingFolder}, shell);
    files::testing::RefuseUnnamedFiles(false);

    EXPECT_EQ(outcome, ConversionOutcome::Completed);
    EXPECT_EQ(refused, ConversionOutcome::TargetNotOpened);
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), unnamed);
    EXPECT_EQ(fs::status(dir / "reinf.inp").permissions(), fs::perms(0604));
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
}

// The replacement keeps the old file's owner and group; where it cannot,
// the old file stays and the run says it cannot open the target.
TEST(NewFile, KeepsTheOwnerOrIsNotMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs files of other owners";
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    WriteFile(dir / "reinf.prn", Table(2));
    fs::permissions(dir / "reinf.prn", fs::perms(0644));
    WriteFile(dir / "reinf.inp", "earlier output");
    ASSERT_EQ(::chown((dir / "reinf.inp").c_str(), 4321, 4322), 0);
    fs::permissions(dir / "reinf.inp", fs::perms(0666));
    fs::current_path(dir.path());
    const std::string workDir = dir.str(), description = "x", target = "reinf.inp";
    Quiet shell;

    // Another user may write the file but cannot give a file of theirs away.
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    const ConversionOutcome asOther = RunConversion({workDir, description, target}, shell);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    EXPECT_EQ(asOther, ConversionOutcome::TargetNotOpened);
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");

    EXPECT_EQ(RunConversion({workDir, description, target}, shell), ConversionOutcome::Completed);
    struct stat info {};
    ASSERT_EQ(::stat("reinf.inp", &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}
#endif

}  // namespace
}  // namespace quildor
