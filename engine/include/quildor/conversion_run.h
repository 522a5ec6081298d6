#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quildor/conversion_shell.h"
#include "quildor/reinforcement_record.h"

namespace quildor {

struct RecordDiagnostics;

// The form's three values as the run reads them. They are references: the
// run's first step refreshes the form, and the run then reads what stands.
struct ConversionValues {
    const std::string& workDir;      // the stored working directory: holds the table
    const std::string& description;  // the description line's text
    const std::string& targetFile;   // resolved against the current directory
};

enum class ConversionOutcome {
    TargetNameMissing,  // "Target filename must be entered"
    TableNotFound,      // "Cannot find REINF.PRN input file"
    TargetNotOpened,    // "Cannot open file: NAME for writing; ..."
    Withheld,           // the observer declined to write; nothing was shown
    Completed,          // "Data Conversion for Vornik use complete"
};

// Watches a run's table lines; for tools that report on the table itself.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    // The table has been found under this name in the stored directory.
    virtual void OnTableOpened(const std::string& fileName) { (void)fileName; }
    // Each table line as read (newline included, if any), numbered from 1,
    // with its record as printed: a continuation already carries the line
    // code and unit key of the record before it.
    virtual void OnTableLine(std::size_t lineNumber, std::string_view line,
                             const ReinforcementRecord& printed, bool continuation,
                             const RecordDiagnostics& diagnostics) = 0;
    // Asked once the table is read and closed, before anything is written.
    // False ends the run with Withheld: the target stays as it was.
    virtual bool ProceedToWrite() { return true; }
};

struct ConversionOptions {
    TableObserver* observer = nullptr;
    // Write the file's bytes to standard output instead of a file named by
    // the target name (which must still not be empty).
    bool toStandardOutput = false;
};

// One conversion run, as the form's Convert Data button does it: refresh,
// check the target name, open the table and the target, build every line,
// write, report, make the stored directory current again, close the window.
// A failure of the file layer while reading, writing or closing leaves it as
// a FileFailure, exhausted memory as std::bad_alloc; whatever leaves it, the
// target is then exactly as it was before the run, no other file is left
// behind and the current directory is as it was. RunFailureText gives the
// text that the shell shows for it.
ConversionOutcome RunConversion(const ConversionValues& values, ConversionShell& shell,
                                const ConversionOptions& options = {});

}  // namespace quildor
