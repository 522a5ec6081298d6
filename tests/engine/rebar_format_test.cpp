/*
 * Pins the exact text of the output lines and the number conversions behind them. A record filled
 * in by hand goes through the data line formatter, and the result is compared byte for byte, at
 * the column limits and with values too wide for their columns. OverflowingFields reports the
 * latter as a bit mask, where bit i stands for field i in RecordField's order. The other tests
 * cover rounding, description lines with their continuation mark, and the lookup of unit headers
 * by key.
 */
#include "quildor/rebar_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "output_lines/unit_headers.h"

namespace quildor {
namespace {

// The value 7 in discarded appears nowhere in the expected line, so the tests also show that this
// field is not printed. Several tests change one field of this record and compare against its
// line, so a change here shifts their expected text too.
ReinforcementRecord WorkedExample() {
    ReinforcementRecord r;
    r.lineCode = 1;
    r.unitKey = 101;
    r.discarded = 7;
    r.whole4 = 12;
    r.whole2 = 5;
    r.digitA = 1;
    r.digitB = 0;
    r.scaled = {10.5, 2.25, 0.333, 0.0125, -1.25, 3, 0, 0};
    r.whole3 = 14.9;
    return r;
}

TEST(DataLine, TheWorkedExampleByteForByte) {
    EXPECT_EQ(FormatDataLine(WorkedExample()),
              " "
              " 1"
              "101"
              "       "
              "  12"
              " 5"
              "1"
              "0"
              " 10500"
              "  2250"
              "   333"
              "    13"
              " -1249"
              "  3000"
              "     0"
              "     0"
              " 14"
              "   \n");
    EXPECT_EQ(FormatDataLine(WorkedExample()).size(), 76u);
}

TEST(DataLine, AKeyFromOneThousandUpTakesFiveColumns) {
    ReinforcementRecord r = WorkedExample();
    r.unitKey = 1001;
    const std::string line = FormatDataLine(r);
    EXPECT_EQ(line.substr(0, 13), "  1 1001     ");
    // Both key forms fill the same 13 characters: three columns and seven blanks, or five columns
    // and five blanks. The rest of the line therefore stays in place.
    EXPECT_EQ(line.substr(13), FormatDataLine(WorkedExample()).substr(13));

    r.unitKey = 999.5;  // compared as read, printed truncated
    EXPECT_EQ(FormatDataLine(r).substr(0, 13), "  1999       ");
    r.unitKey = 1000;
    EXPECT_EQ(FormatDataLine(r).substr(0, 13), "  1 1000     ");
}

TEST(DataLine, ZerosAndWideValues) {
    EXPECT_EQ(FormatDataLine(ReinforcementRecord{}),
              "  0  0          0 000     0     0     0     0     0     0     0     0  0   \n");

    ReinforcementRecord r = WorkedExample();
    r.whole3 = 1000;
    const std::string wide = FormatDataLine(r);
    // A value too wide for its column is printed whole and lengthens the line: 1000 needs four
    // characters where three are reserved, so 76 becomes 77.
    EXPECT_EQ(wide.size(), 77u);
    EXPECT_EQ(wide.substr(69), "1000   \n");
    EXPECT_EQ(OverflowingFields(r), 1u << 15);

    // The widest values there are still fit the line buffer.
    ReinforcementRecord extreme;
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
        RecordField(extreme, i) = -std::numeric_limits<double>::infinity();
    }
    const std::string longest = FormatDataLine(extreme);
    EXPECT_LE(longest.size(), kMaxDataLineLength);
    EXPECT_EQ(longest.substr(0, 24), " -2147483648-2147483648 ");
    // Bit 2 stays clear because the discarded field is not printed and so cannot overflow.
    EXPECT_EQ(OverflowingFields(extreme), 0xFFFFu & ~(1u << 2));
}

TEST(DataLine, FieldsFitAtTheEdgesOfTheirColumns) {
    ReinforcementRecord r;
    r.lineCode = -9;
    r.unitKey = -99;
    r.whole4 = 9999;
    r.whole2 = 99;
    r.digitA = 9;
    r.digitB = 0;
    // Both values just fit six characters after scaling: -100000.4 plus a half truncates to
    // -99999, and 999999.4 plus a half truncates to 999999.
    r.scaled = {-100.0004, 999.9994, 0, 0, 0, 0, 0, 0};
    r.whole3 = -99;
    EXPECT_EQ(OverflowingFields(r), 0u);
    // Scaled and rounded this gives 1000000, seven characters for six columns. scaled starts at
    // field 7, so its second element is bit 8; digitA is bit 5.
    r.scaled[1] = 999.9995;
    r.digitA = 10;
    EXPECT_EQ(OverflowingFields(r), (1u << 5) | (1u << 8));
}

struct ConversionCase {
    double value;
    std::int32_t whole;
    std::int32_t thousandths;
};

// The half is added whatever the sign, and the sum is then truncated toward zero, so negative
// values do not mirror positive ones: 1.2345 gives 1235, but -1.25 gives -1250 + 0.5 = -1249.5 and
// so -1249. Values beyond 32 bits stop at the nearest limit, and NaN gives 0.
TEST(ValueConversions, WholeTruncatesAndThousandthsAddAHalfFirst) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const ConversionCase cases[] = {
        {14.9, 14, 14900},
        {-1.7, -1, -1699},
        {2.9, 2, 2900},
        {-2.9, -2, -2899},
        {0.0005, 0, 1},
        {0.0004, 0, 0},
        {1.2345, 1, 1235},
        {-1.25, -1, -1249},
        {-1.2503, -1, -1249},
        {-1.2507, -1, -1250},
        {-0.002, 0, -1},
        {-0.0014, 0, 0},
        {0.0125, 0, 13},
        {3e9, 2147483647, 2147483647},
        {-3e9, -2147483647 - 1, -2147483647 - 1},
        {kInf, 2147483647, 2147483647},
        {-kInf, -2147483647 - 1, -2147483647 - 1},
        {std::nan(""), 0, 0},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(ToWhole(c.value), c.whole) << c.value;
        EXPECT_EQ(ToThousandths(c.value), c.thousandths) << c.value;
    }
}

