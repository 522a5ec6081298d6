#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quildor/conversion_run.h"
#include "quildor/table_warnings.h"

namespace quildor::form {

// What a run started by Convert Data does with a table that most likely
// holds mistakes (a character that cannot begin a number, more than sixteen
// numbers, a value wider than its columns): once the table is read and
// before anything is written, it asks the user whether to convert anyway.
// A table without such mistakes asks nothing.
class TableCheck : public TableObserver {
public:
    // Asks the question in a modal Yes/No box; true for Yes.
    using Ask = std::function<bool(const std::string& question)>;

    explicit TableCheck(Ask ask);

    void OnTableOpened(const std::string& fileName) override;
    void OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool continuation,
                       const RecordDiagnostics& diagnostics, std::uint32_t overflowing) override;
    bool MayDeclineToWrite() const override { return true; }
    bool ProceedToWrite() override;

private:
    Ask m_ask;
    TableWarningCollector m_warnings;
};

// The question: how many lines look wrong, the first ten findings as
// "line L, column C: message", how many more there are, and whether to
// convert anyway.
std::string TableCheckQuestion(const std::string& tableName, std::size_t lines, const std::vector<TableWarning>& first,
                               std::size_t count);

}  // namespace quildor::form
