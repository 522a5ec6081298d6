#pragma once

#include <functional>

// Written once for both windows: each compiles it with its own message
// service (message_service.h), the one toolkit call it makes.
namespace quildor::shell {

// Runs one command of the window. A file failure, exhausted memory or any
// other failure that leaves the command is shown with the stop icon; the
// command then counts as done and the application stays open.
void RunCommand(const std::function<void()>& command);

}  // namespace quildor::shell
