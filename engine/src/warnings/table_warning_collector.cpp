#include <algorithm>
#include <cstring>
#include <vector>

#include "files/file_layer.h"
#include "quildor/table_warnings.h"
#include "warnings/finding_records.h"
#include "warnings/table_findings.h"
#include "warnings/test_seam.h"

namespace quildor {

// Records beyond what memory should hold wait in a scratch file.
struct TableWarningCollector::Spill {
    files::ScratchFile file;
    std::size_t size = 0;  // the bytes of whole records written into it
};

namespace {

// The records held before they go to the scratch file, the blocks they come
// back in, and the runs of text handed on.
constexpr std::size_t kSpillAt = 256 << 10;
std::optional<std::size_t> g_spillAt;

// Makes the texts of records and hands them on in runs of about `block`.
class TextRuns {
public:
    TextRuns(const std::string& tableName, const std::function<void(std::string_view)>& out, std::size_t block)
        : m_tableName(tableName), m_out(out), m_block(block) {}

    // The records in [data, data + size), after the one of line `m_line`:
    // the bytes of the whole records among them.
    std::size_t Take(const char* data, std::size_t size) {
        const char* const end = data + size;
        const char* p = data;
        findings::Finding finding;
        char message[findings::kMaxMessageLength];
        while (const std::size_t length = findings::ReadRecord(p, end, m_line, finding)) {
            p += length;
            const std::string_view text(message, findings::PutMessage(message, finding));
            findings::AppendWarning(m_text, m_tableName, m_line, finding.column, text);
            m_text += '\n';
            if (m_text.size() >= m_block) Flush();
        }
        return static_cast<std::size_t>(p - data);
    }

    // The next record follows the one of `line`.
    void StartAfter(std::size_t line) { m_line = line; }

    void Flush() {
        if (!m_text.empty()) m_out(m_text);
        m_text.clear();
    }

private:
    const std::string& m_tableName;
    const std::function<void(std::string_view)>& m_out;
    std::size_t m_block;
    std::size_t m_line = 0;
    std::string m_text;
};

}  // namespace

namespace testing {
void SpillWarningsAt(std::optional<std::size_t> bytes) { g_spillAt = bytes; }
}  // namespace testing

TableWarningCollector::TableWarningCollector(bool strict, bool keepAll)
    : m_strict(strict), m_keepAll(keepAll), m_spillAt(g_spillAt.value_or(kSpillAt)) {}
TableWarningCollector::~TableWarningCollector() = default;

void TableWarningCollector::OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool,
                                          const RecordDiagnostics& diagnostics, std::uint32_t overflowing) {
    const findings::LineFindings found = findings::FindingsOf(printed, diagnostics, overflowing);
    if (found.count == 0) return;
    ++m_lineCount;
    m_count += found.count;
    for (std::size_t i = 0; i < found.count; ++i) {
        const findings::Finding& finding = found.items[i];
        if (m_first.size() < kKept) {
            char message[findings::kMaxMessageLength];
            const std::size_t length = findings::PutMessage(message, finding);
            m_first.push_back({lineNumber, finding.column, std::string(message, length)});
        } else if (!m_keepAll) {
            return;
        }
        if (m_keepAll) {
            findings::AppendRecord(m_records, m_lastLine, lineNumber, finding);
            m_lastLine = lineNumber;
        }
    }
    if (m_records.size() >= m_spillAt) SpillRecords();
}

void TableWarningCollector::SpillRecords() {
    if (m_spillStopped) return;
    files::SystemError error;
    if (!m_spill) {
        std::optional<files::ScratchFile> file = files::ScratchFile::Create(error);
        if (!file) {
            m_spillStopped = true;  // no room for them there: memory it is
            return;
        }
        m_spill = std::make_unique<Spill>(Spill{std::move(*file)});
    }
    // After a failed write the file holds what it held; the rest stays here.
    if (!m_spill->file.Write(m_records.data(), m_records.size(), error)) {
        m_spillStopped = true;
        return;
    }
    m_spill->size += m_records.size();
    m_records.clear();
    m_spilledLastLine = m_lastLine;
}

void TableWarningCollector::ForEachFormatted(const std::function<void(std::string_view)>& out) {
    TextRuns runs(m_tableName, out, m_spillAt);
    if (m_spill) {
        files::SystemError error;
        if (m_spill->file.Rewind(error)) {
            // A record may end in the next block: what is left of one moves
            // to the front.
            std::vector<char> block(std::max(m_spillAt, 2 * findings::kMaxRecordLength));
            std::size_t held = 0;
            for (std::size_t left = m_spill->size; left > 0;) {
                const std::optional<std::size_t> got =
                    m_spill->file.Read(block.data() + held, std::min(block.size() - held, left), error);
                if (!got || *got == 0) break;
                left -= *got;
                held += *got;
                const std::size_t taken = runs.Take(block.data(), held);
                std::memmove(block.data(), block.data() + taken, held - taken);
                held -= taken;
            }
        }
    }
    runs.StartAfter(m_spilledLastLine);
    runs.Take(m_records.data(), m_records.size());
    runs.Flush();
}

}  // namespace quildor
