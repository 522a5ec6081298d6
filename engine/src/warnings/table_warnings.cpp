/*
 * Turns a line's diagnostics and its too-wide printed fields into findings sorted by column, and
 * findings into warning texts. FindingsOf gathers them, PutMessage words one into the caller's
 * buffer, and AppendWarning sets the table name, line and column before a message. CheckTableLine
 * joins the first two for one line, after OwnOverflowingFields has dropped what a continuation
 * merely carries over.
 */
#include "quildor/table_warnings.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "output_lines/data_line_columns.h"
#include "quildor/rebar_format.h"
#include "warnings/table_findings.h"

namespace quildor {
namespace findings {
namespace {

// Returns the new end, so that calls chain. The length is not checked: the buffer must have room
// for the whole text, and no NUL is added.
char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

template <typename Integer>
char* PutInteger(char* out, Integer value) {
    // Twenty bytes hold any 64-bit number.
    return std::to_chars(out, out + 20, value).ptr;
}

// A character as a message shows it: 'x' when printable, else its byte.
char* PutCharacter(char* out, char c) {
    // A plain char may be negative; as an unsigned byte, both halves index kHex within 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    // Starts at 0x21, so a blank shows as "byte 0x20" and not as an empty-looking pair of quotes.
    if (byte >= 0x21 && byte < 0x7f) {
        *out++ = '\'';
        *out++ = c;
        *out++ = '\'';
        return out;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out = Put(out, "byte 0x");
    *out++ = kHex[byte >> 4];
    *out++ = kHex[byte & 0xf];
    return out;
}

// Gives the value in the unit its field is printed in, thousandths or whole units, so the message
// shows the digits that stand in the line.
std::int32_t PrintedValue(const ReinforcementRecord& record, std::size_t position) {
    const double value = RecordField(record, position);
    return columns::InThousandths(position) ? ToThousandths(value) : ToWhole(value);
}

char* PutStop(char* out, const Finding& stop) {
    out = Put(out, "reading stopped at ");
    out = PutCharacter(out, static_cast<char>(stop.detail));
    out = Put(out, ": no number starts there; ");
    // Fields are numbered from 1 in the message: after 3 numbers read it says "fields 4 to 16 read
    // as 0", after 15 "field 16 reads as 0".
    const std::size_t first = stop.fieldsRead + 1u;
    if (first == kRecordFieldCount) {
        out = Put(out, "field 16 reads");
    } else {
        out = Put(out, "fields ");
        out = PutInteger(out, first);
        out = Put(out, " to 16 read");
    }
    return Put(out, " as 0");
}

char* PutWide(char* out, const Finding& wide) {
    out = Put(out, RecordFieldName(wide.position));
    out = Put(out, " prints as ");
    out = PutInteger(out, wide.value);
    out = Put(out, ", wider than its ");
    out = PutInteger(out, wide.detail);
    out = Put(out, wide.detail == 1 ? " column" : " columns");
    return Put(out, "; the rest of the line shifts right");
}

// Offsets count from 0 and columns from 1; an offset of npos, a place not known, becomes column 1.
// The other fields start at zero for the caller to fill through the reference, and `items` must
// still have a free place.
Finding& Add(LineFindings& found, std::size_t offset, Kind kind) {
    Finding& item = found.items[found.count++];
    item = {offset == std::string_view::npos ? 1 : offset + 1, kind, 0, 0, 0, 0};
    return item;
}

}  // namespace

LineFindings FindingsOf(const ReinforcementRecord& printed, const RecordDiagnostics& diagnostics,
                        std::uint32_t overflowing) {
    LineFindings found;
    if (diagnostics.stopOffset != std::string_view::npos) {
        Finding& stop = Add(found, diagnostics.stopOffset, Kind::Stop);
        stop.detail = static_cast<std::uint8_t>(diagnostics.stopCharacter);
        stop.fieldsRead = static_cast<std::uint8_t>(diagnostics.fieldsRead);
    }
    // Bits past the last field are masked off, since each bit left becomes an index into
    // fieldStart.
    constexpr std::uint32_t kPositions = (1u << kRecordFieldCount) - 1;
    // Each round clears the lowest set bit: 0b10100 gives position 2, then 4.
    for (std::uint32_t rest = overflowing & kPositions; rest != 0; rest &= rest - 1) {
        const auto position = static_cast<std::size_t>(std::countr_zero(rest));
        Finding& wide = Add(found, diagnostics.fieldStart[position], Kind::Wide);
        wide.position = static_cast<std::uint8_t>(position);
        wide.detail = static_cast<std::uint8_t>(FieldColumns(printed, position));
        wide.value = PrintedValue(printed, position);
    }
    if (diagnostics.extraNumberOffset != std::string_view::npos) {
        Add(found, diagnostics.extraNumberOffset, Kind::Extra);
    }
    // The stop character comes after every value that was read: a stable
    // insertion sort by column, on a handful of items.
    for (std::size_t i = 1; i < found.count; ++i) {
        const Finding item = found.items[i];
        std::size_t j = i;
        // The strict comparison leaves findings of equal column in the order they were added. A
        // stop at column 9, added first, moves behind a wide field at column 3.
        for (; j > 0 && found.items[j - 1].column > item.column; --j) found.items[j] = found.items[j - 1];
        found.items[j] = item;
    }
    return found;
}

// The text has no NUL at its end, so callers must use the returned length.
std::size_t PutMessage(char* out, const Finding& finding) {
    char* end = out;
    switch (finding.kind) {
        case Kind::Stop: end = PutStop(out, finding); break;
        case Kind::Wide: end = PutWide(out, finding); break;
        case Kind::Extra: end = Put(out, "more than sixteen numbers; those after the sixteenth are not read"); break;
    }
    return static_cast<std::size_t>(end - out);
}

void AppendWarning(std::string& out, std::string_view tableName, std::size_t line, std::size_t column,
                   std::string_view message) {
    // Two colons, two numbers of up to 20 digits and the closing ": " come to 44 bytes at most.
    char place[48];
    char* p = place;
    *p++ = ':';
    p = PutInteger(p, line);
    *p++ = ':';
    p = PutInteger(p, column);
    p = Put(p, ": ");
    out.append(tableName);
    out.append(place, static_cast<std::size_t>(p - place));
    out.append(message);
}

}  // namespace findings

std::string FormatTableWarning(const std::string& tableName, const TableWarning& warning) {
    std::string text;
    findings::AppendWarning(text, tableName, warning.line, warning.column, warning.message);
    return text;
}

std::uint32_t OwnOverflowingFields(std::uint32_t overflowing, bool continuation) {
    // A continuation prints the carried code and key, already reported.
    constexpr std::uint32_t kCarriedFields = 0b11;
    // Bits 0 and 1 are the code and the key: 0b111 becomes 0b100 in a continuation and stays whole
    // in any other line.
    return continuation ? overflowing & ~kCarriedFields : overflowing;
}

std::vector<TableWarning> CheckTableLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool continuation,
                                         const RecordDiagnostics& diagnostics) {
    const findings::LineFindings found =
        findings::FindingsOf(printed, diagnostics, OwnOverflowingFields(OverflowingFields(printed), continuation));
    std::vector<TableWarning> warnings;
    warnings.reserve(found.count);
    // Reused for each finding, so each message is copied into a string of its own before the next
    // overwrites it.
    char message[findings::kMaxMessageLength];
    for (std::size_t i = 0; i < found.count; ++i) {
        const std::size_t length = findings::PutMessage(message, found.items[i]);
        warnings.push_back({lineNumber, found.items[i].column, std::string(message, length)});
    }
    return warnings;
}

}  // namespace quildor
