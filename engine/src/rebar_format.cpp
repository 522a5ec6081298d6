#include "quildor/rebar_format.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace quildor {
namespace {

constexpr std::size_t kScaledFirst = 7;

constexpr std::uint32_t kColumnLimit[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Three columns for each value below 1000, as four bytes with the first
// column in the lowest: right-aligned after blanks ("  7"), and with zeros
// in front ("007").
struct ThreeColumns {
    std::array<std::uint32_t, 1000> blanks{};
    std::array<std::uint32_t, 1000> zeros{};
};

constexpr ThreeColumns kThreeColumns = [] {
    ThreeColumns table;
    for (unsigned v = 0; v < 1000; ++v) {
        const unsigned d[3] = {v / 100, v / 10 % 10, v % 10};
        std::uint32_t blanks = 0, zeros = 0;
        for (int i = 0; i < 3; ++i) {
            const bool lead = (i == 0 && v < 100) || (i == 1 && v < 10);
            blanks |= static_cast<std::uint32_t>(lead ? ' ' : '0' + d[i]) << (8 * i);
            zeros |= static_cast<std::uint32_t>('0' + d[i]) << (8 * i);
        }
        table.blanks[v] = blanks;
        table.zeros[v] = zeros;
    }
    return table;
}();

constexpr std::uint64_t kBlankBytes = 0x2020202020202020ULL;

// `value` (below 10^kWidth) right-aligned after blanks in kWidth columns,
// the first column in the lowest byte; the bytes above are blanks.
template <int kWidth>
std::uint64_t ColumnsWord(std::uint32_t value) {
    if constexpr (kWidth <= 3) {
        // The last kWidth of three columns.
        const std::uint64_t three = kThreeColumns.blanks[value];
        return (three >> (8 * (3 - kWidth))) | (kBlankBytes << (8 * kWidth));
    } else {
        // Thousands, then the last three columns with zeros, or with blanks
        // when there are no thousands.
        const std::uint32_t high = value / 1000;
        const std::uint32_t low = value - high * 1000;
        constexpr int kHigh = kWidth - 3;
        const std::uint64_t highColumns =
            high == 0 ? (kBlankBytes & ((std::uint64_t{1} << (8 * kHigh)) - 1))
                      : (std::uint64_t{kThreeColumns.blanks[high]} >> (8 * (3 - kHigh)));
        const std::uint64_t lowColumns = high == 0 ? kThreeColumns.blanks[low] : kThreeColumns.zeros[low];
        return highColumns | (lowColumns << (8 * kHigh)) | (kBlankBytes << (8 * kWidth));
    }
}

// Writes `value` right-aligned in kWidth columns, padded on the left with
// blanks, a minus sign counting as a column; a wider value is written whole,
// and `overflowing` gets `bit`.
template <int kWidth>
char* PutNumber(char* out, std::int32_t value, std::uint32_t& overflowing, std::uint32_t bit) {
    // Most values are not negative and fit: the columns are built in one
    // word from tables and stored at once. The store reaches past the
    // columns; what follows is written after it.
    if constexpr (std::endian::native == std::endian::little) {
        if (static_cast<std::uint32_t>(value) < kColumnLimit[kWidth]) {
            const std::uint64_t word = ColumnsWord<kWidth>(static_cast<std::uint32_t>(value));
            std::memcpy(out, &word, sizeof word);
            return out + kWidth;
        }
    }
    char digits[12];
    char* d = digits + sizeof digits;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        *--d = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--d = '-';
    const auto length = static_cast<int>(digits + sizeof digits - d);
    if (length > kWidth) overflowing |= bit;
    for (int i = length; i < kWidth; ++i) *out++ = ' ';
    std::memcpy(out, d, static_cast<std::size_t>(length));
    return out + length;
}

// The length PutNumber would write, sign included: -1234 starts at 2 and gains one for each of
// three divisions, giving 5.
int PrintedWidth(std::int32_t value) {
    int width = value < 0 ? 2 : 1;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    while (magnitude >= 10) {
        magnitude /= 10;
        ++width;
    }
    return width;
}

char* PutBlanks(char* out, int count) {
    std::memset(out, ' ', static_cast<std::size_t>(count));
    return out + count;
}

bool LongLayout(const ReinforcementRecord& record) { return record.unitKey >= 1000; }

}  // namespace

// Drops the fraction and clamps to the int32 range: 2.9 gives 2, -2.9 gives -2, 3e9 gives
// 2147483647, and a not-a-number gives 0. The tests come first because casting a double outside
// the range is undefined.
std::int32_t ToWhole(double value) {
    // Inside the range the cast truncates toward zero; a not-a-number
    // fails both tests.
    if (value > static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        value < static_cast<double>(std::numeric_limits<std::int32_t>::max())) [[likely]] {
        return static_cast<std::int32_t>(value);
    }
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);  // truncates toward zero
}

