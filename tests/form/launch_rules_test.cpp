// The rules by which the window is started in a folder it is given (the
// Linux window's one argument, Windows' "Open Quildor here"): which names
// are the table, which folder holds a file, what is refused.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "launch_rules.h"

namespace {

using quildor::form::FolderLength;
using quildor::form::IsTableName;
using quildor::form::JudgeLaunch;
using quildor::form::LaunchVerdict;
using quildor::form::PathKind;

// Only the last part of the path counts, and it must match whole: a letter in front or a further
// extension behind makes it another name. The narrow and the wide overload are both called, with
// forward slashes on either platform.
TEST(LaunchRules, TheTableIsREINFPRNInAnyCase) {
    EXPECT_TRUE(IsTableName(std::string_view("REINF.PRN")));
    EXPECT_TRUE(IsTableName(std::string_view("/home/eng/Box 12/Reinf.prn")));
    EXPECT_TRUE(IsTableName(std::wstring_view(L"P:/B-417/reinf.PRN")));
    EXPECT_FALSE(IsTableName(std::string_view("/home/eng/xreinf.prn")));
    EXPECT_FALSE(IsTableName(std::string_view("reinf.prn.bak")));
    EXPECT_FALSE(IsTableName(std::string_view("reinf.inp")));
    EXPECT_FALSE(IsTableName(std::string_view("")));
}

// FolderLength gives how many leading characters of the path name its folder, so the caller can
// cut the path without copying it. A bare file name gives 0.
TEST(LaunchRules, AFilesFolderKeepsItsRoot) {
    struct Case {
        std::string_view path;
        std::string_view folder;
    };
#if defined(_WIN32)
    // The separator before the name is dropped, even when doubled, except where it is the root:
    // "C:\REINF.PRN" keeps 3 characters, "C:REINF.PRN" only the 2 of its drive.
    const Case cases[] = {
        {"C:\\Box 12\\REINF.PRN", "C:\\Box 12"},
        {"C:\\REINF.PRN", "C:\\"},
        {"C:REINF.PRN", "C:"},
        {"P:/B-417/reinf.prn", "P:/B-417"},
        {"Box 12\\\\REINF.PRN", "Box 12"},
        {"C:\\\\REINF.PRN", "C:\\"},
        {"REINF.PRN", ""},
    };
#else
    // A backslash is an ordinary character here, so "a\b" stays one folder name of 3 characters.
    // "//REINF.PRN" is cut down to the single slash of the root.
    const Case cases[] = {
        {"/home/eng/Box 12/REINF.PRN", "/home/eng/Box 12"},
        {"/REINF.PRN", "/"},
        {"//REINF.PRN", "/"},
        {"Box 12//REINF.PRN", "Box 12"},
        {"REINF.PRN", ""},
        {"a\\b/REINF.PRN", "a\\b"},
    };
#endif
    for (const Case& c : cases) EXPECT_EQ(c.path.substr(0, FolderLength(c.path)), c.folder) << c.path;
}

TEST(LaunchRules, OneFolderOrOneTableElseRefused) {
    struct Case {
        int count;
        std::size_t length;
        PathKind kind;
        bool table;
        LaunchVerdict verdict;
    };
    // Any count but one, or an empty argument, is a usage error whatever the path is. After that
    // the kind decides before the name does: a missing REINF.PRN is refused, while a folder of
    // that name is taken as a folder.
    const Case cases[] = {
        {1, 8, PathKind::Folder, false, LaunchVerdict::Folder},
        {1, 9, PathKind::Folder, true, LaunchVerdict::Folder},  // a folder named REINF.PRN
        {1, 9, PathKind::File, true, LaunchVerdict::TablesFolder},
        {1, 9, PathKind::File, false, LaunchVerdict::NotAFolder},
        {1, 9, PathKind::Missing, true, LaunchVerdict::NotAFolder},
        {1, 9, PathKind::Other, true, LaunchVerdict::NotAFolder},  // a device, a pipe
        {1, 0, PathKind::Missing, false, LaunchVerdict::Usage},
        {0, 0, PathKind::Missing, false, LaunchVerdict::Usage},
        {2, 8, PathKind::Folder, false, LaunchVerdict::Usage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeLaunch(c.count, c.length, c.kind, c.table), c.verdict) << c.count << " " << c.length;
}

}  // namespace
