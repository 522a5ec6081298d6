// The form's rules that need no window, as both windows and quildor-convert
// use them: how the limits count, what the description cannot hold, how much
// of a paste fits, the table's path and the stored directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "form_rules.h"
#include "window_rules.h"
#include "test_files.h"

namespace {

using quildor::form::Field;

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

struct LengthCase {
    Field field;
    std::string utf8;
    std::size_t windows;  // in the ANSI code page 1252 that the tests run in
    std::size_t elsewhere;
};

TEST(FormRules, LimitsCountWhatTheFileOrTheSystemHolds) {
    const LengthCase cases[] = {
        {Field::Description, "Box culvert 2", 13, 13},
        {Field::Description,
         "Br\xC3\xBC"
         "cke",
         6, 7},                                                      // one byte in the code page
        {Field::TargetFile, "\xC3\xA9\xC3\xA9\xC3\xA9.inp", 7, 10},  // UTF-16 units on Windows
        {Field::TargetFile, "\xE2\x82\xAC", 1, 3},
        {Field::TargetFile, "\xF0\x9F\x98\x80", 2, 4},  // a pair of units
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(quildor::form::LimitLength(c.field, c.utf8), kWindows ? c.windows : c.elsewhere) << c.utf8;
}

TEST(FormRules, TheDescriptionHoldsOnlyWhatTheCodePageWrites) {
    const auto cyrillic =
        quildor::form::UnholdableCharacter(Field::Description, "Most \xD0\x9C\xD0\xBE\xD1\x81\xD1\x82");
    if (kWindows) {
        ASSERT_TRUE(cyrillic);
        EXPECT_EQ(*cyrillic, "\xD0\x9C");  // the first one
    } else {
        EXPECT_FALSE(cyrillic);
    }
    EXPECT_FALSE(quildor::form::UnholdableCharacter(Field::Description,
                                                    "Br\xC3\xBC"
                                                    "cke"));
    // Names take any character the file system takes.
    EXPECT_FALSE(quildor::form::UnholdableCharacter(Field::TargetFile, "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82.inp"));
}

struct FitCase {
    Field field;
    std::u16string text;
    std::size_t room;
    std::size_t windows;  // UTF-16 units kept
    std::size_t elsewhere;
};

TEST(FormRules, APasteKeepsTheWholeCharactersThatFit) {
    const std::u16string smileys = u"\U0001F600\U0001F600\U0001F600";
    const FitCase cases[] = {
        {Field::Description, u"abcdefghij", 8, 8, 8},
        {Field::Description, u"\u00e9\u00e9\u00e9", 5, 3, 2},
        {Field::TargetFile, u"\u20ac\u20ac\u20ac", 4, 3, 1},
        {Field::TargetFile, smileys, 5, 4, 2},  // never half a pair
        {Field::TargetFile, smileys, 1, 0, 0},
        {Field::Description, u"abc", 0, 0, 0},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(quildor::form::FittingLength(c.field, c.text, c.room), kWindows ? c.windows : c.elsewhere) << c.room;
    }
}

TEST(FormRules, TheLimitMessageNamesTheLimit) {
    EXPECT_EQ(quildor::form::LimitMessage(78), "Please enter no more than 78 characters.");
    EXPECT_EQ(quildor::form::LimitMessage(255), "Please enter no more than 255 characters.");
}

TEST(FormRules, TheSourcePathAddsOneSeparatorWhateverTheDirectoryEndsIn) {
    if (kWindows) {
        EXPECT_EQ(quildor::form::SourcePath("C:\\Culverts"), "C:\\Culverts\\reinf.prn");
        EXPECT_EQ(quildor::form::SourcePath("C:\\"), "C:\\\\reinf.prn");
    } else {
        EXPECT_EQ(quildor::form::SourcePath("/home/culverts"), "/home/culverts/reinf.prn");
        EXPECT_EQ(quildor::form::SourcePath("/"), "//reinf.prn");
    }
}

TEST(FormRules, BrowseTakesTheChosenFilesNameAlone) {
    EXPECT_EQ(quildor::form::ChosenFileName(kWindows ? "D:\\Jobs\\F\\bridge 2.inp" : "/jobs/F/bridge 2.inp"),
              "bridge 2.inp");
    EXPECT_EQ(quildor::form::ChosenFileName("bridge.inp"), "bridge.inp");
}

TEST(FormRules, TheStoredDirectoryIsTheCurrentOneAtStartAndAtBrowse) {
    quildor::testing::CurrentDirectoryGuard keep;
    quildor::testing::TempDir first;
    quildor::testing::TempDir second;
    std::filesystem::current_path(first.path());
    std::string stored = quildor::form::StoredDirectoryAtStart();
    EXPECT_EQ(std::filesystem::path(quildor::testing::PathFromUtf8(stored)), std::filesystem::current_path());
    std::filesystem::current_path(second.path());
    quildor::form::StoredDirectoryAtBrowse(stored);
    EXPECT_EQ(std::filesystem::path(quildor::testing::PathFromUtf8(stored)), std::filesystem::current_path());
}

#if !defined(_WIN32)
TEST(FormRules, ADirectoryThatCannotBeReadLeavesTheStoredOneAtBrowse) {
    quildor::testing::CurrentDirectoryGuard keep;
    quildor::testing::TempDir parent;
    const std::filesystem::path gone = parent / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    std::string stored = "/where/it/was";
    quildor::form::StoredDirectoryAtBrowse(stored);
    EXPECT_EQ(stored, "/where/it/was");
    EXPECT_EQ(quildor::form::StoredDirectoryAtStart(), ".");
}
#endif

}  // namespace

namespace {

struct PlacementCase {
    int fontHeight;
    int formWidth, formHeight;  // what the form needs with the frame round it
    int width, height;
};

TEST(WindowRules, TheWindowKeepsItsSizeWhereTheFormFitsAndElseGrowsToIt) {
    const PlacementCase cases[] = {
        {16, 390, 240, 400, 250},                            // 100 %
        {17, 400, 250, 400, 250},                            // just fits
        {20, 470, 290, 480, 300},                            // a larger screen font
        {16, 401, 240, 401, 250},                            // too wide: as wide as the form, as high as ever
        {16, 376, 253, 400, 253},                            // too high (a tall title bar): only higher
        {20, 481, 280, 481, 300}, {24, 560, 320, 560, 320},  // 150 %: the whole form in view
    };
    for (const PlacementCase& c : cases) {
        const quildor::form::WindowPlacement place =
            quildor::form::MainWindowPlacement(c.fontHeight, c.formWidth, c.formHeight);
        EXPECT_EQ(place.x, 100);
        EXPECT_EQ(place.y, 100);
        EXPECT_EQ(place.cx, c.width) << c.fontHeight << " " << c.formWidth << "x" << c.formHeight;
        EXPECT_EQ(place.cy, c.height) << c.fontHeight << " " << c.formWidth << "x" << c.formHeight;
    }
}

}  // namespace
