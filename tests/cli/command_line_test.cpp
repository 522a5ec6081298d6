// quildor-convert, run as a user runs it: the built program in a folder of
// its own, its output files, standard output and error, and exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "process_runner.h"
#include "quildor_version.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using quildor::testing::ListFolder;
using quildor::testing::Process;
using quildor::testing::ProcessOptions;
using quildor::testing::InFolder;
using quildor::testing::Joined;
using quildor::testing::ProcessResult;
using quildor::testing::ReadFile;
using quildor::testing::RunProcess;
using quildor::testing::TempDir;
using quildor::testing::Utf8;
using quildor::testing::WriteFile;

// Runs the converter in `folder`.
ProcessResult Convert(const fs::path& folder, const std::vector<std::string>& arguments,
                      ProcessOptions options = {}) {
    options.workingDirectory = folder;
    return RunProcess(QUILDOR_CONVERT, arguments, options);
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

std::string CannotOpen(const std::string& name) {
    return "Cannot open file: " + name + " for writing; check file attributes and permissions\n";
}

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

TEST(Converter, EachFailureSaysTheProgramsOwnTextAndExitsWithOne) {
    TempDir dir;
    ProcessResult r = Convert(dir.path(), {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot find REINF.PRN input file\n");

    WriteFile(dir / "reinf.prn", kTable);
    r = Convert(dir.path(), {""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Target filename must be entered\n");

    r = Convert(dir.path(), {"missing/x.inp"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, CannotOpen("missing/x.inp"));
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");
}

// On the users' disks the table's name in any case is the table itself.
TEST(Converter, TheTablesNameInAnyCaseIsNoTarget) {
    for (const char* target : {"reinf.prn", "Reinf.Prn", "REINF.PRN"}) {
        TempDir dir;
        WriteFile(dir / "REINF.PRN", kTable);
        const ProcessResult r = Convert(dir.path(), {target});
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_EQ(r.err, CannotOpen(target));
        EXPECT_EQ(ListFolder(dir.path()), "REINF.PRN") << target;
        EXPECT_EQ(ReadFile(dir / "REINF.PRN"), kTable);
    }
    // Through another path to the same folder as well.
    TempDir dir;
    fs::create_directory(dir / "tables");
    WriteFile(dir / "tables" / "REINF.PRN", kTable);
    const ProcessResult r = Convert(dir.path(), {"-C", "tables", "tables/../tables/reinf.prn"});
    EXPECT_EQ(r.err, CannotOpen("tables/../tables/reinf.prn"));
    EXPECT_EQ(ListFolder(dir / "tables"), "REINF.PRN");
}

TEST(Converter, AFolderNamedLikeTheTableIsNoTable) {
    TempDir dir;
    fs::create_directory(dir / "reinf.prn");
    ProcessResult r = Convert(dir.path(), {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot find REINF.PRN input file\n");
#if !defined(_WIN32)
    // Beside such a folder, a file under another case is the table.
    WriteFile(dir / "REINF.PRN", kTable);
    r = Convert(dir.path(), {"-d", "Box 7"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), kOutput);
#endif
}

#if !defined(_WIN32)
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
    EXPECT_EQ(r.err, "Disk full while accessing " + dir.str() + "/reinf.inp.\n" +
                         "quildor-convert: " + dir.str() + "/reinf.inp: File too large\n");
    EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output\r\n");
    EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn");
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
        options.environment = {std::string("LD_PRELOAD=") + QUILDOR_REFUSE_ALLOCATIONS};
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
            EXPECT_EQ(ListFolder(dir.path()), "reinf.inp reinf.prn") << signal;
#if defined(_WIN32)
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode;
#else
            EXPECT_TRUE(r.exitCode == 0 || r.signal == signal) << signal;
#endif
        }
    }
    (void)replaced;
}

#if defined(__linux__)
// The folder's new entry is put on disk after the new file has its name.
TEST(Converter, TheFolderIsSyncedAfterTheNewFileTakesItsPlace) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "needs strace";
    TempDir dir;
    WriteFile(dir / "reinf.prn", kTable);
    for (const char* earlier : {"", "earlier output"}) {
        if (*earlier) WriteFile(dir / "reinf.inp", earlier);
        const std::string log = (dir / "calls.log").string();
        const ProcessResult r = RunProcess("/usr/bin/strace",
                                           // (The leak checker cannot work under a tracer.)
                                           {"-f", "-y", "-o", log, "-e", "trace=fsync,linkat,renameat,renameat2",
                                            "-E", "ASAN_OPTIONS=detect_leaks=0", QUILDOR_CONVERT},
                                           InFolder(dir.path()));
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
    const std::string folder = "Br\xC3\xBC" "cke \xD0\x9C\xD0\xBE\xD1\x81\xD1\x82";  // Brücke Мост
    const std::string target = "\xC3\x9C" "berbau.inp";                                   // Überbau.inp
    fs::create_directory(dir / folder);
    WriteFile(dir / folder / "REINF.PRN", kTable);
    ProcessResult r = Convert(dir / folder, {"-d", "Br\xC3\xBC" "cke 7", target});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ListFolder(dir / folder), "REINF.PRN " + target);
#if defined(_WIN32)
    const std::string description = "Br\xFC" "cke 7";  // code page 1252
#else
    const std::string description = "Br\xC3\xBC" "cke 7";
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
        EXPECT_EQ(r.err, std::string(held) == "REINF.PRN" ? "Cannot find REINF.PRN input file\n"
                                                           : CannotOpen("reinf.inp"));
        holder.Signal(quildor::testing::kKill);
        holder.Wait();
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), "earlier output");
        EXPECT_EQ(ListFolder(dir.path()), "REINF.PRN reinf.inp");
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
    EXPECT_EQ(r.err, CannotOpen(relative + "\\REINF.prn"));
}
#endif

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
        const ProcessResult r = Convert(dir.path(), c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_NE(r.err.find(std::string("quildor-convert: ") + c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: quildor-convert"), std::string::npos);
    }
    EXPECT_EQ(ListFolder(dir.path()), "reinf.prn");

    // The limits themselves are allowed.
    EXPECT_EQ(Convert(dir.path(), {"-d", std::string(78, 'x')}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "reinf.inp").substr(0, 89), "*        " + std::string(78, 'x') + "\r\n");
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
