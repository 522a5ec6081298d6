/*
 * Catches a FileFailure thrown by the command and shows its message with the stop icon; other
 * exceptions pass through.
 */
#include "command_guard.h"

#include "message_service.h"
#include "quildor/file_failure.h"

namespace quildor::shell {

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const FileFailure& failure) {
        ShowMessage(failure.Message(), MessageIcon::Stop);
    }
}

}  // namespace quildor::shell
