// What the process runner does alike on every platform.
#include <chrono>
#include <thread>

#include "process_runner.h"

namespace quildor::testing {

std::vector<std::string> CommandFor(const std::filesystem::path& program) {
#if defined(QUILDOR_TEST_EMULATOR)
    return {QUILDOR_TEST_EMULATOR, program.string()};
#else
    return {program.string()};
#endif
}

bool WaitForOutput(const Process& process, const std::string& text) {
    // A bound for a program that hangs, never a measure of how long a busy
    // machine may take to start one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (process.OutputSoFar().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace quildor::testing