TEST(DescriptionLine, IsAnAsteriskEightBlanksAndTheText) {
    EXPECT_EQ(FormatDescriptionLine(""), "*        \n");
    EXPECT_EQ(FormatDescriptionLine("Box culvert 3x2, Süd"), "*        Box culvert 3x2, Süd\n");
}

// The mark is written in place over the asterisk, so the line keeps its length; an empty string
// has no character to replace and must stay empty.
TEST(ContinuationMark, ReplacesTheFirstCharacterOnly) {
    std::string line = FormatDescriptionLine("x");
    MarkContinuation(line);
    EXPECT_EQ(line, "V        x\n");
    std::string empty;
    MarkContinuation(empty);
    EXPECT_EQ(empty, "");
}

struct UnitCase {
    double key;
    const char* header;  // nullptr: no unit
};

TEST(UnitHeaders, RangesAtTheirEdges) {
    const UnitCase cases[] = {
        {99.9, nullptr},
        {100, "U 1        Main Box  "},
        {399.99, "U 1        Main Box  "},
        {400, "U 1        Left End Wingwall  "},
        {500, "U 1        Left Begin Wingwall  "},
        {699.5, "U 1        Right End Wingwall "},
        {700, "U 1        Right Begin Wingwall "},
        {800, nullptr},
        {800.5, nullptr},
        {801, "U 1        Left Headwall "},
        {803, "U 1        Left Headwall "},
        {803.5, nullptr},
        {804, "U 1        Right Headwall "},
        {806.5, nullptr},
        {807, "U 1        Left Cutoff Wall "},
        {809.9, nullptr},
        {810, "U 1        Right Cutoff Wall "},
        {812, "U 1        Right Cutoff Wall "},
        {812.5, nullptr},
        {999, nullptr},
        {1000, nullptr},
        {-150, nullptr},
    };
    for (const UnitCase& c : cases) {
        const std::size_t unit = FindUnitHeader(c.key);
        if (c.header == nullptr) {
            EXPECT_EQ(unit, kUnitCount) << c.key;
        } else {
            // The assertion ends the test before an index equal to kUnitCount could read past the
            // table.
            ASSERT_LT(unit, kUnitCount) << c.key;
            EXPECT_EQ(UnitHeaderTable[unit].text, c.header) << c.key;
        }
    }
    for (const UnitHeader& unit : UnitHeaderTable) EXPECT_EQ(unit.text.substr(0, 11), "U 1        ");
}

}  // namespace
}  // namespace quildor
