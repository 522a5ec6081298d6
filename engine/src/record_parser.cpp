#include <cstring>

#include "quildor/decimal_reader.h"
#include "quildor/mathcad_table.h"

namespace quildor {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads up to sixteen numbers from the line's start. A field that reads no
// number is 0 and leaves the cursor where it was, so the first character
// that cannot begin a number ends the line.
template <bool kWithDiagnostics>
ReinforcementRecord Parse(std::string_view line, RecordDiagnostics* diagnostics) {
    double values[kRecordFieldCount] = {};
    const char* cursor = line.data();
    const char* const end = line.data() + line.size();
    std::size_t read = 0;
    for (; read < kRecordFieldCount; ++read) {
        const char* next = ReadDecimal(cursor, end, values[read]);
        if (next == nullptr) break;
        if constexpr (kWithDiagnostics) {
            const char* start = cursor;
            while (IsSpace(*start)) ++start;
            diagnostics->fieldStart[read] = static_cast<std::size_t>(start - line.data());
        }
        cursor = next;
    }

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

    if constexpr (kWithDiagnostics) {
        RecordDiagnostics& d = *diagnostics;
        for (std::size_t i = read; i < kRecordFieldCount; ++i) {
            d.fieldStart[i] = std::string_view::npos;
        }
        d.fieldsRead = read;
        d.stopOffset = std::string_view::npos;
        d.extraNumberOffset = std::string_view::npos;
        const char* rest = cursor;
        while (rest != end && IsSpace(*rest)) ++rest;
        if (rest != end) {
            const auto offset = static_cast<std::size_t>(rest - line.data());
            double ignored = 0;
            if (read < kRecordFieldCount) {
                d.stopOffset = offset;
            } else if (ReadDecimal(rest, end, ignored) != nullptr) {
                d.extraNumberOffset = offset;
            }
        }
    }
    return record;
}

}  // namespace

ReinforcementRecord ParseReinforcementRecord(std::string_view line) {
    return Parse<false>(line, nullptr);
}

ReinforcementRecord ParseReinforcementRecord(std::string_view line,
                                             RecordDiagnostics& diagnostics) {
    return Parse<true>(line, &diagnostics);
}

}  // namespace quildor
