// The data line checked against a plain reference written from the file
// format's column rules with snprintf, on edge values and many random
// records, in both layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "output_lines/fitting_data_line.h"
#include "quildor/rebar_format.h"

namespace quildor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Truncated toward zero; NaN is 0, beyond the 32-bit range its nearest end.
std::int32_t ReferenceWhole(double value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    if (truncated >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(truncated);
}

std::int32_t ReferenceThousandths(double value) {
    volatile double scaled = value * 1000.0;  // each step rounded on its own
    return ReferenceWhole(scaled + 0.5);
}

// The columns of each position as the file format gives them (the key's
// below 1000), the key's from 1000 up apart.
constexpr int kColumns[kRecordFieldCount] = {2, 3, 0, 4, 2, 1, 1, 6, 6, 6, 6, 6, 6, 6, 6, 3};
constexpr int kLongKeyColumns = 5;

bool InThousandths(std::size_t position) { return position >= 7 && position < 15; }

struct ReferenceLine {
    std::string text;
    std::uint32_t overflowing = 0;
};

// printf's right alignment is the file's: blanks before, the sign a column,
// a wider value whole.
void Put(ReferenceLine& line, std::int32_t value, int columns, std::size_t position) {
    char field[16];
    const int length = std::snprintf(field, sizeof field, "%*d", columns, static_cast<int>(value));
    if (length > columns) line.overflowing |= 1u << position;
    line.text += field;
}

// A blank, the fields in line order but the discarded one, the key
// followed by blanks to ten columns, three blanks, the newline.
ReferenceLine Reference(const ReinforcementRecord& r) {
    ReferenceLine line;
    line.text = " ";
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        if (position == 2) continue;
        const double value = RecordField(r, position);
        const bool longKey = position == 1 && value >= 1000;
        const int columns = longKey ? kLongKeyColumns : kColumns[position];
        Put(line, InThousandths(position) ? ReferenceThousandths(value) : ReferenceWhole(value), columns, position);
        if (position == 1) line.text.append(static_cast<std::size_t>(10 - columns), ' ');
    }
    line.text += "   \n";
    return line;
}

void ExpectAsReference(const ReinforcementRecord& record) {
    const ReferenceLine expected = Reference(record);
    ASSERT_EQ(FormatDataLine(record), expected.text);
    EXPECT_EQ(OverflowingFields(record), expected.overflowing);

    char buffer[kMaxDataLineLength + 1 + 16];
    std::uint32_t overflowing = ~0u;
    const std::size_t length = FormatDataLine(record, buffer, overflowing);
    // As the file holds it: CR LF at the end.
    ASSERT_EQ(std::string(buffer, length), expected.text.substr(0, expected.text.size() - 1) + "\r\n");
    EXPECT_EQ(overflowing, expected.overflowing);
}

// A fitting record: whole values, hundredths, thousandths, negatives in
// every field that has room for a sign.
ReinforcementRecord Fitting() {
    ReinforcementRecord r;
    r.lineCode = -9;
    r.unitKey = 101;
    r.discarded = 7;
    r.whole4 = -999;
    r.whole2 = 12;
    r.digitA = 9;
    r.digitB = 0;
    r.scaled = {10.5, 2.25, -0.333, 0.0125, -1.25, 99.99, 0, -99.9994};
    r.whole3 = 14.9;
    return r;
}

TEST(DataLineFastPath, TakesTheRecordsWhoseValuesFit) {
    const double kNan = std::nan("");
    struct Case {
        std::size_t position;
        double value;
        bool fast;
    };
    const Case cases[] = {
        {1, 101, true},     {1, -99, true},      {1, 999.9, true},     {1, 1000, true},     {1, 99999.9, true},
        {1, 100000, false}, {1, -100, false},    {0, -9.9, true},      {0, -10, false},     {0, 99.9, true},
        {0, 100, false},    {2, kNan, true},     {2, 1e300, true},     {5, -0.5, true},     {5, -1, false},
        {5, 10, false},     {7, 999.9994, true}, {7, 999.9995, false}, {7, -99.9994, true}, {7, -100.0005, false},
        {7, kNan, false},   {15, kInf, false},   {3, -kInf, false},    {3, 9999, true},
    };
    for (const Case& c : cases) {
        ReinforcementRecord record = Fitting();
        RecordField(record, c.position) = c.value;
        char line[kFittingDataLineLength];
        EXPECT_EQ(PutFittingDataLine(record, line), c.fast) << c.position << " " << c.value;
        ExpectAsReference(record);
    }
}

