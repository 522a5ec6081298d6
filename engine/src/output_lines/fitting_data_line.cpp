#include "output_lines/fitting_data_line.h"

#include <array>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "output_lines/data_line_columns.h"

namespace quildor {
namespace {

using columns::kField;

// The rows of the tables below: 1000 values, and room for any index a value
// that does not fit can give (the line is then built by the general path).
constexpr std::size_t kRow = 1024;
constexpr std::uint32_t kRowMask = kRow - 1;

// How the last three columns are written: with zeros after thousands, or
// right-aligned after blanks without and with a minus sign.
enum LowKind : unsigned { kAfterThousands = 0, kNotNegative = 1, kNegative = 2 };

// A value that fits six columns (-99999 to 999999) as two lookups: its
// thousands, and the three columns after them. Signs are in the tables.
struct ColumnTables {
    // By the thousands, one row for a value not negative and one for a
    // negative one (below 100 there): the thousands in the three low
    // bytes, the first column lowest, three blanks for none; in the high
    // half, where the row of `low` for the rest begins.
    std::array<std::uint64_t, 2 * kRow> thousands{};
    // By kLowKind, then the value below 1000: the last three columns in
    // the three high bytes; the low byte is the column before them, which a
    // negative value below 1000 with three digits gives its sign, and which
    // is zero otherwise.
    std::array<std::uint32_t, 3 * kRow> low{};
};

constexpr std::uint32_t Bytes(const char (&text)[4]) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= std::uint32_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return word;
}

// `v` (below 1000) in the last three of four columns, right-aligned after
// `fill` or with zeros in front; a minus sign just before the digits.
constexpr std::uint32_t FourColumns(unsigned v, bool zeros, bool negative, char fill) {
    char text[4] = {fill, static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                    static_cast<char>('0' + v % 10)};
    int first = 1;
    if (!zeros) {
        while (first < 3 && text[first] == '0') text[first++] = fill;
    }
    if (negative) text[first - 1] = '-';
    return Bytes(text);
}

constexpr std::uint64_t Thousands(std::uint32_t columns, LowKind rest) {
    return columns | (std::uint64_t{rest * kRow} << 32);
}

constexpr ColumnTables kTables = [] {
    ColumnTables tables;
    const std::uint32_t none = Bytes({' ', ' ', ' ', 0});
    tables.thousands[0] = Thousands(none, kNotNegative);
    tables.thousands[kRow] = Thousands(none, kNegative);
    for (unsigned v = 1; v < 1000; ++v) {
        tables.thousands[v] = Thousands(FourColumns(v, false, false, ' ') >> 8, kAfterThousands);
        tables.thousands[kRow + v] = Thousands(FourColumns(v, false, v < 100, ' ') >> 8, kAfterThousands);
    }
    for (unsigned v = 0; v < 1000; ++v) {
        tables.low[kAfterThousands * kRow + v] = FourColumns(v, true, false, 0);
        tables.low[kNotNegative * kRow + v] = FourColumns(v, false, false, ' ') & ~0xFFu;
        tables.low[kNegative * kRow + v] = FourColumns(v, false, true, ' ') & ~(v < 100 ? 0xFFu : 0u);
    }
    return tables;
}();

constexpr std::uint64_t kBlankBytes = 0x2020202020202020ULL;

// `value` right-aligned after blanks in kWidth columns (1 to 6), a minus
// sign counting as one, the first column in the lowest byte and blanks in
// the bytes above. For a value that does not fit, some word.
template <int kWidth>
std::uint64_t ColumnsWord(std::int32_t value) {
    const std::uint32_t negative = static_cast<std::uint32_t>(value) >> 31;
    const std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    std::uint32_t high = 0;  // no thousands below four columns
    std::uint32_t low = magnitude & kRowMask;
    if constexpr (kWidth > 3) {
        high = magnitude / 1000;
        low = magnitude - high * 1000;
        high &= kRowMask;
    }
    const std::uint64_t thousands = kTables.thousands[negative * kRow + high];
    const std::uint32_t rest = kTables.low[(thousands >> 32) + low];
    // The value in six columns; the top two bytes zero. The sign byte of
    // the last three columns falls on the thousands' last column, blank
    // where it is set.
    const std::uint64_t six = static_cast<std::uint32_t>(thousands) | (std::uint64_t{rest} << 16);
    return (six >> (8 * (6 - kWidth))) | (kBlankBytes << (8 * kWidth));
}

void Store(char* out, std::uint64_t word) { std::memcpy(out, &word, sizeof word); }

// The fields printed, in line order, by record position.
constexpr std::size_t kPrintedCount = kRecordFieldCount - 1;
constexpr std::array<std::size_t, kPrintedCount> kPrinted = [] {
    std::array<std::size_t, kPrintedCount> printed{};
    std::size_t i = 0;
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        if (columns::Printed(position)) printed[i++] = position;
    }
    return printed;
}();

// The whole numbers that fit each printed field's columns: from `lowest`
// on, at most `span` more (a minus sign takes a column).
struct FitRanges {
    std::array<std::uint32_t, kPrintedCount> lowest{};
    std::array<std::uint32_t, kPrintedCount> span{};
};

