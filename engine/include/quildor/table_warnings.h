#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quildor/conversion_run.h"
#include "quildor/mathcad_table.h"

namespace quildor {

// Something in a table line that most likely is a mistake in the table,
// though the conversion goes on as it always has.
struct TableWarning {
    std::size_t line = 0;    // from 1
    std::size_t column = 0;  // from 1, in bytes
    std::string message;
};

// "NAME:LINE:COLUMN: message", NAME being the table's file name as found.
std::string FormatTableWarning(const std::string& tableName, const TableWarning& warning);

// The warnings for one table line: reading stopped at a character that
// cannot begin a number, more than sixteen numbers, values wider than their
// columns. `printed` is the record as its data line shows it. In column order.
std::vector<TableWarning> CheckTableLine(std::size_t lineNumber, std::string_view line,
                                         const ReinforcementRecord& printed, bool continuation,
                                         const RecordDiagnostics& diagnostics);

// Collects the warnings of a run; with `strict`, a run with warnings writes nothing.
class TableWarningCollector : public TableObserver {
public:
    explicit TableWarningCollector(bool strict) : m_strict(strict) {}

    void OnTableOpened(const std::string& fileName) override { m_tableName = fileName; }
    void OnTableLine(std::size_t lineNumber, std::string_view line,
                     const ReinforcementRecord& printed, bool continuation,
                     const RecordDiagnostics& diagnostics) override;
    bool ProceedToWrite() override { return !(m_strict && !m_warnings.empty()); }

    const std::vector<TableWarning>& warnings() const noexcept { return m_warnings; }
    // The table's name as found, for the warnings' texts.
    const std::string& tableName() const noexcept { return m_tableName; }

private:
    bool m_strict;
    std::string m_tableName = "REINF.PRN";
    std::vector<TableWarning> m_warnings;
};

}  // namespace quildor
