/*
 * Hands the command to form::RunCommand, which does the catching, with a stop-icon message for
 * reporting.
 */
#include "command_guard.h"

#include "message_service.h"
#include "window_rules.h"

namespace quildor::shell {

void RunCommand(const std::function<void()>& command) {
    form::RunCommand(command, [](const std::string& text) { ShowMessage(text, MessageIcon::Stop); });
}

}  // namespace quildor::shell
