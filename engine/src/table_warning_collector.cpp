/*
 * Counts the findings of suspect table lines, keeps the first kKept as records and, under
 * m_keepAll, also appends each one as formatted text to m_formatted. Once that text reaches
 * kSpillAt bytes it moves to a scratch file. ForEachFormatted hands out the scratch file first and
 * the text still in memory after it, so the warnings come out in the order they were found.
 */
#include <vector>

#include "file_layer.h"
#include "quildor/table_warnings.h"
#include "table_findings.h"

namespace quildor {

// Formatted warnings beyond what memory should hold wait in a scratch file.
struct TableWarningCollector::Spill {
    files::ScratchFile file;
};

namespace {
// The formatted text held before it goes to the scratch file, and the
// blocks it comes back in.
constexpr std::size_t kSpillAt = 1 << 20;
}  // namespace

TableWarningCollector::TableWarningCollector(bool strict, bool keepAll) : m_strict(strict), m_keepAll(keepAll) {}
TableWarningCollector::~TableWarningCollector() = default;

void TableWarningCollector::OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool,
                                          const RecordDiagnostics& diagnostics, std::uint32_t overflowing) {
    const findings::LineFindings found = findings::FindingsOf(diagnostics, overflowing);
    if (found.count == 0) return;
    ++m_lineCount;
    m_count += found.count;
    char message[findings::kMaxMessageLength];
    for (std::size_t i = 0; i < found.count; ++i) {
        // m_count already holds the whole line's findings, so without m_keepAll the remaining
        // messages need not be built once kKept are stored.
        if (!m_keepAll && m_first.size() >= kKept) return;
        const findings::Finding& finding = found.items[i];
        // The text is a view into message, which the next round overwrites; m_first therefore
        // takes a copy of its own.
        const std::string_view text(message, findings::PutMessage(message, finding, printed, diagnostics));
        if (m_first.size() < kKept) m_first.push_back({lineNumber, finding.column, std::string(text)});
        if (m_keepAll) {
            findings::AppendWarning(m_formatted, m_tableName, lineNumber, finding.column, text);
            m_formatted += '\n';
        }
    }
    if (m_formatted.size() >= kSpillAt) SpillFormatted();
}

void TableWarningCollector::SpillFormatted() {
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
            std::vector<char> block(kSpillAt);
            while (const std::optional<std::size_t> got = m_spill->file.Read(block.data(), block.size(), error)) {
                // Zero bytes mean the end of the scratch file. Blocks are cut by size, not at
                // newlines, so one warning may be split over two calls of out.
                if (*got == 0) break;
                out(std::string_view(block.data(), *got));
            }
        }
    }
    if (!m_formatted.empty()) out(m_formatted);
}

}  // namespace quildor