constexpr std::int64_t PowerOfTen(int exponent) {
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

constexpr FitRanges kFits = [] {
    FitRanges ranges;
    for (std::size_t i = 0; i < kPrintedCount; ++i) {
        const int columns = kField[kPrinted[i]];
        // The key fits either layout.
        const std::int64_t lowest = 1 - PowerOfTen(columns - 1);
        const std::int64_t highest = PowerOfTen(kPrinted[i] == columns::kKey ? columns::kLongKey : columns) - 1;
        ranges.lowest[i] = static_cast<std::uint32_t>(lowest);
        ranges.span[i] = static_cast<std::uint32_t>(highest - lowest);
    }
    return ranges;
}();

// Truncated toward zero; beyond the 32-bit range, and for a value that is
// not a number, the lowest 32-bit value, which fits no field.
std::int32_t TruncatedOrLowest(double value) {
    constexpr double kLimit = 2147483648.0;
    return value > -kLimit && value < kLimit ? static_cast<std::int32_t>(value)
                                             : std::numeric_limits<std::int32_t>::min();
}

// Where each printed field begins on the line.
constexpr std::array<std::size_t, kPrintedCount> kOffsets = [] {
    std::array<std::size_t, kPrintedCount> offsets{};
    std::size_t at = columns::kLeadingBlanks;
    for (std::size_t i = 0; i < kPrintedCount; ++i) {
        offsets[i] = at;
        at += static_cast<std::size_t>(kPrinted[i] == columns::kKey ? columns::kKeyAndBlanks : kField[kPrinted[i]]);
    }
    return offsets;
}();

constexpr std::size_t kLast = kPrintedCount - 1;

// Where the layout leaves what this path is built for, the build stops:
// each field is one word of at most six columns (the tables hold six),
// stored at its offset, the next field's store overwriting what reaches
// past it; the leading blank goes with the line code's word; the key's
// word and a word of blanks together cover the key and its blanks; the
// last field's word holds the blanks after it and the line end, and ends
// the line.
constexpr bool FieldsFitAWord() {
    for (std::size_t position : kPrinted) {
        if (kField[position] < 1 || kField[position] > 6) return false;
    }
    return columns::kLongKey <= 6;
}
static_assert(FieldsFitAWord());
static_assert(kPrinted[0] == columns::kLineCode && kPrinted[1] == columns::kKey && kPrinted[kLast] == columns::kLast);
static_assert(columns::kLeadingBlanks == 1);
static_assert(columns::kKeyAndBlanks >= 8 && columns::kKeyAndBlanks <= 16);
static_assert(kField[columns::kLast] + columns::kTrailingBlanks + columns::kLineEnd == sizeof(std::uint64_t));
static_assert(kOffsets[kLast] + sizeof(std::uint64_t) == kFittingDataLineLength);

// The printed values in line order, as they are to be truncated.
// (The record's fields stand in record order, as doubles, one after the
// other: its bytes are the sixteen values by position.)
static_assert(sizeof(ReinforcementRecord) == kRecordFieldCount * sizeof(double) &&
              offsetof(ReinforcementRecord, whole3) == columns::kLast * sizeof(double));
std::array<double, kPrintedCount> Untruncated(const ReinforcementRecord& r) {
    double fields[kRecordFieldCount];
    std::memcpy(fields, &r, sizeof fields);
    std::array<double, kPrintedCount> values;
    for (std::size_t i = 0; i < kPrintedCount; ++i) {
        const double value = fields[kPrinted[i]];
        values[i] = columns::InThousandths(kPrinted[i]) ? columns::Thousandths(value) : value;
    }
    return values;
}

bool Fits(std::size_t index, std::int32_t whole) {
    return static_cast<std::uint32_t>(whole) - kFits.lowest[index] <= kFits.span[index];
}

// The columns of the printed field kIndex (the key's in the long layout)
// for a value as it is to be truncated; `fits` is cleared when they do not
// hold it.
template <std::size_t kIndex>
std::uint64_t FieldWord(double untruncated, bool& fits) {
    const std::int32_t whole = TruncatedOrLowest(untruncated);
    fits &= Fits(kIndex, whole);
    constexpr std::size_t kPosition = kPrinted[kIndex];
    return ColumnsWord < kPosition == columns::kKey ? columns::kLongKey : kField[kPosition] > (whole);
}

// The fields between the key and the last, each whole in its columns.
template <std::size_t... kIndex>
void PutMiddleFields(char* line, const std::array<double, kPrintedCount>& values, bool& fits,
                     std::index_sequence<kIndex...>) {
    (Store(line + kOffsets[kIndex + 2], FieldWord<kIndex + 2>(values[kIndex + 2], fits)), ...);
}

}  // namespace

bool PutFittingDataLine(const ReinforcementRecord& record, char* out) {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        // Field by field, each word reaching past its field; the next
        // field's store, at a higher offset, overwrites what it must. One
        // test at the end: a value that does not fit, or is not a number,
        // leaves the line to the general path.
        const std::array<double, kPrintedCount> values = Untruncated(record);
        bool fits = true;
        Store(out, ' ' | (FieldWord<0>(values[0], fits) << 8));
        // The key in its layout's columns, then blanks to the next field.
        Store(out + kOffsets[2] - sizeof(std::uint64_t), kBlankBytes);
        constexpr unsigned kShortKeyBits = 8 * (columns::kLongKey - kField[columns::kKey]);
        const unsigned shortKey = kShortKeyBits * (record.unitKey < columns::kLongKeyFrom);
        const std::uint64_t key = FieldWord<1>(values[1], fits);
        Store(out + kOffsets[1], (key >> shortKey) | (kBlankBytes << (8 * columns::kLongKey - shortKey)));
        PutMiddleFields(out, values, fits, std::make_index_sequence<kLast - 2>());
        constexpr std::uint64_t kCrLf = std::uint64_t{'\r'} << 48 | std::uint64_t{'\n'} << 56;
        const std::uint64_t last = FieldWord<kLast>(values[kLast], fits);
        Store(out + kOffsets[kLast], (last & 0x0000FFFFFFFFFFFFULL) | kCrLf);
        return fits;
    }
}

}  // namespace quildor
