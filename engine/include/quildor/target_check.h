#pragma once

#include <cstddef>
#include <string>

#include "quildor/table_observer.h"

namespace quildor {

// What a check compares: the table of `workDir`, converted as a run would
// convert it, with the file `targetFile` (resolved against the current
// directory). With `description` the description line is compared as well;
// without it (nullptr) every line but the first, since the description is
// typed anew at each run.
struct CheckValues {
    const std::string& workDir;
    const std::string* description;
    const std::string& targetFile;
};

// What a line of the rebar input file is.
enum class LineKind {
    None,         // past the file's end
    Description,  // the first line
    UnitHeader,   // "U 1        Main Box  ", ...
    DataLine,     // one for each table line
    Other,        // in the target only: a line no run writes there
};

// The first line in which the target is not what the table gives now.
struct TargetDifference {
    std::size_t line = 0;  // from 1, in both files
    // Both lines without their line ends, as the files hold them; empty
    // where that file has no line there (its kind is None).
    std::string expected;
    std::string found;
    LineKind expectedKind = LineKind::None;
    LineKind foundKind = LineKind::None;
    // For an expected data line, the table line it is made from (from 1).
    std::size_t tableLine = 0;
    // The difference in the terms of the table and the file's layout: a
    // data line's numbers and columns, a unit header added or missing, lines
    // added at the end or missing, the line ends.
    std::string what;
};

enum class CheckOutcome {
    TargetNameMissing,  // "Target filename must be entered"
    TableNotFound,      // "Cannot find REINF.PRN input file"
    TargetNotRead,      // the target is missing or cannot be read
    Current,            // it holds exactly what a run would write
    Differs,            // see the difference
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::TargetNotRead;
    // TableNotFound and TargetNotRead: the file, made absolute, and the
    // system's reason.
    std::string reasonPath;
    std::string reason;
    TargetDifference difference;  // Differs
    // The observer declined what a run would write (--strict with warnings);
    // the comparison is made all the same.
    bool declined = false;
};

// Converts the table in memory, by the run's own way from table to lines,
// and compares the bytes with the target as they come: nothing is written,
// created or removed, the current directory stays as it is, and the target
// is opened only to be read, by a bystander's open (open to others, its
// times kept where the system allows). A failure to read the table leaves
// it as a FileFailure, as in a run; the table is read as a run reads it,
// but for its access time, which stays as it was.
CheckResult CheckTarget(const CheckValues& values, TableObserver* observer = nullptr);

}  // namespace quildor
