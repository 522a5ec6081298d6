// The new file that replaces the target: what stands in the folder while a
// run writes, after it is ended by a signal, and who may read the result.
#include "file_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "process_runner.h"
#include "quildor/conversion_run.h"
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

#if !defined(_WIN32)
// Where the file system has no unnamed files, the hidden name the new
// content has meanwhile goes with the process on the signals that end it.
TEST(NewFile, AHiddenNameGoesWhenASignalEndsTheRun) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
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
