/*
 * Prints a reinforcement record as one line of right-aligned columns ended by CR LF, and a
 * description as a line led by an asterisk. FormatDataLine offers the record to PutFittingDataLine
 * first and falls back on PutDataLine, which goes field by field and reports the fields too wide
 * for their columns. OverflowingFields works out the same bits without writing a line, so the two
 * must agree on rounding and widths.
 */
#include "quildor/rebar_format.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "output_lines/data_line_columns.h"
#include "output_lines/fitting_data_line.h"

namespace quildor {

// The string form of FormatDataLine sizes its stack buffer by kMaxDataLineLength, so a longer
// layout has to stop the build here.
static_assert(columns::kLongestLine <= kMaxDataLineLength);

namespace {

using columns::InThousandths;

// Writes `value` right-aligned in `columns` columns, padded on the left with
// blanks, a minus sign counting as a column; a wider value is written whole,
// and `overflowing` gets `bit`.
char* PutNumber(char* out, std::int32_t value, int columns, std::uint32_t& overflowing, std::uint32_t bit) {
    // The longest value, -2147483648, takes eleven characters, so digits filled in from the back
    // stay inside the array.
    char digits[12];
    char* d = digits + sizeof digits;
    // Negated as unsigned, because the smallest value has no positive counterpart in 32 signed
    // bits; it becomes 2147483648 here.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // The body runs once even for zero, which prints as "0".
    do {
        *--d = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--d = '-';
    const auto length = static_cast<int>(digits + sizeof digits - d);
    if (length > columns) overflowing |= bit;
    for (int i = length; i < columns; ++i) *out++ = ' ';
    std::memcpy(out, d, static_cast<std::size_t>(length));
    return out + length;
}

// Counts the characters PutNumber would write without writing them: -45 starts at 2 for the sign
// and one digit, and one division makes it 3.
int PrintedWidth(std::int32_t value) {
    int width = value < 0 ? 2 : 1;
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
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

bool LongLayout(const ReinforcementRecord& record) { return record.unitKey >= columns::kLongKeyFrom; }

}  // namespace

std::int32_t ToWhole(double value) {
    // Inside the range the cast truncates toward zero; a not-a-number
    // fails both tests.
    if (value > static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        value < static_cast<double>(std::numeric_limits<std::int32_t>::max())) [[likely]] {
        return static_cast<std::int32_t>(value);
    }
    // Tested ahead of the limits: a not-a-number fails those comparisons too and would reach the
    // last cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);  // truncates toward zero
}

// ToWhole does the narrowing, so a product beyond 32 bits ends at the nearest limit.
std::int32_t ToThousandths(double value) { return ToWhole(columns::Thousandths(value)); }

std::string FormatDescriptionLine(std::string_view description) {
    std::string line = "*        ";
    line.append(description);
    line.push_back('\n');
    return line;
}

// The key's width depends on the record, the others on position alone; a position past the last
// field gets 0.
int FieldColumns(const ReinforcementRecord& record, std::size_t position) {
    if (position >= kRecordFieldCount) return 0;
    return position == columns::kKey && LongLayout(record) ? columns::kLongKey : columns::kField[position];
}

namespace {

// The data line of any record into `out`, ended by CR LF, field by field;
// the fields printed wider than their columns into `overflowing`, a bit
// for each position.
std::size_t PutDataLine(const ReinforcementRecord& record, char* out, std::uint32_t& overflowing) {
    overflowing = 0;
    char* p = PutBlanks(out, columns::kLeadingBlanks);
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        const int columns = FieldColumns(record, position);
        if (columns == 0) continue;  // the discarded field
        const double value = RecordField(record, position);
        const std::int32_t printed = InThousandths(position) ? ToThousandths(value) : ToWhole(value);
        // An overflowing number pushes the fields behind it to the right; its bit is 1 shifted by
        // the position, so position 3 sets 8.
        p = PutNumber(p, printed, columns, overflowing, 1u << position);
        // The blanks make up what the key's width leaves of kKeyAndBlanks, so the next field
        // starts at the same column in both layouts.
        if (position == columns::kKey) p = PutBlanks(p, columns::kKeyAndBlanks - columns);
    }
    p = PutBlanks(p, columns::kTrailingBlanks);
    static_assert(columns::kLineEnd == 2);
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

}  // namespace

// The fallback starts again at `out`, so nothing the first attempt may have left there counts.
std::size_t FormatDataLine(const ReinforcementRecord& record, char* out, std::uint32_t& overflowing) {
    if (PutFittingDataLine(record, out)) [[likely]] {
        overflowing = 0;
        return kFittingDataLineLength;
    }
    return PutDataLine(record, out, overflowing);
}

std::string FormatDataLine(const ReinforcementRecord& record) {
    char buffer[kMaxDataLineLength + 1];
    std::uint32_t overflowing = 0;
    const std::size_t length = FormatDataLine(record, buffer, overflowing);
    // The CR becomes the newline and the LF is cut off, so a line of n bytes gives a string of n -
    // 1.
    buffer[length - 2] = '\n';  // the line end as text holds it
    return std::string(buffer, length - 1);
}

std::uint32_t OverflowingFields(const ReinforcementRecord& record) {
    std::uint32_t overflowing = 0;
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        // A field without columns would otherwise be reported each time, as even 0 prints one
        // character wide.
        if (!columns::Printed(position)) continue;
        const double value = RecordField(record, position);
        const std::int32_t printed = InThousandths(position) ? ToThousandths(value) : ToWhole(value);
        if (PrintedWidth(printed) > FieldColumns(record, position)) overflowing |= 1u << position;
    }
    return overflowing;
}

// Replaces the first character instead of inserting one, so the columns behind it keep their
// places; `line` must hold at least one character.
void MarkContinuation(char* line) { line[0] = 'V'; }

void MarkContinuation(std::string& line) {
    if (!line.empty()) MarkContinuation(line.data());
}

}  // namespace quildor
