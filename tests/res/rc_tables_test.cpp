// The resource-table generator that turns quildor.rc into the Qt window's tables: what it
// writes for each form that the script uses, and that it stops at anything
// else with the line where it is, so that nothing written in the script
// is lost on the way.
#include <gtest/gtest.h>

#include <string>

#include "process_runner.h"
#include "test_files.h"

namespace {

using quildor::testing::ReadFile;
using quildor::testing::RunProcess;
using quildor::testing::TempDir;
using quildor::testing::WriteFile;

// One run of the generator. `tables` is empty unless the exit code is 0, and `error` is what it
// wrote to standard error.
struct Made {
    int exitCode;
    std::string tables;
    std::string error;
};

// Each call works in its own temporary folder, which is gone on return, so the tables are read
// into the result first. After a failed run the output file is not read, since it may not exist.
Made MakeTables(const std::string& script) {
    TempDir dir;
    WriteFile(dir / "quildor.rc", script);
    const auto result = RunProcess(RC_TABLES, {dir.str() + "/quildor.rc", dir.str() + "/tables.inc"});
    return {result.exitCode, result.exitCode == 0 ? ReadFile(dir / "tables.inc") : "", result.err};
}

// Rows are searched for one by one, so neither their order nor the text around them is checked.
// The version block and the manifest line only have to be accepted; no row is expected for them.
TEST(RcTables, EachFormOfTheScriptBecomesItsTableRow) {
    // A control's row puts the id first and the style last, and the kind comes from class and
    // style together: class 0x82 gives StaticIcon with style 0x50000003 but StaticText with
    // 0x50020000. Styles joined by a bar are worked out, so 0x50810000 | 0x80 becomes 0x50810080.
    // A doubled quote in the script becomes an escaped one.
    const Made made = MakeTables(
        "#include \"resource.h\"\n"
        "/* the icon */ IDR_MAIN ICON \"quildor.ico\"\n"
        "IDR_MAIN MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"E&xit\", ID_APP_EXIT\n  END\nEND\n"
        "IDR_MAIN ACCELERATORS\nBEGIN\n  \"N\", ID_FILE_NEW, VIRTKEY, CONTROL\n"
        "  0x2D, ID_EDIT_PASTE, VIRTKEY, SHIFT, CONTROL // Insert\n  0x75, ID_NEXT_PANE, VIRTKEY\nEND\n"
        "IDD_ABOUT DIALOG 34, 22, 217, 64\nSTYLE 0x80C800C0\nCAPTION \"Say \"\"hi\"\"\"\nFONT 8, \"MS Sans Serif\"\n"
        "BEGIN\n  CONTROL IDR_MAIN, -1, 0x82, 0x50000003, 11, 17, 20, 20\n"
        "  CONTROL \"OK\", IDOK_COMMAND, 0x80, 0x50030001, 176, 6, 32, 14\n"
        "  CONTROL ABOUT_LINE, -1, 0x82, 0x50020000, 40, 10, 119, 8\n"
        "  CONTROL \"\", IDC_TARGET_FILE, 0x81, 0x50810000 | 0x80, 5, 47, 189, 12\nEND\n"
        "STRINGTABLE\nBEGIN\n  IDR_MAIN \"a\\nb\\\\c\"\n  AFX_IDS_APP_TITLE, \"Title\"\nEND\n"
        "1 VERSIONINFO\n FILEVERSION BLOCK_NUMBERS\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n  END\nEND\n"
        "1 24 \"quildor.manifest\"\n");
    // Stops here with the generator's own message; with empty tables every row below would be
    // reported as missing.
    ASSERT_EQ(made.exitCode, 0) << made.error;
    // Each row carries its indent and line end, so a row with something added at its end does not
    // match. The 4 that ends the dialog's row is the number of its controls.
    for (const char* row : {
             "    {\"&File\", \"E&xit\", ID_APP_EXIT},\n",
             "    {IDR_MAIN, kMenu0Items},\n",
             "    {kControl, 'N', ID_FILE_NEW},\n",
             "    {kShift | kControl, 0x2D, ID_EDIT_PASTE},\n",
             "    {kNoModifier, 0x75, ID_NEXT_PANE},\n",
             "    {-1, ControlKind::StaticIcon, \"\", 11, 17, 20, 20, 0x50000003},\n",
             "    {IDOK_COMMAND, ControlKind::DefaultPushButton, \"OK\", 176, 6, 32, 14, 0x50030001},\n",
             "    {-1, ControlKind::StaticText, ABOUT_LINE, 40, 10, 119, 8, 0x50020000},\n",
             "    {IDC_TARGET_FILE, ControlKind::EditBox, \"\", 5, 47, 189, 12, 0x50810080},\n",
             "    {IDD_ABOUT, 0x80C800C0, \"Say \\\"hi\\\"\", \"MS Sans Serif\", 8, 34, 22, 217, 64, kDialog0Controls, "
             "4},\n",
             "    {IDR_MAIN, \"a\\nb\\\\c\"},\n",
             "    {AFX_IDS_APP_TITLE, \"Title\"},\n",
         })
        EXPECT_NE(made.tables.find(row), std::string::npos) << row << "\nin\n" << made.tables;
}

// `error` is only a part of the expected message, and `name` tells the cases apart when one fails.
struct Refused {
    const char* name;
    std::string script;
    const char* error;
};

TEST(RcTables, AnythingElseStopsTheBuildWithItsLine) {
    const std::string dialog = "1 DIALOG 0, 0, 9, 9\nBEGIN\n";
    const Refused cases[] = {
        {"a control by another statement", dialog + "  LTEXT \"x\", -1, 0, 0, 1, 1\nEND\n", "line 3: expected CONTROL"},
        {"a class the window does not know", dialog + "  CONTROL \"\", 5, 0x83, 0x50000000, 0, 0, 1, 1\nEND\n",
         "line 3: a control of class 131"},
        {"a number as a text", dialog + "  CONTROL 7, 5, 0x82, 0x50020000, 0, 0, 1, 1\nEND\n",
         "line 3: a control's text is a string or the name of one, not 7"},
        {"a static kind the window does not know", dialog + "  CONTROL \"\", 5, 0x82, 0x50000001, 0, 0, 1, 1\nEND\n",
         "line 3: a control of class 130"},
        {"a dialog statement it does not know", "1 DIALOG 0, 0, 9, 9\nMENU 4\nBEGIN\nEND\n",
         "line 2: a dialog statement"},
        {"a key that is no virtual key", "2 ACCELERATORS\nBEGIN\n  \"N\", 5, CONTROL\nEND\n",
         "line 4: every key is a virtual-key code"},
        {"a key flag it does not know", "2 ACCELERATORS\nBEGIN\n  \"N\", 5, VIRTKEY, NOINVERT\nEND\n",
         "line 3: a key flag the window does not know: NOINVERT"},
        {"a resource it does not know", "7 BITMAP \"picture.bmp\"\n", "line 1: a resource the window does not know"},
        {"a directive", "#define IDX 4\n", "line 1: unexpected directive #define IDX 4"},
        {"a text beyond ASCII",
         "STRINGTABLE\nBEGIN\n  2 \"Br\xC3\xBC"
         "cke\"\nEND\n",
         "only printable ASCII"},
    };
    // The exit code must be exactly 1, which tells a refusal from a generator ended by a signal,
    // given as -1 on POSIX. EXPECT lets the remaining cases run after a failure.
    for (const Refused& c : cases) {
        const Made made = MakeTables(c.script);
        EXPECT_EQ(made.exitCode, 1) << c.name;
        EXPECT_NE(made.error.find(c.error), std::string::npos) << c.name << ": " << made.error;
    }
}

}  // namespace
