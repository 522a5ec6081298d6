// Every path through a table line (fast paths and the general reader) must give what the general reader gives,
// bit for bit, with the same diagnostics: the fixed-column reader at every
// instruction level the machine has, the quick reader, and the reader of
// lines that come in pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixed_columns.h"
#include "long_line_parser.h"
#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "number_by_number.h"

namespace quildor {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Fails the test with the line when the two readings differ anywhere.
void ExpectSame(const ReinforcementRecord& expected, const RecordDiagnostics& expectedDiagnostics,
                const ReinforcementRecord& got, const RecordDiagnostics& gotDiagnostics, const std::string& line) {
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
        ASSERT_TRUE(SameBits(RecordField(expected, i), RecordField(got, i)))
            << "field " << i << ": " << RecordField(expected, i) << " / " << RecordField(got, i) << " in \"" << line
            << '"';
        ASSERT_EQ(expectedDiagnostics.fieldStart[i], gotDiagnostics.fieldStart[i]) << "field " << i << " in " << line;
    }
    ASSERT_EQ(expectedDiagnostics.fieldsRead, gotDiagnostics.fieldsRead) << line;
    ASSERT_EQ(expectedDiagnostics.stopOffset, gotDiagnostics.stopOffset) << line;
    if (expectedDiagnostics.stopOffset != std::string_view::npos) {
        ASSERT_EQ(expectedDiagnostics.stopCharacter, gotDiagnostics.stopCharacter) << line;
    }
    ASSERT_EQ(expectedDiagnostics.extraNumberOffset, gotDiagnostics.extraNumberOffset) << line;
}

// Lines of every kind: Mathcad's columns, numbers between blanks, and
// anything the grammar knows, whole or broken.
class LineMaker {
public:
    explicit LineMaker(unsigned seed) : m_random(seed) {}

    // A column of eight, mostly as Mathcad writes it.
    std::string Column() {
        static const char* const kOdd[] = {"  1.0e-5", " 1.2.3.4", "   -    ", "12345678", "   1-2.0", "   1.5 x",
                                           "     -0.", "      .5", "     5. ", "  +1.250", "   1,250", "\t  1.250",
                                           "-1234567", " 9999999", "     -.0", "       .", "  -1.2-3", "   7.000"};
        if (Pick(12) == 0) return kOdd[Pick(std::size(kOdd))];
        std::string number;
        if (Pick(4) == 0) number += '-';
        const unsigned digits = 1 + Pick(6);
        const unsigned point = Pick(digits + 2);  // past the digits: no point
        for (unsigned i = 0; i < digits; ++i) {
            if (i == point) number += '.';
            number += static_cast<char>('0' + Pick(10));
        }
        if (point == digits) number += '.';
        if (number.size() > 7) number.resize(7);
        return std::string(8 - number.size(), ' ') + number;
    }

    std::string FixedLine() {
        std::string line;
        for (int i = 0; i < 16; ++i) line += Column();
        return line;
    }

    // Numbers between blanks and pieces of the grammar, as the decimal
    // reader's tests have them.
    std::string FreeLine() {
        static const std::string kPieces[] = {" ",  "  ",  "\t",   "-",  "+",   ".",         "0",         "7",
                                              "12", "3.5", "e",    "D2", "x",   ",",         "\r",        "-0",
                                              "1e5", ".25", "-.",   "1e+", "1d-", "123456789", "0.0000001",
                                              "99999999999999999999", "1e400", "-1e-400", "0.000000000000000000001"};
        std::string line;
        const unsigned count = Pick(40);
        for (unsigned k = 0; k < count; ++k) {
            if (Pick(6) == 0) {
                line += kPieces[Pick(std::size(kPieces))];
            } else {
                line.append(1 + Pick(4), ' ');
                line += std::to_string(Pick(100000));
                if (Pick(2)) {
                    line += '.';
                    line += std::to_string(Pick(1000));
                }
            }
        }
        return line;
    }

    unsigned Pick(std::size_t below) { return static_cast<unsigned>(m_random() % below); }

private:
    std::mt19937 m_random;
};

