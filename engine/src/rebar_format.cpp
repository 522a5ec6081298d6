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

// "00" to "99", the first digit in the lower byte.
constexpr auto kDigitPairs = [] {
    std::array<std::uint16_t, 100> pairs{};
    for (unsigned i = 0; i < 100; ++i) {
        pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | (('0' + i % 10) << 8));
    }
    return pairs;
}();

// The kWidth digits of `value` (below 10^kWidth, zeros in front), the
// leftmost in the lowest byte.
template <int kWidth>
std::uint64_t DigitWord(std::uint32_t value) {
    const auto pair = [](std::uint32_t twoDigits) -> std::uint64_t { return kDigitPairs[twoDigits]; };
    if constexpr (kWidth == 1) {
        return '0' + value;
    } else if constexpr (kWidth == 2) {
        return pair(value);
    } else if constexpr (kWidth == 3) {
        return ('0' + value / 100) | pair(value % 100) << 8;
    } else if constexpr (kWidth == 4) {
        return pair(value / 100) | pair(value % 100) << 16;
    } else if constexpr (kWidth == 5) {
        return ('0' + value / 10000) | pair(value / 100 % 100) << 8 | pair(value % 100) << 24;
    } else {
        static_assert(kWidth == 6);
        return pair(value / 10000) | pair(value / 100 % 100) << 16 | pair(value % 100) << 32;
    }
}

// Writes `value` right-aligned in kWidth columns, padded on the left with
// blanks, a minus sign counting as a column; a wider value is written whole.
template <int kWidth>
char* PutNumber(char* out, std::int32_t value) {
    // Most values are not negative and fit: all the columns are built in one
    // word, without a branch on the number of digits, and stored at once.
    // The store reaches past the columns; what follows is written after it.
    if constexpr (std::endian::native == std::endian::little) {
        if (value >= 0 && static_cast<std::uint32_t>(value) < kColumnLimit[kWidth]) {
            std::uint64_t word = DigitWord<kWidth>(static_cast<std::uint32_t>(value));
            int digits = 1;
            for (int i = 1; i < kWidth; ++i) {
                digits += static_cast<std::uint32_t>(value) >= kColumnLimit[i];
            }
            const std::uint64_t blanks = (std::uint64_t{1} << (8 * (kWidth - digits))) - 1;
            word = (word & ~blanks) | (0x2020202020202020 & blanks);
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
    for (int i = length; i < kWidth; ++i) *out++ = ' ';
    std::memcpy(out, d, static_cast<std::size_t>(length));
    return out + length;
}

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

std::int32_t ToWhole(double value) {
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

std::size_t FormatDataLine(const ReinforcementRecord& record, char* out) {
    char* p = out;
    *p++ = ' ';
    p = PutNumber<2>(p, ToWhole(record.lineCode));
    if (LongLayout(record)) {
        p = PutNumber<5>(p, ToWhole(record.unitKey));
        p = PutBlanks(p, 5);
    } else {
        p = PutNumber<3>(p, ToWhole(record.unitKey));
        p = PutBlanks(p, 7);
    }
    p = PutNumber<4>(p, ToWhole(record.whole4));
    p = PutNumber<2>(p, ToWhole(record.whole2));
    p = PutNumber<1>(p, ToWhole(record.digitA));
    p = PutNumber<1>(p, ToWhole(record.digitB));
    for (double scaled : record.scaled) p = PutNumber<6>(p, ToThousandths(scaled));
    p = PutNumber<3>(p, ToWhole(record.whole3));
    p = PutBlanks(p, 3);
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

std::string FormatDataLine(const ReinforcementRecord& record) {
    char buffer[kMaxDataLineLength];
    return std::string(buffer, FormatDataLine(record, buffer));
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

void MarkContinuation(std::string& line) {
    if (!line.empty()) line[0] = 'V';
}

}  // namespace quildor
