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
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/test_seam.h"
#include "process_runner.h"
#include "quildor/conversion_run.h"
#include "quildor/file_failure.h"
#include "quildor/table_observer.h"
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
using testing::InFolder;
using testing::ListFolder;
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

// The names in a folder.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(testing::Utf8(entry.path().filename()));
    return names;
}

// Ended at each step of putting the new file in place, a run leaves the
// earlier file or the complete new one under the target's name, never
// neither. A later run into another file leaves what the ended run left as
// it is; the next run into the same target removes it.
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
                const std::string at =
                    kCommitSteps[step] + (earlier ? ", replacing" : ", new") + (mode.empty() ? "" : " " + mode[0]);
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
                EXPECT_EQ(now == complete, kCommitSteps[step] == "replaced") << at;

                std::set<std::string> left = Names(dir.path());
                ASSERT_EQ(testing::RunProcess(CONVERSION_PROBE, {"other.inp"}, InFolder(dir.path())).exitCode, 0) << at;
                left.insert("other.inp");
                EXPECT_EQ(Names(dir.path()), left) << at;
                EXPECT_EQ(there ? ReadFile(dir / "reinf.inp") : "", now) << at;

                ASSERT_EQ(testing::RunProcess(CONVERSION_PROBE, {"reinf.inp"}, InFolder(dir.path())).exitCode, 0) << at;
                EXPECT_EQ(ListFolder(dir.path()), "other.inp reinf.inp reinf.prn") << at;
                EXPECT_EQ(ReadFile(dir / "reinf.inp"), complete) << at;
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

// What no handler can stop (SIGKILL) leaves the hidden file, named for its
// target; the next run that writes that target removes it, and only files
// of this program for that target that no live run holds.
TEST(NewFile, TheNextRunIntoTheTargetRemovesWhatAKilledRunLeft) {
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
    EXPECT_EQ(files::policy::TargetOfName(*stale.begin()), "reinf.inp");

    Process live(CONVERSION_PROBE, {"--named", "--pause-at", "40"}, InFolder(dir.path()));
    WaitUntilPaused(live);
    std::set<std::string> held = HiddenFiles(dir.path());
    for (const std::string& name : stale) held.erase(name);
    ASSERT_EQ(held.size(), 1u);

    // A run into another file touches neither.
    EXPECT_EQ(testing::RunProcess(CONVERSION_PROBE, {"--named", "other.inp"}, InFolder(dir.path())).exitCode, 0);
    EXPECT_EQ(HiddenFiles(dir.path()).size(), 2u);
    // A run into the same target removes the killed run's file, not the live one's.
    EXPECT_EQ(testing::RunProcess(CONVERSION_PROBE, {"--named", "reinf.inp"}, InFolder(dir.path())).exitCode, 0);
    EXPECT_EQ(HiddenFiles(dir.path()), held);
    EXPECT_EQ(ReadFile(dir / ".quildor-notmine"), "a user's file");
    EXPECT_NE(ReadFile(dir / "reinf.inp"), "earlier output");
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

// Whether the file system holds a creation time set on a file: Wine keeps
// none on the disks of Linux.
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

#endif

// Every entry of a folder with its bytes and its modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& folder) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const bool file = entry.is_regular_file();
        entries[testing::Utf8(entry.path().filename())] = {file ? ReadFile(entry.path()) : "",
                                                           fs::last_write_time(entry.path())};
    }
    return entries;
}

class Declines : public TableObserver {
public:
    void OnSuspectLine(std::size_t, const ReinforcementRecord&, bool, const RecordDiagnostics&,
                       std::uint32_t) override {}
    bool ProceedToWrite() override { return false; }
};

// Files that ended runs left, for the target of a run and for others, and
// files that only look like them: a run that writes nothing changes none of
// them (never giving a left file its target's name, whether it was complete
// or still being written); a run that writes changes only its own target's,
// and removes them only once its own file holds that name.
TEST(NewFile, ARunChangesNoFileButItsOwnTarget) {
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(3));
    WriteFile(dir / "notes.txt", "a user's notes");
    WriteFile(dir / ".quildor-abcdefghij-notes.txt", "notes' left file");
    WriteFile(dir / ".quildor-0123456789-plan.txt", "plan's left file");
    WriteFile(dir / ".quildor-zzzzzzzzzz", "whose, nobody knows");
    WriteFile(dir / ".quildor-notmine", "a user's file");
    WriteFile(dir / ".quildor-killedrun1-reinf.inp", "a killed run's complete output");
    WriteFile(dir / ".quildor-partial001-out.inp", "a run's half");
#if defined(_WIN32)
    // As a power cut leaves it, still marked as being written where the
    // file system keeps the mark.
    ::SetFileAttributesW((dir / ".quildor-partial001-out.inp").wstring().c_str(),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY);
