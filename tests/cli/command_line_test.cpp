// quildor-convert, run as a user runs it: the built program in a folder of
// its own, its output files, standard output and error, and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using quildor::testing::ListFolder;
using quildor::testing::ReadFile;
using quildor::testing::TempDir;
using quildor::testing::WriteFile;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the converter in `folder`; `fileSizeLimit` > 0 caps what it may write.
Result Convert(const fs::path& folder, const std::vector<std::string>& arguments,
               long fileSizeLimit = 0) {
    TempDir capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    std::vector<std::string> argv = {QUILDOR_CONVERT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(101);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (fileSizeLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(pointers[0], pointers.data());
        _exit(102);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

const std::string kTable =
    "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\r\n"
    "-1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n";
const std::string kOutput =
    "*        Box 7\r\n"
    "U 1        Main Box  \r\n"
    "V 1101         12 510 10500  2250   333    13 -1249  3000     0     0 14   \r\n"
    "V 1101          1 111  1000  1000  1000  1000  1000  1000  1000  1000  1   \r\n";
const std::string kComplete = "Data Conversion for Vornik use complete\n";

TEST(Converter, ConvertsTheTableOfTheCurrentFolder) {
    TempDir dir;
    WriteFile(dir / "REINF.PRN", kTable);
    const Result r = Convert(dir.path(), {"-d", "Box 7"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kComplete);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
}

TEST(Converter, TakesTheTableFromDashCAndTheTargetFromTheCurrentFolder) {
    TempDir dir;
    fs::create_directories(dir / "project" / "mathcad");
    WriteFile(dir / "project" / "mathcad" / "reinf.prn", kTable);
    const Result r = Convert(dir.path(), {"-C", "project/mathcad", "-d", "Box 7", "out.inp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.inp"), kOutput);
    EXPECT_EQ(ListFolder(dir / "project" / "mathcad"), "reinf.prn");
}

TEST(Converter, DashWritesTheFilesBytesToStandardOutput) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    const Result r = Convert(dir.path(), {"-d", "Box 7", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kOutput);
    EXPECT_EQ(r.err, kComplete);
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

TEST(Converter, EachFailureSaysTheProgramsOwnTextAndExitsWithOne) {
    TempDir dir;
    Result r = Convert(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot find REINF.PRN input file\n");

    WriteFile(dir / "reinf.prn", kTable);
    r = Convert(dir.path(), {""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Target filename must be entered\n");

    r = Convert(dir.path(), {"missing/x.inp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Cannot open file: missing/x.inp for writing; check file attributes and "
              "permissions\n");
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

TEST(Converter, AFailedWriteLeavesTheEarlierFileAndSaysDiskFull) {
    TempDir dir;
    std::string table;
    for (int i = 0; i < 3000; ++i) table += kTable;
    WriteFile(dir / "reinf.prn", table);
    WriteFile(dir / "reinf.inp", "earlier output\r\n");
    const Result r = Convert(dir.path(), {}, 100 * 1024);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Disk full while accessing " + dir.str() + "/reinf.inp.\n");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output\r\n");
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
}

TEST(Converter, WarnsAboutLikelyMistakesAndStrictWritesNothing) {
    TempDir dir;
    WriteFile(dir / "reinf.prn", "1 101 7 12\r\n1,5 102\r\n1 103 0 0 0 0 0 0 0 0 0 0 0 0 0 1000\r\n");
    Result r = Convert(dir.path(), {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kComplete +
                         "REINF.PRN:2:2: reading stopped at ',': no number starts there; fields 2 "
                         "to 16 read as 0\n"
                         "REINF.PRN:3:33: whole3 prints as 1000, wider than its 3 columns; the "
                         "rest of the line shifts right\n");
    const std::string written = ReadFile(dir / "reinf.inp");

    WriteFile(dir / "reinf.inp", "earlier output");
    r = Convert(dir.path(), {"--strict"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find(kComplete), std::string::npos);
    EXPECT_NE(r.err.find("2 warnings with --strict; nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");

    WriteFile(dir / "reinf.prn", kTable);
    r = Convert(dir.path(), {"--strict", "-d", "Box 7"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
    EXPECT_FALSE(written.empty());
}

struct UsageCase {
    std::vector<std::string> arguments;
    const char* says;
};

TEST(Converter, UsageErrorsExitWithTwoAndWriteNothing) {
    const UsageCase cases[] = {
        {{"-d", std::string(79, 'x')}, "the description has 79 bytes; it may have at most 78"},
        {{"-d", "two\nlines"}, "the description must be one line"},
        {{std::string(256, 'n')}, "the target name has 256 bytes; it may have at most 255"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"a.inp", "b.inp"}, "only one TARGET may be given"},
        {{"-C"}, "option -C needs a value"},
    };
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (const UsageCase& c : cases) {
        const Result r = Convert(dir.path(), c.arguments);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(std::string("quildor-convert: ") + c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: quildor-convert"), std::string::npos);
    }
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");

    // The limits themselves are allowed.
    EXPECT_EQ(Convert(dir.path(), {"-d", std::string(78, 'x')}).status, 0);
    EXPECT_EQ(ReadFile(dir / "reinf.inp").substr(0, 89), "*        " + std::string(78, 'x') + "\r\n");
}

TEST(Converter, HelpAndVersion) {
    TempDir dir;
    Result r = Convert(dir.path(), {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: quildor-convert", 0), 0u);
    r = Convert(dir.path(), {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quildor-convert 2.2\n");
}

}  // namespace
