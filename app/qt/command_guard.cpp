#include "command_guard.h"

#include "message_service.h"
#include "quildor/run_failure.h"

namespace quildor::shell {

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& failure) {
        // A file failure, exhausted memory: the command ends, the window stays.
        ShowMessage(RunFailureText(failure), MessageIcon::Stop);
    } catch (...) {
        ShowMessage(RunFailureText(), MessageIcon::Stop);
    }
}

}  // namespace quildor::shell