#endif
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "no table");
    fs::current_path(dir.path());
    const std::string workDir = dir.str(), description = "x";
    Quiet shell;
    const auto before = Snapshot(dir.path());

    struct Nothing {
        const char* target;
        bool withheld;
        const char* workDir;
        ConversionOutcome outcome;
    };
    const Nothing nothing[] = {
        {"reinf.inp", true, "", ConversionOutcome::Withheld},  // --strict, or No to the question
        {"out.inp", true, "", ConversionOutcome::Withheld},
        {"sub", false, "", ConversionOutcome::TargetNotOpened},  // a folder
        {"gone/reinf.inp", false, "", ConversionOutcome::TargetNotOpened},
        {"reinf.inp", false, "no table", ConversionOutcome::TableNotFound},
    };
    for (const Nothing& run : nothing) {
        Declines declines;
        ConversionOptions options;
        if (run.withheld) options.observer = &declines;
        const std::string target = run.target;
        const std::string from = *run.workDir ? testing::Joined(workDir, run.workDir) : workDir;
        EXPECT_EQ(RunConversion({from, description, target}, shell, options), run.outcome) << target;
        fs::current_path(dir.path());
        EXPECT_EQ(Snapshot(dir.path()), before) << target << " " << run.workDir;
    }

    const std::string other = "other.inp", reinf = "reinf.inp", out = "out.inp";
    ASSERT_EQ(RunConversion({workDir, description, other}, shell), ConversionOutcome::Completed);
    auto expected = before;
    expected.erase("other.inp");
    auto now = Snapshot(dir.path());
    now.erase("other.inp");
    EXPECT_EQ(now, expected);

    ASSERT_EQ(RunConversion({workDir, description, reinf}, shell), ConversionOutcome::Completed);
    ASSERT_EQ(RunConversion({workDir, description, out}, shell), ConversionOutcome::Completed);
    EXPECT_EQ(ListFolder(dir.path()),
              ".quildor-0123456789-plan.txt .quildor-abcdefghij-notes.txt "
              ".quildor-notmine .quildor-zzzzzzzzzz no table notes.txt other.inp out.inp "
              "reinf.inp reinf.prn sub");
    EXPECT_EQ(ReadFile(dir / "out.inp"), ReadFile(dir / "other.inp"));
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), ReadFile(dir / "other.inp"));
    now = Snapshot(dir.path());
    for (const char* name : {"notes.txt", ".quildor-abcdefghij-notes.txt", ".quildor-0123456789-plan.txt",
                             ".quildor-zzzzzzzzzz", ".quildor-notmine"}) {
        EXPECT_EQ(now[name], before.at(name)) << name;
    }
}

// Another program makes the new target while the run writes it: that
// program's file stays as it wrote it, and the run says so, in words a
// user understands.
fs::path g_madeMeanwhile;
void MakeTheTargetMeanwhile(const char* step) {
    if (std::string(step) == "replacing") WriteFile(g_madeMeanwhile, "another program's file");
}

TEST(NewFile, ANewTargetAnotherProgramMadeMeanwhileIsNotReplaced) {
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(3));
    fs::current_path(dir.path());
    g_madeMeanwhile = dir / "out.inp";
    const std::string workDir = dir.str(), description = "x", target = "out.inp";
    Quiet shell;
    files::testing::OnCommitStep(MakeTheTargetMeanwhile);
    try {
        RunConversion({workDir, description, target}, shell);
        ADD_FAILURE() << "the run replaced the other program's file";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.Message(),
                  "An unknown error occurred while accessing " + testing::Joined(dir.str(), "out.inp") + ".");
        EXPECT_EQ(failure.systemReason(),
                  "another program created this file while the conversion ran; it is "
                  "left as that program wrote it, and nothing was written");
    }
    files::testing::OnCommitStep(nullptr);
    EXPECT_EQ(ReadFile(dir / "out.inp"), "another program's file");
    EXPECT_EQ(ListFolder(dir.path()), "out.inp reinf.prn");
}

#if defined(_WIN32)
// A left file of the same target that another program holds open stays.
TEST(NewFile, ALeftFileSomebodyHoldsStays) {
    testing::CurrentDirectoryGuard cwd;
    TempDir dir;
    WriteFile(dir / "reinf.prn", Table(3));
    WriteFile(dir / ".quildor-held000001-reinf.inp", "held by a run");
    Process holder(QUILDOR_HOLD_FILE, {(dir / ".quildor-held000001-reinf.inp").string()});
    ASSERT_TRUE(testing::WaitForOutput(holder, "held"));
    fs::current_path(dir.path());
    const std::string workDir = dir.str(), description = "x", target = "REINF.INP";
    Quiet shell;
    EXPECT_EQ(RunConversion({workDir, description, target}, shell), ConversionOutcome::Completed);
    EXPECT_EQ(ListFolder(dir.path()), ".quildor-held000001-reinf.inp REINF.INP reinf.prn");
    holder.Signal(testing::kKill);
    holder.Wait();
    // Once nobody holds it, the next run into that target, in any case, removes it.
    EXPECT_EQ(RunConversion({workDir, description, target}, shell), ConversionOutcome::Completed);
    EXPECT_EQ(ListFolder(dir.path()), "REINF.INP reinf.prn");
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