std::int32_t ToThousandths(double value) {
    const double scaled = value * 1000.0;  // rounded here, then again below
    return ToWhole(scaled + 0.5);
}

// Ends in a bare '\n', unlike the data lines written into a buffer, which end in CR LF.
std::string FormatDescriptionLine(std::string_view description) {
    std::string line = "*        ";
    line.append(description);
    line.push_back('\n');
    return line;
}

int FieldColumns(const ReinforcementRecord& record, std::size_t position) {
    switch (position) {
        case 0: return 2;
        case 1: return LongLayout(record) ? 5 : 3;
        case 2: return 0;
        case 3: return 4;
        case 4: return 2;
        case 5:
        case 6: return 1;
        case 15: return 3;
        default: return 6;
    }
}

namespace {

// The data line into `out`, ended by `lineEnd`; the fields printed wider
// than their columns into `overflowing`, a bit for each position.
std::size_t PutDataLine(const ReinforcementRecord& record, char* out, std::string_view lineEnd,
                        std::uint32_t& overflowing) {
    overflowing = 0;
    char* p = out;
    *p++ = ' ';
    p = PutNumber<2>(p, ToWhole(record.lineCode), overflowing, 1u << 0);
    if (LongLayout(record)) {
        p = PutNumber<5>(p, ToWhole(record.unitKey), overflowing, 1u << 1);
        p = PutBlanks(p, 5);
    } else {
        p = PutNumber<3>(p, ToWhole(record.unitKey), overflowing, 1u << 1);
        p = PutBlanks(p, 7);
    }
    p = PutNumber<4>(p, ToWhole(record.whole4), overflowing, 1u << 3);
    p = PutNumber<2>(p, ToWhole(record.whole2), overflowing, 1u << 4);
    p = PutNumber<1>(p, ToWhole(record.digitA), overflowing, 1u << 5);
    p = PutNumber<1>(p, ToWhole(record.digitB), overflowing, 1u << 6);
    for (std::size_t i = 0; i < record.scaled.size(); ++i) {
        p = PutNumber<6>(p, ToThousandths(record.scaled[i]), overflowing, 1u << (kScaledFirst + i));
    }
    p = PutNumber<3>(p, ToWhole(record.whole3), overflowing, 1u << 15);
    p = PutBlanks(p, 3);
    std::memcpy(p, lineEnd.data(), lineEnd.size());
    return static_cast<std::size_t>(p - out) + lineEnd.size();
}

}  // namespace

std::size_t FormatDataLine(const ReinforcementRecord& record, char* out, std::uint32_t& overflowing) {
    return PutDataLine(record, out, "\r\n", overflowing);
}

std::string FormatDataLine(const ReinforcementRecord& record) {
    char buffer[kMaxDataLineLength + 1 + 16];
    std::uint32_t overflowing = 0;
    const std::size_t length = FormatDataLine(record, buffer, overflowing);
    buffer[length - 2] = '\n';  // the line end as text holds it
    return std::string(buffer, length - 1);
}

std::uint32_t OverflowingFields(const ReinforcementRecord& record) {
    std::uint32_t overflowing = 0;
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        if (position == 2) continue;
        const double value = RecordField(record, position);
        const bool inThousandths = position >= kScaledFirst && position < kScaledFirst + 8;
        const std::int32_t printed = inThousandths ? ToThousandths(value) : ToWhole(value);
        if (PrintedWidth(printed) > FieldColumns(record, position)) overflowing |= 1u << position;
    }
    return overflowing;
}

// Overwrites the first character, so the line keeps its length and columns; `line` must hold at
// least one character, which the string overload checks.
void MarkContinuation(char* line) { line[0] = 'V'; }

void MarkContinuation(std::string& line) {
    if (!line.empty()) MarkContinuation(line.data());
}

}  // namespace quildor
