#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "quildor/reinforcement_record.h"

namespace quildor {

struct RecordDiagnostics;

// Watches a run's table for what most likely is a mistake in it; for tools
// that report on the table itself.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    // The table has been found under this name in the stored directory.
    virtual void OnTableOpened(const std::string& fileName) { (void)fileName; }
    // A table line, numbered from 1, in which a character stopped the
    // reading before the sixteenth number, a seventeenth number follows, or a
    // value is printed wider than its columns (other than the line code and
    // unit key that a continuation carries). Only such lines come here, in
    // table order. `printed` is the record as its data line shows it: a
    // continuation already carries the code and key of the record before it.
    // `overflowing` holds the positions (bit n for position n) printed wider
    // than their columns, as OwnOverflowingFields
    // (quildor/table_warnings.h) gives them.
    virtual void OnSuspectLine(std::size_t lineNumber, const ReinforcementRecord& printed, bool continuation,
                               const RecordDiagnostics& diagnostics, std::uint32_t overflowing) = 0;
    // Whether ProceedToWrite may yet say no. While it may, bytes for
    // standard output wait in a scratch file, never in memory.
    virtual bool MayDeclineToWrite() const { return true; }
    // Asked once the table is read and closed, before the target changes.
    // False ends the run with Withheld: the target stays as it was.
    virtual bool ProceedToWrite() { return true; }
};

}  // namespace quildor
