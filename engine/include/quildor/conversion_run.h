#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quildor/conversion_shell.h"
#include "quildor/table_observer.h"

namespace quildor {

// The form's three values as the run reads them. They are references: the
// run's first step refreshes the form, and the run then reads the values as they are then.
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

// What the system said about a run's files, for tools that show it beside
// the window's texts.
struct RunDetails {
    // When the table or the target could not be opened: the file, and the
    // system's reason.
    std::string reasonPath;
    std::string reason;
    // The target is in place, but the system did not confirm that the
    // folder's new entry is on disk: its reason, where memory allowed it.
    bool notDurable = false;
    std::string notDurableReason;
};

struct ConversionOptions {
    TableObserver* observer = nullptr;
    // Write the file's bytes to standard output instead of a file named by
    // the target name (which must still not be empty).
    bool toStandardOutput = false;
    // Filled in where given.
    RunDetails* details = nullptr;
};

// One conversion run, as the form's Convert Data button does it: refresh,
// check the target name, open the table and the target, make every line and
// write it into the new file as it is, put the new file in the target's
// place, report, make the stored directory current again, close the window.
// A failure of the file layer while reading, writing or closing leaves it as
// a FileFailure, exhausted memory as std::bad_alloc; whatever leaves it, the
// target is then exactly as it was before the run, no other file is left
// behind and the current directory is as it was. RunFailureText gives the
// text that the shell shows for it.
ConversionOutcome RunConversion(const ConversionValues& values, ConversionShell& shell,
                                const ConversionOptions& options = {});

}  // namespace quildor
