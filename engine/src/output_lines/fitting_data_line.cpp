#include "output_lines/fitting_data_line.h"

#include <array>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>

#include "output_lines/data_line_columns.h"
#include "simd/simd.h"

namespace quildor {
namespace {

using columns::kField;

// The rows of the tables below: 1000 values, in a row of a power of two, so
// that a value's sign sets a bit of its index.
constexpr std::size_t kRow = 1024;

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

// A value that fits six columns, as the tables take it: the row of
// `thousands` for its sign and thousands, and the value below 1000.
struct TableIndexes {
    alignas(16) std::int32_t thousands[kRecordFieldCount];
    alignas(16) std::int32_t low[kRecordFieldCount];
};

// The value of `indexes` at `position` right-aligned after blanks in kWidth
// columns (1 to 6), a minus sign counting as one, the first column in the
// lowest byte and blanks in the bytes above.
template <int kWidth>
std::uint64_t ColumnsWord(const TableIndexes& indexes, std::size_t position) {
    const std::uint64_t thousands = kTables.thousands[static_cast<std::uint32_t>(indexes.thousands[position])];
    const std::uint32_t rest = kTables.low[(thousands >> 32) + static_cast<std::uint32_t>(indexes.low[position])];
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

constexpr std::int64_t PowerOfTen(int exponent) {
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

// By record position: what a value is multiplied by and then given before
// it is truncated (1 and 0 where it is printed as it is: both exact), and
// the whole numbers that fit its columns, from `lowest` on, at most `span`
// more (a minus sign takes a column; the key fits either layout; the
// discarded field fits any), the span with its top bit flipped for a
// signed comparison.
struct Fields {
    alignas(16) double scale[kRecordFieldCount];
    alignas(16) double offset[kRecordFieldCount];
    alignas(16) std::int32_t lowest[kRecordFieldCount];
    alignas(16) std::int32_t flippedSpan[kRecordFieldCount];
};

constexpr Fields kFields = [] {
    Fields fields{};
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        const bool scaled = columns::InThousandths(position);
        fields.scale[position] = scaled ? columns::kThousandthsScale : 1.0;
        fields.offset[position] = scaled ? columns::kThousandthsOffset : 0.0;
        const int width = kField[position];
        std::int64_t lowest = 1 - PowerOfTen(width - 1);
        std::int64_t highest = PowerOfTen(position == columns::kKey ? columns::kLongKey : width) - 1;
        if (!columns::Printed(position)) {
            lowest = -2147483648LL;
            highest = 2147483647LL;
        }
        const auto span = static_cast<std::uint32_t>(highest - lowest);
        fields.lowest[position] = static_cast<std::int32_t>(lowest);
        fields.flippedSpan[position] = static_cast<std::int32_t>(span ^ 0x80000000u);
    }
    return fields;
}();

// Each value as it is printed, truncated toward zero (in thousandths where
// the layout says: times 1000, then plus 0.5, each step rounded), in record
// order; a value beyond the 32-bit range, or not a number, gives the
// lowest 32-bit value, which fits no field. Returns whether each fits its
// columns, and where it does, where the tables hold its columns. Four
// values at a time.
bool FittingIndexes(const ReinforcementRecord& record, TableIndexes& indexes) {
    static_assert(sizeof(ReinforcementRecord) == kRecordFieldCount * sizeof(double));
    double fields[kRecordFieldCount];
    std::memcpy(fields, &record, sizeof fields);
    __m128i outside = _mm_setzero_si128();
    for (std::size_t at = 0; at < kRecordFieldCount; at += 4) {
        const auto truncated = [&](std::size_t i) {
            const __m128d scaled = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(fields + i), _mm_load_pd(kFields.scale + i)),
                                              _mm_load_pd(kFields.offset + i));
            return _mm_cvttpd_epi32(scaled);
        };
        const __m128i whole = _mm_unpacklo_epi64(truncated(at), truncated(at + 2));
        // Sign and magnitude; the thousands of a magnitude below 2^20 (of
        // every value that fits) as (m * ceil(2^38 / 1000)) >> 38, two
        // lanes at a time; the rest below 1000.
        const __m128i negative = _mm_srai_epi32(whole, 31);
        const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(whole, negative), negative);
        const __m128i byThousand = _mm_set1_epi32(274877907);
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(magnitude, byThousand), 38);
        const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(magnitude, 32), byThousand), 38);
        const __m128i thousands = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
        const __m128i low = _mm_sub_epi32(magnitude, _mm_madd_epi16(thousands, _mm_set1_epi32(1000)));
        _mm_store_si128(reinterpret_cast<__m128i*>(indexes.thousands + at),
                        _mm_or_si128(thousands, _mm_and_si128(negative, _mm_set1_epi32(kRow))));
        _mm_store_si128(reinterpret_cast<__m128i*>(indexes.low + at), low);
        const __m128i above =
            _mm_xor_si128(_mm_sub_epi32(whole, _mm_load_si128(reinterpret_cast<const __m128i*>(kFields.lowest + at))),
                          _mm_set1_epi32(static_cast<int>(0x80000000u)));
        outside = _mm_or_si128(
            outside,
            _mm_cmpgt_epi32(above, _mm_load_si128(reinterpret_cast<const __m128i*>(kFields.flippedSpan + at))));
    }
    return _mm_movemask_epi8(outside) == 0;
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

// The columns of the printed field kIndex (the key's in the long layout).
template <std::size_t kIndex>
std::uint64_t FieldWord(const TableIndexes& indexes) {
    constexpr std::size_t kPosition = kPrinted[kIndex];
    return ColumnsWord < kPosition == columns::kKey ? columns::kLongKey : kField[kPosition] > (indexes, kPosition);
}

// The fields between the key and the last, each whole in its columns.
template <std::size_t... kIndex>
void PutMiddleFields(char* line, const TableIndexes& indexes, std::index_sequence<kIndex...>) {
    (Store(line + kOffsets[kIndex + 2], FieldWord<kIndex + 2>(indexes)), ...);
}

}  // namespace

bool PutFittingDataLine(const ReinforcementRecord& record, char* out) {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        // Field by field, each word reaching past its field; the next
        // field's store, at a higher offset, overwrites what it must. One
        // test: a value that does not fit, or is not a number, leaves the
        // line to the general path.
        TableIndexes indexes;
        if (!FittingIndexes(record, indexes)) return false;
        Store(out, ' ' | (FieldWord<0>(indexes) << 8));
        // The key in its layout's columns, then blanks to the next field.
        Store(out + kOffsets[2] - sizeof(std::uint64_t), kBlankBytes);
        constexpr unsigned kShortKeyBits = 8 * (columns::kLongKey - kField[columns::kKey]);
        const unsigned shortKey = kShortKeyBits * (record.unitKey < columns::kLongKeyFrom);
        const std::uint64_t key = FieldWord<1>(indexes);
        Store(out + kOffsets[1], (key >> shortKey) | (kBlankBytes << (8 * columns::kLongKey - shortKey)));
        PutMiddleFields(out, indexes, std::make_index_sequence<kLast - 2>());
        constexpr std::uint64_t kCrLf = std::uint64_t{'\r'} << 48 | std::uint64_t{'\n'} << 56;
        const std::uint64_t last = FieldWord<kLast>(indexes);
        Store(out + kOffsets[kLast], (last & 0x0000FFFFFFFFFFFFULL) | kCrLf);
        return true;
    }
}

}  // namespace quildor
