/*
 * Checks what the record parser makes of a line: the field values, the diagnostics, and its
 * agreement with the general reader. Hand-written lines are parsed and flattened into a vector of
 * sixteen numbers, which the parameterized test compares with the expected list. Further tests
 * look at the continuation code and at the offsets reported for fields and for the place where
 * reading stopped. The last one feeds random lines to both readers and compares the results bit by
 * bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "records/general_reader.h"

namespace quildor {
namespace {

// Flattens the record through RecordField, so that one vector comparison covers named members and
// the scaled array alike, in line order.
std::vector<double> Fields(const ReinforcementRecord& record) {
    std::vector<double> fields;
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) fields.push_back(RecordField(record, i));
    return fields;
}

// The first numbers given, then zeros up to sixteen.
std::vector<double> Padded(std::vector<double> first) {
    // Fields that a line does not supply are expected to be zero, whether the line ended early or
    // reading stopped at something that is no number.
    first.resize(kRecordFieldCount, 0.0);
    return first;
}

struct ParseCase {
    const char* name;
    std::string line;
    std::vector<double> fields;
};

// GoogleTest finds this overload by the argument's type, so it must stay in the namespace of
// ParseCase. Failures then show the case's name instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class RecordParsing : public ::testing::TestWithParam<ParseCase> {};

// The record of a line, its diagnostics aside.
ReinforcementRecord Parse(std::string_view line) {
    RecordDiagnostics diagnostics;
    return ParseReinforcementRecord(line, diagnostics);
}

TEST_P(RecordParsing, GivesTheFieldsInLineOrder) { EXPECT_EQ(Fields(Parse(GetParam().line)), GetParam().fields); }

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores. The cases also fix the grammar: a sign glued to a number starts the next one, so
// 2.5-3 reads as 2.5 and -3, while an exponent letter without digits keeps the 1.5 before it and
// ends the reading.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordParsing,
    ::testing::Values(
        ParseCase{"Full",
                  "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9\n",
                  {1, 101, 7, 12, 5, 1, 0, 10.5, 2.25, 0.333, 0.0125, -1.25, 3, 0, 0, 14.9}},
        ParseCase{"Blank", "\n", Padded({})}, ParseCase{"Empty", "", Padded({})},
        ParseCase{"Short", "3 204 1\n", Padded({3, 204, 1})}, ParseCase{"LetterThird", "1 2 x 4 5\n", Padded({1, 2})},
        ParseCase{"DecimalComma", "1,5 2 3\n", Padded({1})},
        ParseCase{"ExponentWithoutDigits", "1.5e 2 3\n", Padded({1.5})},
        ParseCase{"SignGlued", "2.5-3 4\n", Padded({2.5, -3, 4})}, ParseCase{"Tabs", "1\t2\t\t3\n", Padded({1, 2, 3})},
        ParseCase{"FortranExponent", "1.25D2 1d1\n", Padded({125, 10})}, ParseCase{"StraySign", "1 - 2\n", Padded({1})},
        ParseCase{"Seventeen",
                  "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n",
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        ParseCase{"LoneCarriageReturn", "1 2\r3\n", Padded({1, 2, 3})},
        // A whole physical line is one record, however long it is.
        ParseCase{"Mathcad8Wide",
                  "       1     101   7.000   12.00   5.000   1.000       0   10.50   2.250  "
                  " 0.333 0.01250  -1.250   3.000       0       0   14.90\n",
                  {1, 101, 7, 12, 5, 1, 0, 10.5, 2.25, 0.333, 0.0125, -1.25, 3, 0, 0, 14.9}}),
    [](const auto& info) { return info.param.name; });

TEST(RecordParsing, OnlyExactlyMinusOneIsAContinuationCode) {
    for (const char* text : {"-1", "-1.0", "-1.000", "-1e0", "-.1e1", "-10E-1"}) {
        EXPECT_EQ(Parse(text).lineCode, -1.0) << text;
    }
    // The last text has a blank after the sign: the sign alone is no number, so reading stops
    // there and the line code stays 0.
    for (const char* text : {"-1.0001", "-0.9999", "1", "-2", "- 1"}) {
        EXPECT_NE(Parse(text).lineCode, -1.0) << text;
    }
}

TEST(RecordDiagnostics, TellWhereEachFieldStartsAndWhereReadingStopped) {
    RecordDiagnostics d;
    ParseReinforcementRecord(" 1  22 x 4\n", d);
    EXPECT_EQ(d.fieldsRead, 2u);
    EXPECT_EQ(d.fieldStart[0], 1u);
    EXPECT_EQ(d.fieldStart[1], 4u);
    EXPECT_EQ(d.fieldStart[2], std::string_view::npos);
    // The x stands at offset 7, counted from 0 with the leading blank included.
    EXPECT_EQ(d.stopOffset, 7u);
    EXPECT_EQ(d.extraNumberOffset, std::string_view::npos);

    // The same diagnostics object is used again, so this also shows that a call clears the stop
    // offset left by the previous one.
    ParseReinforcementRecord("1 2 3\n", d);  // short, but nothing wrong in it
    EXPECT_EQ(d.fieldsRead, 3u);
    EXPECT_EQ(d.stopOffset, std::string_view::npos);

    ParseReinforcementRecord("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16   17\n", d);
    EXPECT_EQ(d.fieldsRead, 16u);
    // The sixteenth number ends before offset 38 and three blanks follow, so the seventeenth
    // starts at 41.
    EXPECT_EQ(d.extraNumberOffset, 41u);
}

// Plain lines are read by a fast path, the rest by the general reader; both must give the
// same record, bit for bit, whatever the line holds.
TEST(RecordParsing, TheFastPathAgreesWithTheNumberByNumberReading) {
    // The fixed seed and plain remainders give the same lines on every run, so a failure can be
    // repeated.
    std::mt19937 random(4711);
    const std::string pieces[] = {" ",  "  ",       "\t",  "-",   "+",  ".",         "0",        "7",
                                  "12", "3.5",      "e",   "D2",  "x",  ",",         "\r",       "\n",
                                  "-0", "99999999", ".25", "1e5", "-.", "123456789", "0.0000001"};
    for (int i = 0; i < 100000; ++i) {
        std::string line;
        const int count = static_cast<int>(random() % 60);
        for (int k = 0; k < count; ++k) {
            // Mostly numbers between blanks, as Mathcad writes them.
            if (random() % 8 == 0) {
                // These pieces are added without a blank in front, so they can run on from the
                // number before: 12 followed by 1e5 becomes 121e5.
                line += pieces[random() % std::size(pieces)];
                continue;
            }
            line.append(1 + random() % 6, ' ');
            line += std::to_string(random() % 100000);
            if (random() % 2) {
                line += '.';
                line += std::to_string(random() % 1000);
            }
        }
        if (random() % 2) line += "\n";
        RecordDiagnostics unused;
        const ReinforcementRecord quick = Parse(line);
        const ReinforcementRecord careful = ParseNumberByNumber(line, unused);
        for (std::size_t f = 0; f < kRecordFieldCount; ++f) {
            const double a = RecordField(quick, f);
            const double b = RecordField(careful, f);
            // Comparing bytes tells -0 from 0, which == would treat as equal.
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "field " << f << " of [" << line << "]";
        }
    }
}

}  // namespace
}  // namespace quildor
