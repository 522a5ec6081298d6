/*
 * Runs a program under test as a child process with its standard streams tied to files in a
 * temporary folder, and hands back its exit code and output. The constructor writes the input
 * file, opens the three streams as inheritable handles, builds command line and environment, and
 * starts the child. Wait() blocks until the child ends, then reads the output files once into a
 * stored result. With files in place of pipes, a child that writes much does not stall on a full
 * buffer, and its output can be read while it runs. The ended flag tells the destructor whether a
 * child must still be stopped.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_runner.h"
#include "test_files.h"

namespace quildor::testing {
namespace {

// One argument quoted as the C run-time splits a command line.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument has to be quoted too, or it would vanish between the blanks of the command
    // line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote. One backslash and a quote become 1 * 2 + 1
        // = 3 backslashes and the quote; before another character the count stays as it was.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// The handle must be inheritable for the child to use it as a standard stream. The wide sharing
// lets OutputSoFar() open the file while the child still writes to it.
HANDLE Inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's own environment block with each NAME=VALUE of `added` set in
// it (over the variable of that name, if any), as CreateProcessW takes it.
std::wstring EnvironmentWith(const std::vector<std::string>& added) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        // The block is a run of null-terminated strings closed by an empty one, at which the loop
        // stops.
        for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) entries.emplace_back(entry);
        ::FreeEnvironmentStringsW(block);
    }
    for (const std::string& variable : added) {
        const std::wstring wide = PathFromUtf8(variable).wstring();
        // The name keeps its '=', so that setting PATH does not also remove PATHEXT. The
        // comparison below ignores case, as Windows does for variable names.
        const std::wstring name = wide.substr(0, wide.find(L'=') + 1);
        std::erase_if(entries,
                      [&](const std::wstring& e) { return _wcsnicmp(e.c_str(), name.c_str(), name.size()) == 0; });
        entries.push_back(wide);
    }
    std::wstring environment;
    // Each entry brings its own null; the one added after the loop closes the block.
    for (const std::wstring& entry : entries) environment += entry + L'\0';
    return environment + L'\0';
}

}  // namespace

struct Process::State {
    PROCESS_INFORMATION process{};
    // Goes with the State, after the body of the destructor of Process has waited for the child.
    TempDir capture;
    bool ended = false;
    ProcessResult result;
};

Process::Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const ProcessOptions& options)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    // Written even when the input is empty, because OPEN_EXISTING below needs the file.
    WriteFile(s.capture / "in", options.input);
    const HANDLE in = Inheritable(s.capture / "in", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = Inheritable(s.capture / "out", GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = Inheritable(s.capture / "err", GENERIC_WRITE, CREATE_ALWAYS);

    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& argument : arguments) commandLine += L" " + Quoted(PathFromUtf8(argument).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const std::wstring folder = options.workingDirectory.wstring();
    // The test's own environment, or a block of it with the test's settings.
    std::wstring environment;
    DWORD flags = DETACHED_PROCESS;
    if (!options.environment.empty()) {
        environment = EnvironmentWith(options.environment);
        // Without this flag CreateProcessW would read the wide block as ANSI text.
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    // No console of its own: a console host started for it could outlive a
    // terminated program and keep the test's output open. Wine's server,
    // busy, now and then answers a start with an internal error, before the
    // program has run at all: the start is asked again, a few times.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        // The command line is passed as a writable buffer because CreateProcessW may change it in
        // place.
        started = ::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                   environment.empty() ? nullptr : environment.data(),
                                   folder.empty() ? nullptr : folder.c_str(), &startup, &s.process);
        // Read at once, before the CloseHandle calls can replace the error code.
        startError = started ? 0 : ::GetLastError();
        if (startError != ERROR_INTERNAL_ERROR) break;
    }
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started) {
        throw std::runtime_error("cannot start " + Utf8(program) + " (error " + std::to_string(startError) + ")");
    }
}

Process::~Process() {
    // Waiting after the termination matters: it returns only when the process is gone, before the
    // capture folder is removed.
    if (!m_state->ended && m_state->process.hProcess) {
        ::TerminateProcess(m_state->process.hProcess, 1);
        Wait();
    }
    if (m_state->process.hProcess) ::CloseHandle(m_state->process.hProcess);
    if (m_state->process.hThread) ::CloseHandle(m_state->process.hThread);
}

long Process::Id() const { return static_cast<long>(m_state->process.dwProcessId); }

std::string Process::OutputSoFar() const { return ReadFile(m_state->capture / "out"); }

// The signal number is ignored: the child is terminated with exit code 1. The ended flag stays
// false, so Wait() still collects the result.
void Process::Signal(int) {
    if (!m_state->ended) ::TerminateProcess(m_state->process.hProcess, 1);
}

ProcessResult Process::Wait() {
    State& s = *m_state;
    // A later call returns the stored result without touching the process or the files again.
    if (s.ended) return s.result;
    ::WaitForSingleObject(s.process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(s.process.hProcess, &code);
    s.ended = true;
    s.result.exitCode = static_cast<int>(code);
    s.result.out = ReadFile(s.capture / "out");
    s.result.err = ReadFile(s.capture / "err");
    return s.result;
}

ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    Process process(program, arguments, options);
    return process.Wait();
}

}  // namespace quildor::testing
