/*
 * Gathers the findings about a table while it is read and puts them to the user as one question
 * before writing. The observer calls feed m_warnings, so ProceedToWrite must come after the
 * reading; it returns the user's answer, or true without asking when nothing was found.
 */
#include "table_check.h"

namespace quildor::form {

TableCheck::TableCheck(Ask ask) : m_ask(std::move(ask)), m_warnings(false, false) {}

void TableCheck::OnTableOpened(const std::string& fileName) { m_warnings.OnTableOpened(fileName); }

void TableCheck::OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool continuation,
                               const RecordDiagnostics& diagnostics, std::uint32_t overflowing) {
    m_warnings.OnSuspectLine(lineNumber, printed, continuation, diagnostics, overflowing);
}

bool TableCheck::ProceedToWrite() {
    if (m_warnings.count() == 0) return true;
    return m_ask(
        TableCheckQuestion(m_warnings.tableName(), m_warnings.lineCount(), m_warnings.first(), m_warnings.count()));
}

std::string TableCheckQuestion(const std::string& tableName, std::size_t lines, const std::vector<TableWarning>& first,
                               std::size_t count) {
    // The wording follows the number of lines, not of findings: one line with three findings still
    // reads "1 line of".
    std::string text = std::to_string(lines) + (lines == 1 ? " line of " : " lines of ") + tableName +
                       (lines == 1 ? " looks wrong:\n\n" : " look wrong:\n\n");
    for (const TableWarning& warning : first) {
        text += "line " + std::to_string(warning.line) + ", column " + std::to_string(warning.column) + ": " +
                warning.message + "\n";
    }
    // With 13 findings counted and 10 of them in `first`, this adds "and 3 more."
    if (count > first.size()) text += "and " + std::to_string(count - first.size()) + " more.\n";
    text += "\nConvert anyway?";
    return text;
}

}  // namespace quildor::form
