/*
 * Checks the decisions made before an output file replaces whatever stands at its path. The
 * decisions work on plain values, a FileFacts, a name, the identity of the folder and the
 * ProtectedFile to keep, so the tests build these by hand and touch no disk. Names are judged
 * separately, both those Windows reserves and those of temporary files.
 */
#include "replace_policy.h"

#include <gtest/gtest.h>

namespace quildor::files::policy {
namespace {

TEST(ReplacePolicy, NamesWindowsTakesForDevicesOrStreams) {
    struct Case {
        const char* path;
        bool reserved;
    };
    // Only the last part of the path counts, up to its first dot, ignoring case and blanks before
    // the dot: "nul .inp" is reserved, ".nul" is not. A colon marks a stream unless it follows a
    // drive letter, as in "C:reinf.inp".
    const Case cases[] = {
        {"NUL", true},          {"nul.inp", true},        {"Con", true},           {"PRN.txt", true},
        {"aux", true},          {"COM1", true},           {"com9.inp", true},      {"LPT1", true},
        {"lpt9.x.y", true},     {"nul .inp", true},       {"out\\NUL", true},      {"C:\\data\\com3.inp", true},
        {"reinf.inp:extra", true}, {"dir/a:b", true},
        {"reinf.inp", false},   {"COM0", false},          {"COM10", false},        {"LPT", false},
        {"nullify.inp", false}, {"console.inp", false},   {"C:reinf.inp", false},  {"C:\\data\\reinf.inp", false},
        {"auxiliary", false},   {".nul", false},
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
    // Near misses: nothing or too little after the prefix, capitals, eleven letters, no leading
    // dot, and a slash inside.
    for (const char* other : {".quildor-", ".quildor-abc", ".quildor-ABCDEFGHIJ", ".quildor-abcdefghijk",
                              "quildor-abcdefghij", ".quildor-abcde/ghij", "reinf.inp"}) {
        EXPECT_FALSE(IsTemporaryName(other)) << other;
    }
}

}  // namespace
}  // namespace quildor::files::policy
