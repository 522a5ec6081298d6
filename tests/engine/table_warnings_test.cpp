/*
 * Pins the exact wording, column and order of the warnings that one table line gives. WarningsFor
 * parses a line, puts in the carried values if it is a continuation, and formats what
 * CheckTableLine finds. The tests compare the whole list, so an extra, missing or reordered
 * warning fails them.
 */
#include "quildor/table_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quildor {
namespace {

// The table name and line number 7 are fixed, so expected texts begin with "REINF.PRN:7:" and only
// the column after that depends on the line.
std::vector<std::string> WarningsFor(const std::string& line, bool continuation = false, double carriedCode = 0,
                                     double carriedKey = 0) {
    RecordDiagnostics diagnostics;
    ReinforcementRecord record = ParseReinforcementRecord(line, diagnostics);
    // The carried values go in after parsing, so the diagnostics still describe the line as it was
    // read.
    if (continuation) {
        record.lineCode = carriedCode;
        record.unitKey = carriedKey;
    }
    std::vector<std::string> texts;
    for (const TableWarning& w : CheckTableLine(7, record, continuation, diagnostics)) {
        texts.push_back(FormatTableWarning("REINF.PRN", w));
    }
    return texts;
}

using Texts = std::vector<std::string>;

TEST(TableWarnings, NameWhatLooksWrongAndWhere) {
    EXPECT_EQ(WarningsFor("1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\n"), Texts{});
    EXPECT_EQ(WarningsFor("1 101 7\n"), Texts{});  // short lines are ordinary
    // Columns count from 1: the comma is the second character. Field 1 keeps its 1, so the zeros
    // start at field 2.
    EXPECT_EQ(WarningsFor("1,5 101\n"), Texts{"REINF.PRN:7:2: reading stopped at ',': no number starts there; "
                                              "fields 2 to 16 read as 0"});
    // Fifteen numbers, each with a space, take 30 characters, which puts x at 31 and leaves a
    // single field, hence the singular wording.
    EXPECT_EQ(WarningsFor("1 2 3 4 5 6 7 8 9 1 1 1 1 1 1 x\n"),
              Texts{"REINF.PRN:7:31: reading stopped at 'x': no number starts there; "
                    "field 16 reads as 0"});
    EXPECT_EQ(WarningsFor("1\x01\n"), Texts{"REINF.PRN:7:2: reading stopped at byte 0x01: no number starts there; "
                                            "fields 2 to 16 read as 0"});
    EXPECT_EQ(WarningsFor("1 2 \xE9\n"), Texts{"REINF.PRN:7:5: reading stopped at byte 0xE9: no number starts there; "
                                               "fields 3 to 16 read as 0"});
    EXPECT_EQ(WarningsFor("1 101 0 0 0 0 0 0 0 0 0 0 0 0 0 0 99\n"),
              Texts{"REINF.PRN:7:35: more than sixteen numbers; those after the sixteenth are "
                    "not read"});
    // The column is where the number stands in the input, but the width is that of the printed
    // value: 1000 at column 22 prints as 1000000, seven characters for six columns.
    EXPECT_EQ(WarningsFor("1 101 0 12345 0 10 0 1000 0 0 0 0 0 0 0 1000\n"),
              (Texts{"REINF.PRN:7:9: whole4 prints as 12345, wider than its 4 columns; the rest "
                     "of the line shifts right",
                     "REINF.PRN:7:17: digitA prints as 10, wider than its 1 column; the rest of "
                     "the line shifts right",
                     "REINF.PRN:7:22: scaled1 prints as 1000000, wider than its 6 columns; the "
                     "rest of the line shifts right",
                     "REINF.PRN:7:41: whole3 prints as 1000, wider than its 3 columns; the rest "
                     "of the line shifts right"}));
}

TEST(TableWarnings, WithinALineStandInColumnOrder) {
    // The width warning at column 9 must come before the stop at column 15.
    EXPECT_EQ(WarningsFor("1 101 0 12345 x\n"),
              (Texts{"REINF.PRN:7:9: whole4 prints as 12345, wider than its 4 columns; the rest "
                     "of the line shifts right",
                     "REINF.PRN:7:15: reading stopped at 'x': no number starts there; fields 5 "
                     "to 16 read as 0"}));
}

TEST(TableWarnings, NameTheTableAsItIsCalled) {
    EXPECT_EQ(FormatTableWarning("Reinf.prn", {3, 7, "text"}), "Reinf.prn:3:7: text");
}

TEST(TableWarnings, AContinuationIsNotBlamedForTheCarriedValues) {
    // 123 and 2000000 replace the -1 and 0 read here; they stand nowhere in this line's text, so
    // no warning may point at them.
    EXPECT_EQ(WarningsFor("-1 0 0 1\n", true, 123, 2000000), Texts{});
}

}  // namespace
}  // namespace quildor
