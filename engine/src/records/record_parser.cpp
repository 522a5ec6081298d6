#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "numbers/decimal_reader.h"
#include "numbers/digit_words.h"
#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "records/fixed_columns.h"
#include "records/free_layout.h"
#include "records/general_reader.h"
#include "records/test_seam.h"

namespace quildor {
namespace {

using digits::IsSpace;
constexpr std::size_t kNone = std::string_view::npos;

// The columns of a line the fixed-column reader read (fixed::ReadColumns),
// for the general reader to take as they are wherever it comes to the
// start of one.
struct KnownColumns {
    std::uint16_t read = 0;
    double values[fixed::kColumns];
    std::uint8_t starts[fixed::kColumns];

    // The column read that begins at `offset`, or -1.
    int At(std::size_t offset) const {
        const std::size_t column = offset / fixed::kColumnWidth;
        return offset % fixed::kColumnWidth == 0 && column < fixed::kColumns && (read >> column & 1) != 0
                   ? static_cast<int>(column)
                   : -1;
    }
};

// Reads up to sixteen numbers from the line's start. A field that reads no
// number is 0 and leaves the cursor where it was, so the first character
// that cannot begin a number ends the line. With `columns`, a field that
// begins at a column it holds is taken from there.
void ReadNumberByNumber(std::string_view line, double (&values)[kRecordFieldCount], RecordDiagnostics& d,
                        const KnownColumns* columns = nullptr) {
    const char* cursor = line.data();
    const char* const end = line.data() + line.size();
    std::size_t read = 0;
    // The columns read from the line's start, at once. (Copies and fills of
    // all sixteen fields here and below, those not meant overwritten after:
    // a copy of a varying length costs more than the whole.)
    if (columns) {
        read = static_cast<std::size_t>(std::countr_one(columns->read));
        std::memcpy(values, columns->values, sizeof values);
        std::copy(columns->starts, columns->starts + kRecordFieldCount, d.fieldStart);
        cursor += read * fixed::kColumnWidth;
    }
    for (; read < kRecordFieldCount; ++read) {
        if (const int column = columns ? columns->At(static_cast<std::size_t>(cursor - line.data())) : -1;
            column >= 0) {
            values[read] = columns->values[column];
            d.fieldStart[read] = columns->starts[column];
            cursor += fixed::kColumnWidth;
            continue;
        }
        const char* next = ReadDecimal(cursor, end, values[read]);
        if (next == nullptr) break;
        const char* start = cursor;
        while (IsSpace(*start)) ++start;
        d.fieldStart[read] = static_cast<std::size_t>(start - line.data());
        cursor = next;
    }
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) values[i] = i < read ? values[i] : 0.0;
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) d.fieldStart[i] = i < read ? d.fieldStart[i] : kNone;
    d.fieldsRead = read;
    const char* rest = cursor;
    while (rest != end && IsSpace(*rest)) ++rest;
    if (rest != end) {
        const auto offset = static_cast<std::size_t>(rest - line.data());
        double ignored = 0;
        if (read < kRecordFieldCount) {
            d.stopOffset = offset;
            d.stopCharacter = *rest;
        } else if (ReadDecimal(rest, end, ignored) != nullptr) {
            d.extraNumberOffset = offset;
        }
    }
}

ReinforcementRecord RecordOf(const double (&values)[kRecordFieldCount]) {
    ReinforcementRecord record;
    record.lineCode = values[0];
    record.unitKey = values[1];
    record.discarded = values[2];
    record.whole4 = values[3];
    record.whole2 = values[4];
    record.digitA = values[5];
    record.digitB = values[6];
    std::memcpy(record.scaled.data(), values + 7, sizeof(double) * 8);
    record.whole3 = values[15];
    return record;
}

ReinforcementRecord Parse(std::string_view line, RecordDiagnostics& diagnostics, ReadPath* path = nullptr) {
    ReadPath unasked;
    ReadPath& taken = path ? *path : unasked;
    double values[kRecordFieldCount];
    diagnostics.stopOffset = kNone;
    diagnostics.stopCharacter = 0;
    diagnostics.extraNumberOffset = kNone;
    // Mathcad's own layout first (all of it, or most of it with the general
    // reader for the rest), then numbers between blanks, then anything.
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.size() == fixed::kLineLength) {
        KnownColumns columns;
        columns.read = fixed::ReadColumns(text.data(), columns.values, columns.starts);
        if (columns.read == fixed::kAllColumns) {
            for (std::size_t i = 0; i < kRecordFieldCount; ++i) diagnostics.fieldStart[i] = columns.starts[i];
            diagnostics.fieldsRead = kRecordFieldCount;
            taken = ReadPath::Columns;
            return RecordOf(columns.values);
        }
        if (fixed::MostlyColumns(columns.read)) {
            ReadNumberByNumber(text, values, diagnostics, &columns);
            taken = ReadPath::MostlyColumns;
            return RecordOf(values);
        }
    }
    std::size_t fields = 0;
    std::size_t extra = kNone;
    if (free_layout::Read(text, values, diagnostics.fieldStart, fields, extra)) {
        taken = ReadPath::BlankSeparatedColumns;
        diagnostics.fieldsRead = fields;
        double extraNumber = 0;
        if (extra != kNone && ReadDecimal(text.data() + extra, text.data() + text.size(), extraNumber)) {
            diagnostics.extraNumberOffset = extra;
        }
        return RecordOf(values);
    }
    taken = ReadPath::General;
    return ParseNumberByNumber(text, diagnostics);
}

}  // namespace

ReinforcementRecord ParseNumberByNumber(std::string_view line, RecordDiagnostics& diagnostics) {
    double values[kRecordFieldCount];
    diagnostics.stopOffset = kNone;
    diagnostics.stopCharacter = 0;
    diagnostics.extraNumberOffset = kNone;
    ReadNumberByNumber(line, values, diagnostics);
    return RecordOf(values);
}

namespace testing {
ReinforcementRecord ParseTakingPath(std::string_view line, RecordDiagnostics& diagnostics, ReadPath& path) {
    return Parse(line, diagnostics, &path);
}
}  // namespace testing

ReinforcementRecord ParseReinforcementRecord(std::string_view line, RecordDiagnostics& diagnostics) {
    return Parse(line, diagnostics);
}

}  // namespace quildor
