// Every path through a table line (the fast paths and the general reader)
// must give what the general reader gives, bit for bit, with the same
// diagnostics: the fixed-column reader and the reader of numbers between
// blanks at every instruction level the machine has, and the reader of lines
// that come in pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "records/fixed_columns.h"
#include "records/free_layout.h"
#include "records/general_reader.h"
#include "records/long_line_parser.h"
#include "records/test_seam.h"
#include "simd/kernels.h"
#include "simd/test_seam.h"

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
        static const char* const kOdd[] = {
            "  1.0e-5", " 1.2.3.4", "   -    ",  "12345678", "   1-2.0", "   1.5 x", "     -0.", "      .5", "     5. ",
            "  +1.250", "   1,250", "\t  1.250", "-1234567", " 9999999", "     -.0", "       .", "  -1.2-3", "   7.000",
            "  x24.00", "x  24.00", "  24.00x",  "  1.2.50", "    1. 5", "        ", "    1.5e", "   1 2 3"};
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
        static const std::string kPieces[] = {" ",         "  ",        "\t",
                                              "-",         "+",         ".",
                                              "0",         "7",         "12",
                                              "3.5",       "e",         "D2",
                                              "x",         ",",         "\r",
                                              "-0",        "1e5",       ".25",
                                              "-.",        "1e+",       "1d-",
                                              "123456789", "0.0000001", "99999999999999999999",
                                              "1e400",     "-1e-400",   "0.000000000000000000001"};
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

    // A number as tables write them between blanks: mostly short, some of
    // eight characters or more, with signs, exponents, twenty-digit
    // mantissas, values near a rounding boundary, or not a number at all.
    std::string BlankSeparatedNumber() {
        static const char* const kOdd[] = {"+3",
                                           "-0",
                                           "-0.000",
                                           "5.",
                                           ".5",
                                           "-.5",
                                           "12345678",
                                           "-1234.56",
                                           "1234567",
                                           "-123456",
                                           "1e5",
                                           "2.5E-3",
                                           "1d2",
                                           "-7D+1",
                                           "1e",
                                           "1.5e+",
                                           "x",
                                           "1,5",
                                           "1.2.3",
                                           "-",
                                           "+",
                                           ".",
                                           "1-2",
                                           "0.0000001",
                                           "123456789",
                                           "7.0001234567890123456",
                                           "-17.095844708832206311",
                                           "0.35047700186542369181",
                                           "1.0000000000000000000",
                                           "9007199254740993",
                                           "9007199254740993.000",
                                           "0.1000000000000000055511151231257827",
                                           "4.9406564584124654e-324",
                                           "2.2250738585072011e-308",
                                           "1.7976931348623159e308",
                                           "99999999999999999999",
                                           "0.30000000000000001665"};
        if (Pick(8) == 0) return kOdd[Pick(std::size(kOdd))];
        std::string number;
        if (Pick(4) == 0) number += '-';
        const unsigned digits = 1 + Pick(5);
        const unsigned point = Pick(digits + 2);
        for (unsigned i = 0; i < digits; ++i) {
            if (i == point) number += '.';
            number += static_cast<char>('0' + Pick(10));
        }
        return number;
    }

    // Numbers between blanks of every kind: one space, several, tabs, blanks
    // before and after, a lone CR at the end, fewer than sixteen numbers or
    // more; a quarter cut or filled with blanks to a length at a vector
    // block's edge.
    std::string BlankSeparatedLine() {
        static const char* const kBlanks[] = {" ", " ", " ", "  ", "\t", "\t", " \t", "   "};
        static const std::size_t kEdges[] = {8,   9,   15,  16,  17,  31,  32,  33,  63,  64,  65, 127,
                                             128, 129, 191, 192, 193, 255, 256, 257, 511, 512, 513};
        std::string line = Pick(5) == 0 ? std::string(1 + Pick(3), Pick(2) ? ' ' : '\t') : "";
        const unsigned count = Pick(10) == 0 ? Pick(24) : 16;
        for (unsigned i = 0; i < count; ++i) {
            if (i > 0) line += kBlanks[Pick(std::size(kBlanks))];
            line += BlankSeparatedNumber();
        }
        if (Pick(6) == 0) line.append(1 + Pick(3), ' ');
        if (Pick(10) == 0) line += '\r';
        if (Pick(4) == 0) {
            const std::size_t length = kEdges[Pick(std::size(kEdges))];
            if (line.size() > length) {
                line.resize(length);
            } else {
                line.append(length - line.size(), ' ');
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
    for (simd::Level level : simd::kLevels) {
        if (level == simd::Level::None) continue;
        ++levels;
        simd::testing::UseKernels(simd::testing::KernelsFor(level));
        LineMaker maker(20261218);
        int taken = 0, around = 0;
        for (int i = 0; i < 100000; ++i) {
            const std::string line = maker.FixedLine();
            ASSERT_EQ(line.size(), fixed::kLineLength);
            RecordDiagnostics expectedDiagnostics, gotDiagnostics;
            const ReinforcementRecord expected = ParseNumberByNumber(line, expectedDiagnostics);
            const ReinforcementRecord got = ParseReinforcementRecord(line, gotDiagnostics);
            ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
            if (::testing::Test::HasFatalFailure()) break;
            double values[fixed::kColumns];
            std::uint8_t starts[fixed::kColumns];
            const std::uint16_t columns = fixed::ReadColumns(line.data(), values, starts);
            taken += columns == fixed::kAllColumns;
            around += columns != fixed::kAllColumns && fixed::MostlyColumns(columns);
        }
        // Many lines are in the layout: the fixed reader took them itself;
        // most others it read but for a column or two, and the general
        // reader read only those.
        EXPECT_GT(taken, 20000) << simd::testing::KernelsFor(level).name;
        EXPECT_GT(around, 40000) << simd::testing::KernelsFor(level).name;
    }
    simd::testing::UseLevel(std::nullopt);
    EXPECT_GE(levels, 1);
}

// Blocks of lines in Mathcad's layout or near it, each ended by LF, CR LF
// or CR CR LF, the last one perhaps cut off: at every level the layout
// line reader reads the lines from the block's start up to the first that
// the fixed-column reader does not read whole or that no LF or CR LF ends,
// each as the general reader reads it.
TEST(Readers, TheLayoutLineReaderTakesTheLinesInTheLayoutAndStops) {
    for (simd::Level level : simd::kLevels) {
        if (level == simd::Level::None) continue;
        const simd::Kernels& kernels = simd::testing::KernelsFor(level);
        LineMaker maker(20270104);
        for (int round = 0; round < 3000; ++round) {
            std::string block;
            std::vector<std::size_t> ends;  // past each line in the layout that leads
            bool leading = true;
            const unsigned count = 1 + maker.Pick(12);
            for (unsigned i = 0; i < count; ++i) {
                const std::string line = maker.FixedLine();
                double values[fixed::kColumns];
                std::uint8_t starts[fixed::kColumns];
                const bool inLayout = kernels.readColumns(line.data(), values, starts) == fixed::kAllColumns;
                static const char* const kEnds[] = {"\n", "\r\n", "\r\r\n"};
                const char* end = kEnds[maker.Pick(20) == 0 ? 2 : maker.Pick(2)];
                block += line;
                // The last line's end cut off, or missing.
                if (i + 1 == count && maker.Pick(3) == 0) end = maker.Pick(2) ? "\r" : "";
                block += end;
                leading = leading && inLayout && (std::string(end) == "\n" || std::string(end) == "\r\n");
                if (leading) ends.push_back(block.size());
            }
            fixed::LayoutLines read;
            const std::size_t got =
                kernels.readLayoutLines(block.data(), block.size(), &read.values[0][0], read.ends, count);
            ASSERT_EQ(got, ends.size()) << kernels.name << ", round " << round;
            std::size_t begin = 0;
            for (std::size_t i = 0; i < got; ++i) {
                ASSERT_EQ(read.ends[i], ends[i]) << kernels.name << ", round " << round;
                const std::string line = block.substr(begin, fixed::kLineLength);
                RecordDiagnostics diagnostics;
                const ReinforcementRecord expected = ParseNumberByNumber(line, diagnostics);
                for (std::size_t field = 0; field < kRecordFieldCount; ++field) {
                    ASSERT_TRUE(SameBits(RecordField(expected, field), read.values[i][field]))
                        << kernels.name << ", field " << field << " in \"" << line << '"';
                }
                begin = ends[i];
            }
        }
    }
}

// A line in Mathcad's layout but for one column or two (a letter, a comma, a
// stray sign or point, a number run on across a column's edge), at every
// column: the fixed-column reader reads the other columns, and the general
// reader reads the line around them, as it reads the whole line.
TEST(Readers, ALineOffTheLayoutInAColumnIsReadAroundIt) {
    static const char* const kPieces[] = {"  x24.00",
                                          "x  24.00",
                                          "  24.00x",
                                          "       x",
                                          "   1,250",
                                          "  +1.250",
                                          "   1-2.0",
                                          "  1.2.50",
                                          " 1.0e-05",
                                          "    1.5e",
                                          "   1.5e ",
                                          "12345678",
                                          "-1234567",
                                          "\t  1.250",
                                          "   -    ",
                                          "       .",
                                          "    1. 5",
                                          "   1 2 3",
                                          "        ",
                                          "    1.5e"
                                          "-3     1",
                                          "    2.5d"
                                          "+1  -7.5",
                                          "   1.5E0"
                                          "12  0.50",
                                          "       1"
                                          "23456789",
                                          "  -0.125"
                                          "x       "};
    const std::string base =
        "       1     101   7.000   12.00   5.000   1.000       0   10.50"
        "   2.250   0.333 0.01250  -1.250   3.000       0    -0.5   14.90";
    int levels = 0;
    for (simd::Level level : simd::kLevels) {
        if (level == simd::Level::None) continue;
        ++levels;
        simd::testing::UseKernels(simd::testing::KernelsFor(level));
        int lines = 0, around = 0;
        for (const std::string piece : kPieces) {
            for (std::size_t column = 0; column * fixed::kColumnWidth + piece.size() <= base.size(); ++column) {
                std::string line = base;
                line.replace(column * fixed::kColumnWidth, piece.size(), piece);
                RecordDiagnostics expectedDiagnostics, gotDiagnostics;
                const ReinforcementRecord expected = ParseNumberByNumber(line, expectedDiagnostics);
                const ReinforcementRecord got = ParseReinforcementRecord(line, gotDiagnostics);
                ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
                if (HasFatalFailure()) break;
                double values[fixed::kColumns];
                std::uint8_t starts[fixed::kColumns];
                const std::uint16_t columns = fixed::ReadColumns(line.data(), values, starts);
                ++lines;
                around += columns != fixed::kAllColumns && fixed::MostlyColumns(columns);
            }
        }
        EXPECT_EQ(around, lines) << simd::testing::KernelsFor(level).name;
    }
    simd::testing::UseLevel(std::nullopt);
    EXPECT_GE(levels, 1);
}

// The reader of numbers between blanks, at every level, must read what it
// takes as the general reader does; and it must take the lines it is meant
// for. At level None it takes none.
TEST(Readers, TheBlankSeparatedReaderAgreesAtEveryLevel) {
    for (simd::Level level : simd::kLevels) {
        simd::testing::UseKernels(simd::testing::KernelsFor(level));
        LineMaker maker(1812);
        int taken = 0;
        for (int i = 0; i < 100000; ++i) {
            const std::string line = maker.BlankSeparatedLine();
            RecordDiagnostics expectedDiagnostics, gotDiagnostics;
            const ReinforcementRecord expected = ParseNumberByNumber(line, expectedDiagnostics);
            const ReinforcementRecord got = ParseReinforcementRecord(line, gotDiagnostics);
            ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
            if (HasFatalFailure()) break;
            double values[kRecordFieldCount];
            std::size_t starts[kRecordFieldCount], fields = 0, extra = 0;
            taken += free_layout::Read(line, values, starts, fields, extra);
        }
        const char* const where = simd::testing::KernelsFor(level).name;
        if (level == simd::Level::None) {
            EXPECT_EQ(taken, 0) << where;
        } else {
            EXPECT_GT(taken, 10000) << where;
        }
    }
    simd::testing::UseLevel(std::nullopt);
}

TEST(Readers, TheQuickReaderAgreesWithTheGeneralOne) {
    LineMaker maker(4711);
    for (int i = 0; i < 100000; ++i) {
        const std::string line = maker.FreeLine();
        RecordDiagnostics expectedDiagnostics, gotDiagnostics;
        const ReinforcementRecord expected = ParseNumberByNumber(line, expectedDiagnostics);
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
        const ReinforcementRecord expected = ParseNumberByNumber(line, expectedDiagnostics);
        ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line);
        if (HasFatalFailure()) return;
    }
    // Numbers longer than any double needs, and far apart.
    const std::string longNumbers[] = {
        std::string(2000, '9') + " " + "0." + std::string(3000, '0') + "1 -" + std::string(900, '1') + "e-900 5",
        "1" + std::string(1000, '0') +
            "e-1000 2.4703282292062327208828439643411068618252990130716238221279284125"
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
        const ReinforcementRecord expected = ParseNumberByNumber(line, expectedDiagnostics);
        ExpectSame(expected, expectedDiagnostics, got, gotDiagnostics, line.substr(0, 60));
    }
}

}  // namespace
}  // namespace quildor
