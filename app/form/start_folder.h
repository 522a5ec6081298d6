#pragma once

#include <string>
#include <vector>

#include "launch_rules.h"

// The folder the Linux window starts in when it is given one, by the rules
// that Windows' launcher follows too (launch_rules.h).
namespace quildor::form {

struct StartOutcome {
    bool started = true;  // false: refused, the window is not made
    std::string refusal;  // why, in the user's words
    int status = 0;       // the exit status of a refused start
};

// With no arguments the current folder stays. With arguments (the program's
// name left out) there must be exactly one, a folder or a REINF.PRN file,
// and that folder becomes the current folder. `program` is the name the
// usage text gives.
StartOutcome EnterStartFolder(const std::vector<std::string>& arguments, const std::string& program);

// What the path names, links followed.
PathKind KindOfPath(const std::string& path);

}  // namespace quildor::form
