#pragma once

#include <functional>

namespace quildor::shell {

// Runs one command of the window. A file failure, exhausted memory or any
// other failure that leaves the command is shown with the stop icon; the
// command then counts as done and the application stays open.
void RunCommand(const std::function<void()>& command);

}  // namespace quildor::shell
