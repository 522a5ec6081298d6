// Runs a program with its standard output on a pipe whose reader has gone
// before the program starts, so that its first write finds it so:
//   closed_pipe PROGRAM [ARGUMENT...]
// Its exit status is the program's. On POSIX the program starts with SIGPIPE
// ignored, as some callers start theirs: the default action would end it
// before it could decide anything itself.
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

int main() {
    // The program's command line is this one's after its own name.
    std::wstring line = ::GetCommandLineW();
    std::size_t start = 0;
    if (!line.empty() && line[0] == L'"') {
        start = line.find(L'"', 1);
        start = start == std::wstring::npos ? line.size() : start + 1;
    } else {
        start = line.find_first_of(L" \t");
        if (start == std::wstring::npos) start = line.size();
    }
    start = line.find_first_not_of(L" \t", start);
    if (start == std::wstring::npos) return 100;
    std::wstring command = line.substr(start);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!::CreatePipe(&reader, &writer, &inherit, 0)) return 100;
    ::CloseHandle(reader);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writer;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started =
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(writer);
    if (!started) return 100;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 100;
    ::GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
#else
#include <signal.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    int ends[2];
    if (::pipe(ends) != 0) return 100;
    ::close(ends[0]);
    if (::dup2(ends[1], STDOUT_FILENO) < 0) return 100;
    ::close(ends[1]);
    ::signal(SIGPIPE, SIG_IGN);
    ::execv(argv[1], argv + 1);
    return 100;
}
#endif
