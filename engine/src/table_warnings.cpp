/*
 * Turns the diagnostics of one table line into warnings with a column and a message, and collects
 * them over a run. CheckTableLine reports a stop at an unreadable character, fields printing wider
 * than their columns, and numbers past the sixteenth. The collector calls it for each suspect
 * line, keeps the first kKept warnings and, under m_keepAll, the formatted text of all of them.
 * That text goes to a scratch file when it reaches kSpillAt and is handed out again ahead of what
 * memory still holds.
 */
#include "quildor/table_warnings.h"

#include <algorithm>
#include <cstdio>

#include "file_layer.h"
#include "quildor/rebar_format.h"

namespace quildor {
namespace {

// Positions count from 0, so 7 to 14 are the eighth to the fifteenth field. PrintedValue shows
// these in thousandths and the others as whole numbers, so that a message quotes the digits that
// are printed.
constexpr std::size_t kScaledFirst = 7;
constexpr std::size_t kScaledLast = 14;

std::string ShowCharacter(char c) {
    // Taken as unsigned, so that a byte from 0x80 up does not turn negative and fail to show as
    // two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    char text[16];
    // The range leaves out the space and the control characters, which would be invisible between
    // quotes: a tab shows as "byte 0x09", a letter x as 'x'.
    if (byte >= 0x21 && byte < 0x7f) {
        std::snprintf(text, sizeof text, "'%c'", c);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    }
    return text;
}

std::int32_t PrintedValue(const ReinforcementRecord& record, std::size_t position) {
    const double value = RecordField(record, position);
    return position >= kScaledFirst && position <= kScaledLast ? ToThousandths(value)
                                                               : ToWhole(value);
}

std::string Columns(int count) {
    return std::to_string(count) + (count == 1 ? " column" : " columns");
}

}  // namespace

// Line and column count from 1, in the form name:line:column: message.
std::string FormatTableWarning(const std::string& tableName, const TableWarning& warning) {
    return tableName + ":" + std::to_string(warning.line) + ":" + std::to_string(warning.column) +
           ": " + warning.message;
}

// Gives the warnings in column order. The sort is stable, so warnings at the same column stay in
// the order they are added here: the stop, then the wide fields by position, then the extra
// numbers.
std::vector<TableWarning> CheckTableLine(std::size_t lineNumber, const ReinforcementRecord& printed,
                                         bool continuation, const RecordDiagnostics& diagnostics) {
    std::vector<TableWarning> warnings;

    if (diagnostics.stopOffset != std::string_view::npos) {
        // The first field left without a value, counted from 1: with 4 fields read the message
        // says "fields 5 to 16 read as 0", with 15 read it says "field 16 reads as 0".
        const std::size_t first = diagnostics.fieldsRead + 1;
        const std::string fields = first == kRecordFieldCount
                                       ? "field 16 reads"
                                       : "fields " + std::to_string(first) + " to 16 read";
        warnings.push_back({lineNumber, diagnostics.stopOffset + 1,
                            "reading stopped at " + ShowCharacter(diagnostics.stopCharacter) +
                                ": no number starts there; " + fields + " as 0"});
    }

    const std::uint32_t overflowing = OverflowingFields(printed);
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        // Bit n of the mask stands for the field at position n, counted from 0.
        if (!(overflowing & (1u << position))) continue;
        // A continuation prints the carried code and key, already reported.
        if (continuation && position < 2) continue;
        // A field that was not found in the line has no start (npos); its warning goes to column
        // 1. Offsets count from 0, hence the 1 added to the others.
        const std::size_t start = diagnostics.fieldStart[position];
        warnings.push_back({lineNumber, start == std::string_view::npos ? 1 : start + 1,
                            std::string(RecordFieldName(position)) + " prints as " +
                                std::to_string(PrintedValue(printed, position)) +
                                ", wider than its " + Columns(FieldColumns(printed, position)) +
                                "; the rest of the line shifts right"});
    }

    if (diagnostics.extraNumberOffset != std::string_view::npos) {
        warnings.push_back({lineNumber, diagnostics.extraNumberOffset + 1,
                            "more than sixteen numbers; those after the sixteenth are not read"});
    }
    // The stop character stands after every value that was read.
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const TableWarning& a, const TableWarning& b) { return a.column < b.column; });
    return warnings;
}

// Formatted warnings beyond what memory should hold wait in a scratch file.
struct TableWarningCollector::Spill {
    files::ScratchFile file;
};

namespace {
constexpr std::size_t kSpillAt = 1 << 20;
}  // namespace

TableWarningCollector::TableWarningCollector(bool strict, bool keepAll) : m_strict(strict), m_keepAll(keepAll) {}
TableWarningCollector::~TableWarningCollector() = default;

void TableWarningCollector::OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed,
                                          bool continuation, const RecordDiagnostics& diagnostics) {
    std::vector<TableWarning> found = CheckTableLine(lineNumber, printed, continuation, diagnostics);
    // A line counts once here, however many warnings it gives; m_count takes each of them.
    if (!found.empty()) ++m_lineCount;
    for (TableWarning& warning : found) {
        ++m_count;
        if (m_keepAll) {
            m_formatted += FormatTableWarning(m_tableName, warning);
            m_formatted += '\n';
        }
        // Must come after the formatting above, since the move leaves the warning without its
        // message.
        if (m_first.size() < kKept) m_first.push_back(std::move(warning));
    }
    // The text grows only under m_keepAll, so without it the scratch file is never made.
    if (m_formatted.size() < kSpillAt) return;
    files::SystemError error;
    if (!m_spill) {
        std::optional<files::ScratchFile> file = files::ScratchFile::Create(error);
        if (!file) return;  // no room for it there: memory it is
        m_spill = std::make_unique<Spill>(Spill{std::move(*file)});
    }
    if (m_spill->file.Write(m_formatted.data(), m_formatted.size(), error)) m_formatted.clear();
}

void TableWarningCollector::ForEachFormatted(const std::function<void(std::string_view)>& out) {
    if (m_spill) {
        files::SystemError error;
        if (m_spill->file.Rewind(error)) {
            std::vector<char> block(1 << 16);
            while (const std::optional<std::size_t> got = m_spill->file.Read(block.data(), block.size(), error)) {
                // A read of zero bytes is the end. A block may end in the middle of a warning, so
                // out must not take each call for whole lines.
                if (*got == 0) break;
                out(std::string_view(block.data(), *got));
            }
        }
    }
    if (!m_formatted.empty()) out(m_formatted);
}

}  // namespace quildor