TEST(Readers, TheFixedColumnReaderAgreesAtEveryLevelTheMachineHas) {
    int levels = 0;
    for (fixed::Level level : {fixed::Level::Sse2, fixed::Level::Avx2, fixed::Level::Avx512}) {
        if (!fixed::LevelAvailable(level)) continue;
        ++levels;
        fixed::testing::UseLevel(level);
        LineMaker maker(20261218);
        int taken = 0;
        for (int i = 0; i < 100000; ++i) {
            const std::string line = maker.FixedLine();
            ASSERT_EQ(line.size(), fixed::kLineLength);
            RecordDiagnostics expectedDiagnostics, gotDiagnostics;
            const ReinforcementRecord expected = testing::ParseNumberByNumber(line, expectedDiagnostics);
            const ReinforcementRecord got = ParseReinforcementRecord(line, gotDiagnostics);
            ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
            if (::testing::Test::HasFatalFailure()) break;
            double values[fixed::kColumns];
            std::uint8_t starts[fixed::kColumns];
            taken += fixed::ReadFixedColumns(line.data(), values, starts);
        }
        // Most lines are in the layout: the fixed reader took them itself.
        EXPECT_GT(taken, 20000) << fixed::LevelName(level);
    }
    fixed::testing::UseLevel(std::nullopt);
    EXPECT_GE(levels, 1);
}

TEST(Readers, TheQuickReaderAgreesWithTheGeneralOne) {
    LineMaker maker(4711);
    for (int i = 0; i < 100000; ++i) {
        const std::string line = maker.FreeLine();
        RecordDiagnostics expectedDiagnostics, gotDiagnostics;
        const ReinforcementRecord expected = testing::ParseNumberByNumber(line, expectedDiagnostics);
        const ReinforcementRecord got = ParseReinforcementRecord(line, gotDiagnostics);
        ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
        if (HasFatalFailure()) return;
    }
}

// A line in pieces of any size, as the table reader hands on a line longer
// than its buffer.
TEST(Readers, ALineInPiecesReadsAsTheWholeLine) {
    LineMaker maker(99);
    std::mt19937 random(5);
    for (int i = 0; i < 50000; ++i) {
        const std::string line = i % 3 == 0 ? maker.FixedLine() : maker.FreeLine();
        LongLineParser parser;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t size = 1 + random() % (i % 2 ? 3 : 40);
            parser.Feed(std::string_view(line).substr(at, size));
            at += size;
        }
        ReinforcementRecord got;
        RecordDiagnostics expectedDiagnostics, gotDiagnostics;
        parser.Finish(got, gotDiagnostics);
        const ReinforcementRecord expected = testing::ParseNumberByNumber(line, expectedDiagnostics);
        ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
        if (HasFatalFailure()) return;
    }
    // Numbers longer than any double needs, and far apart.
    const std::string longNumbers[] = {
        std::string(2000, '9') + " " + "0." + std::string(3000, '0') + "1 -" + std::string(900, '1') + "e-900 5",
        "1" + std::string(1000, '0') + "e-1000 2.4703282292062327208828439643411068618252990130716238221279284125"
                                       "033775363510437593264991818081799618989828234772285886546332835517796989"
                                       "819938739800539093906315035659515570226392290858392449105184435931802849"
                                       "936536152500319370457678249219365623669863658480757001585769269903706311"
                                       "928279558551332927834338409351978015531246597263579574622766465272827220"
                                       "05686661908662790e-324 1",
        std::string(100000, ' ') + "1" + std::string(100000, ' ') + "2 x",
    };
    for (const std::string& line : longNumbers) {
        LongLineParser parser;
        for (std::size_t at = 0; at < line.size(); at += 7) parser.Feed(std::string_view(line).substr(at, 7));
        ReinforcementRecord got;
        RecordDiagnostics expectedDiagnostics, gotDiagnostics;
        parser.Finish(got, gotDiagnostics);
        const ReinforcementRecord expected = testing::ParseNumberByNumber(line, expectedDiagnostics);
        ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line.substr(0, 60));
    }
}

}  // namespace
}  // namespace quildor
