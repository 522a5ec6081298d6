#include "quildor/rebar_format.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace quildor {
namespace {

constexpr std::size_t kScaledFirst = 7;

// Writes `value` right-aligned in `width` columns, padded on the left with
// blanks, a minus sign counting as a column; a wider value is written whole.
char* PutNumber(char* out, std::int32_t value, int width) {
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
    for (int i = length; i < width; ++i) *out++ = ' ';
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
    p = PutNumber(p, ToWhole(record.lineCode), 2);
    if (LongLayout(record)) {
        p = PutNumber(p, ToWhole(record.unitKey), 5);
        p = PutBlanks(p, 5);
    } else {
        p = PutNumber(p, ToWhole(record.unitKey), 3);
        p = PutBlanks(p, 7);
    }
    p = PutNumber(p, ToWhole(record.whole4), 4);
    p = PutNumber(p, ToWhole(record.whole2), 2);
    p = PutNumber(p, ToWhole(record.digitA), 1);
    p = PutNumber(p, ToWhole(record.digitB), 1);
    for (double scaled : record.scaled) p = PutNumber(p, ToThousandths(scaled), 6);
    p = PutNumber(p, ToWhole(record.whole3), 3);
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
