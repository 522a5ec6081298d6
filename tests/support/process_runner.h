#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#endif

namespace quildor::testing {

// The signal that ends a process at once, whatever it does; on Windows the
// process is terminated.
#if defined(_WIN32)
inline constexpr int kKill = 9;
#else
inline constexpr int kKill = SIGKILL;
#endif

// How a program is started for a test.
struct ProcessOptions {
    std::filesystem::path workingDirectory;  // empty: the test's own
    std::string input;                       // standard input's bytes
    long long fileSizeLimit = 0;             // bytes a file may grow to; 0: no limit (POSIX)
    std::vector<std::string> environment;    // NAME=VALUE set for it, beside the test's own
    std::vector<int> ignoredSignals;         // signals it starts with ignored, as under nohup (POSIX)
};

inline ProcessOptions InFolder(const std::filesystem::path& folder) {
    ProcessOptions options;
    options.workingDirectory = folder;
    return options;
}

// How it ended and what it wrote.
struct ProcessResult {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;     // the signal that ended it (POSIX), else 0
    std::string out;
    std::string err;
};

// A program started for a test, its standard output and error kept in files.
class Process {
public:
    Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const ProcessOptions& options = {});
    ~Process();  // kills it if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Its process id.
    long Id() const;
    // What it has written to standard output so far.
    std::string OutputSoFar() const;
    // Sends a signal (POSIX); on Windows any signal ends the process at once.
    void Signal(int signal);
    ProcessResult Wait();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Waits until the program has written TEXT to standard output; false when
// it has not after two minutes.
bool WaitForOutput(const Process& process, const std::string& text);

// The words that start `program`, one of the build's, from another program
// (a shell, a tracer): in a build whose tests run under an emulator (64-bit
// ARM under qemu-user), the emulator and the program; else the program.
std::vector<std::string> CommandFor(const std::filesystem::path& program);

// Runs a program to its end.
ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace quildor::testing
