#include "files/replace_policy.h"

#include <gtest/gtest.h>

namespace quildor::files::policy {
namespace {

TEST(ReplacePolicy, NamesWindowsTakesForDevicesOrStreams) {
    struct Case {
        const char* path;
        bool reserved;
    };
    const Case cases[] = {
        {"NUL", true},
        {"nul.inp", true},
        {"Con", true},
        {"PRN.txt", true},
        {"aux", true},
        {"COM1", true},
        {"com9.inp", true},
        {"LPT1", true},
        {"lpt9.x.y", true},
        {"nul .inp", true},
        {"out\\NUL", true},
        {"C:\\data\\com3.inp", true},
        {"reinf.inp:extra", true},
        {"dir/a:b", true},
        {"reinf.inp", false},
        {"COM0", false},
        {"COM10", false},
        {"LPT", false},
        {"nullify.inp", false},
        {"console.inp", false},
        {"C:reinf.inp", false},
        {"C:\\data\\reinf.inp", false},
        {"auxiliary", false},
        {".nul", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDeviceOrStreamName(c.path), c.reserved) << c.path;
}

// The table, by its identity or, through a second mount of its folder, by
// its file number, size and time; never a file that only shares some.
TEST(ReplacePolicy, TheTableHoweverItIsReached) {
    FileFacts table;
    table.kind = FileFacts::Kind::RegularFile;
    table.identity = {41, 1000};
    table.size = 130;
    table.modified = 777;
    const ProtectedFile keep{table, FileIdentity{41, 5}, "reinf.prn"};

    FileFacts view = table;
    // Only the volume differs now, as through another mount; file number, size and time still
    // match. The name x.inp differs too, so the name cannot be what gives the match.
    view.identity.volume = 65024;
    EXPECT_EQ(RefusalFor(table, "x.inp", FileIdentity{41, 5}, keep), Refusal::TheTable);
    EXPECT_EQ(RefusalFor(view, "x.inp", FileIdentity{65024, 9}, keep), Refusal::TheTable);

    // Each copy departs from the view in one value, which is enough to make it a different file.
    FileFacts larger = view, newer = view, another = view;
    larger.size = 131;
    newer.modified = 778;
    another.identity.index = 1001;
    for (const FileFacts& other : {larger, newer, another}) {
        EXPECT_EQ(RefusalFor(other, "x.inp", FileIdentity{65024, 9}, keep), Refusal::None);
    }
    // The table's name in its own folder, in any case, even while missing.
    EXPECT_EQ(RefusalFor(FileFacts{}, "REINF.PRN", FileIdentity{41, 5}, keep), Refusal::TheTable);
    // Folder 6 is not the table's folder 5, so the same name is allowed there.
    EXPECT_EQ(RefusalFor(FileFacts{}, "REINF.PRN", FileIdentity{41, 6}, keep), Refusal::None);
}

TEST(ReplacePolicy, WhatCannotBeReplaced) {
    const ProtectedFile keep{};
    FileFacts facts;
    EXPECT_EQ(RefusalFor(facts, "a.inp", std::nullopt, keep), Refusal::None);
    facts.kind = FileFacts::Kind::RegularFile;
    EXPECT_EQ(RefusalFor(facts, "a.inp", std::nullopt, keep), Refusal::None);
    // The flag stays set through the cases below, which shows that the kind is judged first: a
    // read-only folder is refused as a folder.
    facts.readOnly = true;
    EXPECT_EQ(RefusalFor(facts, "a.inp", std::nullopt, keep), Refusal::ReadOnly);
    facts.kind = FileFacts::Kind::Folder;
    EXPECT_EQ(RefusalFor(facts, "a.inp", std::nullopt, keep), Refusal::Folder);
    facts.kind = FileFacts::Kind::Other;
    EXPECT_EQ(RefusalFor(facts, "a.inp", std::nullopt, keep), Refusal::NotAFile);
}

TEST(ReplacePolicy, TemporaryNamesAreRecognised) {
    const std::string name = TemporaryName();
    EXPECT_TRUE(IsTemporaryName(name)) << name;
    EXPECT_NE(TemporaryName(), name);
    for (const char* other : {".quildor-", ".quildor-abc", ".quildor-ABCDEFGHIJ", ".quildor-abcdefghijk",
                              ".quildor-abcdefghij-", "quildor-abcdefghij", ".quildor-abcde/ghij", "reinf.inp"}) {
        EXPECT_FALSE(IsTemporaryName(other)) << other;
    }
}

// A finished file's name says whose it is, where there is room for it.
TEST(ReplacePolicy, AFinishedNameCarriesItsTarget) {
    const std::string temporary = TemporaryName();
    const std::string finished = FinishedName(temporary, "Brücke 2.inp", 13);
    EXPECT_EQ(finished, temporary + "-Brücke 2.inp");
    EXPECT_TRUE(IsTemporaryName(finished));
    EXPECT_EQ(TargetOfName(finished), "Brücke 2.inp");
    EXPECT_EQ(TargetOfName(temporary), "");
    // 20 for the temporary name and its dash: 235 units of target fit.
    EXPECT_EQ(FinishedName(temporary, std::string(235, 'n'), 235).size(), kLongestName);
    EXPECT_EQ(FinishedName(temporary, std::string(236, 'n'), 236), temporary);
    // Nothing that names another folder, a device or another such file.
    for (const char* target : {"..", ".", "a\\b", "a:b", "nul.inp", ".quildor-abcdefghij"}) {
        EXPECT_EQ(TargetOfName(temporary + "-" + target), "") << target;
    }
}

// Only a file whose name says it was written for this very target is one of
// its left files; a name that merely looks like one, or names another
// target, is somebody else's.
TEST(ReplacePolicy, ALeftFileIsOnlyOneWrittenForTheSameTarget) {
    struct Case {
        const char* name;
        const char* target;
        bool ignoringCase;
        bool left;
    };
    const Case cases[] = {
        {".quildor-abcdefghij-reinf.inp", "reinf.inp", false, true},
        {".quildor-abcdefghij-REINF.INP", "reinf.inp", true, true},    // one file where case is ignored
        {".quildor-abcdefghij-REINF.INP", "reinf.inp", false, false},  // another file where it is not
        {".quildor-abcdefghij-notes.txt", "reinf.inp", false, false},  // another target's
        {".quildor-abcdefghij", "reinf.inp", false, false},            // whose, nobody can tell
        {".quildor-abcdefghij-reinf.inp.bak", "reinf.inp", false, false},
        {"reinf.inp", "reinf.inp", false, false},
        {".quildor-abcdefghij-reinf.inp", "", false, false},
        {".quildor-ABCDEFGHIJ-reinf.inp", "reinf.inp", true, false},  // not a name this program makes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLeftFileOf(c.name, c.target, c.ignoringCase), c.left) << c.name << " for " << c.target;
    }
}

}  // namespace
}  // namespace quildor::files::policy