// Values at the edges of every width, of the rounding to thousandths and of
// the 32-bit range, with their neighbours.
std::vector<double> EdgeValues() {
    std::vector<double> values = {0.0,           -0.0,  0.5,          -0.5,         0.9999,       -0.9999,
                                  kInf,          -kInf, std::nan(""), 2147483647.0, 2147483648.0, -2147483648.0,
                                  -2147483649.0, 3e9,   -3e9,         1e300};
    for (double power = 1; power <= 1e7; power *= 10) {
        for (const double v : {power, power - 1, power - 0.5, power - 0.0005, power - 0.0004}) {
            values.push_back(v);
            values.push_back(-v);
            values.push_back(v / 1000);
            values.push_back(-v / 1000);
        }
    }
    for (const double v : {0.0004, 0.0005, 0.0014, 0.0015, 0.0125, 1.2345, 1.25, 1.2503, 1.2507, 999.9994, 999.9995,
                           99.9994, 99.9995, 100.0004, 100.0005, 999.5, 1000.0, 99999.9}) {
        values.push_back(v);
        values.push_back(-v);
    }
    return values;
}

TEST(DataLineReference, EveryFieldAtEveryEdgeValue) {
    const std::vector<double> values = EdgeValues();
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        for (const double value : values) {
            for (const double key : {101.0, 1001.0}) {
                ReinforcementRecord record;
                record.unitKey = key;
                RecordField(record, position) = value;
                SCOPED_TRACE(testing::Message() << "position " << position << " value " << value);
                ExpectAsReference(record);
            }
        }
    }
}

// A value that fits `columns` columns, as real tables hold them: whole, in
// hundredths or thousandths (scaled fields), or any fraction.
double FittingValue(std::mt19937_64& random, int columns, bool thousandths) {
    const double below = std::pow(10.0, columns);
    const double above = -std::pow(10.0, columns - 1);
    const double scale = thousandths ? 1000.0 : 1.0;
    const double v = std::uniform_real_distribution<double>(above + 1, below - 1)(random);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: return std::trunc(v) / scale;
        case 1: return std::trunc(v / 10) / (scale / 10);
        case 2: return std::trunc(v / 10) / 100;
        default: return v / scale;
    }
}

// Now and then, in a wild record, a value from the edges or one that may
// be too wide.
double RandomValue(std::mt19937_64& random, const std::vector<double>& edges, int columns, bool thousandths,
                   bool wild) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (wild && kind < 10) return edges[std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(random)];
    if (wild && kind < 20) return FittingValue(random, columns + 1, thousandths);
    return FittingValue(random, columns, thousandths);
}

TEST(DataLineReference, RandomRecords) {
    const std::vector<double> edges = EdgeValues();
    std::mt19937_64 random(20240611);
    std::size_t fastPath = 0;
    constexpr int kRecords = 200000;
    for (int n = 0; n < kRecords; ++n) {
        const bool wild = n % 4 == 0;
        ReinforcementRecord record;
        for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
            int columns = kColumns[position];
            if (position == 1 && n % 3 == 0) columns = kLongKeyColumns;
            RecordField(record, position) = RandomValue(random, edges, columns, InThousandths(position), wild);
        }
        SCOPED_TRACE(testing::Message() << "record " << n);
        ExpectAsReference(record);
        if (HasFailure()) return;
        char line[kFittingDataLineLength];
        const bool fast = PutFittingDataLine(record, line);
        fastPath += fast;
    }
    // The fast path builds the lines of most records; the rest reach the
    // general path.
    EXPECT_GT(fastPath, kRecords / 2);
    EXPECT_LT(fastPath, kRecords);
}

}  // namespace
}  // namespace quildor
