#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "quildor/table_observer.h"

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

// The positions printed wider than their columns (bit n for position n)
// that a warning names: a continuation prints the carried code and key of
// the record before it, whose line has had its say about them.
std::uint32_t OwnOverflowingFields(std::uint32_t overflowing, bool continuation);

// The warnings for one table line: reading stopped at a character that
// cannot begin a number, more than sixteen numbers, values wider than their
// columns. `printed` is the record as its data line shows it. In column order.
std::vector<TableWarning> CheckTableLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool continuation,
                                         const RecordDiagnostics& diagnostics);

// Collects the warnings of a run; with `strict`, a run with warnings writes
// nothing. It holds the first few in memory as they are, and all of them a
// few bytes each, the most in a scratch file, so that a table of any size
// and any number of mistakes can be reported in full; their texts are made
// as they are handed on.
class TableWarningCollector : public TableObserver {
public:
    // How many it keeps as they are, for a short list.
    static constexpr std::size_t kKept = 10;

    // With `keepAll` false it keeps only the first few and the counts.
    explicit TableWarningCollector(bool strict, bool keepAll = true);
    ~TableWarningCollector() override;

    void OnTableOpened(const std::string& fileName) override { m_tableName = fileName; }
    void OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool continuation,
                       const RecordDiagnostics& diagnostics, std::uint32_t overflowing) override;
    bool MayDeclineToWrite() const override { return m_strict; }
    bool ProceedToWrite() override { return !(m_strict && m_count > 0); }

    // All the warnings found, and the lines they are in.
    std::size_t count() const noexcept { return m_count; }
    std::size_t lineCount() const noexcept { return m_lineCount; }
    // The first kKept of them.
    const std::vector<TableWarning>& first() const noexcept { return m_first; }
    // Every warning in table order as FormatTableWarning gives it, each with
    // its line end, handed on in runs of lines.
    void ForEachFormatted(const std::function<void(std::string_view)>& out);
    // The table's name as found, for the warnings' texts.
    const std::string& tableName() const noexcept { return m_tableName; }

private:
    struct Spill;

    // The records held in memory into the scratch file.
    void SpillRecords();

    bool m_strict;
    bool m_keepAll;
    std::string m_tableName = "REINF.PRN";
    std::size_t m_count = 0;
    std::size_t m_lineCount = 0;
    std::vector<TableWarning> m_first;
    std::size_t m_spillAt;              // records held before they go to the scratch file
    std::string m_records;              // the latest, as records
    std::size_t m_lastLine = 0;         // the line of the latest record
    std::unique_ptr<Spill> m_spill;     // the earlier ones, when there are many
    std::size_t m_spilledLastLine = 0;  // the line of the latest record there
    bool m_spillStopped = false;        // no scratch file, or a failed write
};

}  // namespace quildor
