// quildor-bench-window-start [--rounds=N] PROGRAM...
//
// How long a window program takes to start, as a user waits for it: from
// the moment it is started (CreateProcess) to the moment its window is
// shown and it waits for input (WaitForInputIdle). Each PROGRAM is started
// in turn, one whole process after the other, round after round, after one
// warm-up round; each is closed (WM_CLOSE to its windows) and waited for
// before the next starts. Prints each program's median and range in
// milliseconds, and for each after the first the ratio of its median to
// the first's and the range of the rounds' ratios, each round's start
// beside that round's start of the first program.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM process) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(process) && ::IsWindowVisible(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// One start of the program, in milliseconds; negative when it failed.
double TimeStart(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = Now();
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return -1;
    const DWORD idle = ::WaitForInputIdle(process.hProcess, 60000);
    const double started = Now();
    // Closed as its close box closes it, until it has ended.
    DWORD status = WAIT_TIMEOUT;
    for (int tries = 0; tries < 600 && status == WAIT_TIMEOUT; ++tries) {
        ::EnumWindows(CloseWindowOf, static_cast<LPARAM>(process.dwProcessId));
        status = ::WaitForSingleObject(process.hProcess, 100);
    }
    if (status == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return idle == 0 && status == WAIT_OBJECT_0 ? started - start : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    int rounds = 21;
    std::vector<std::wstring> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::wcsncmp(argv[i], L"--rounds=", 9) == 0)
            rounds = std::max(1, static_cast<int>(std::wcstol(argv[i] + 9, nullptr, 10)));
        else
            programs.emplace_back(argv[i]);
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: quildor-bench-window-start [--rounds=N] PROGRAM...\n");
        return 2;
    }
    std::vector<std::vector<double>> times(programs.size());
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const double ms = TimeStart(programs[p]);
            if (ms < 0) {
                std::fprintf(stderr, "quildor-bench-window-start: %ls did not start and end\n", programs[p].c_str());
                return 1;
            }
            if (round > 0) times[p].push_back(ms);  // round 0 warms up
        }
    }
    std::printf("%d rounds after a warm-up, programs in alternation; start to input idle, in ms\n", rounds);
    std::printf("%-40s %9s %9s %9s %9s %15s\n", "program", "median", "lowest", "highest", "ratio", "ratio range");
    const double base = Median(times[0]);
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const auto [low, high] = std::minmax_element(times[p].begin(), times[p].end());
        std::wstring name = programs[p].substr(programs[p].find_last_of(L"\\/") + 1);
        std::printf("%-40ls %9.1f %9.1f %9.1f", name.c_str(), Median(times[p]), *low, *high);
        if (p > 0) {
            std::vector<double> ratios;
            for (std::size_t r = 0; r < times[p].size(); ++r) ratios.push_back(times[p][r] / times[0][r]);
            const auto [lowRatio, highRatio] = std::minmax_element(ratios.begin(), ratios.end());
            std::printf(" %9.2f %7.2f-%.2f", Median(times[p]) / base, *lowRatio, *highRatio);
        }
        std::printf("\n");
    }
    return 0;
}
