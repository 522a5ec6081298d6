// Does what Explorer does with a folder's context-menu entry, and closes a
// window as its close box does, for the installer's test:
//   shell_verb run KEY FOLDER START_IN   reads the command of the verb
//                                        HKCU\Software\Classes\KEY, puts
//                                        FOLDER in for %V, starts it in
//                                        START_IN and exits with its exit
//                                        code once it has ended
//   shell_verb close TITLE               sends WM_CLOSE to the shown window
//                                        TITLE and waits until it is gone
// A wait gives up after two minutes: a bound for a program that hangs,
// never a measure of how long it may take.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr auto kGiveUp = std::chrono::minutes(2);

bool VerbCommand(const std::wstring& key, std::wstring& command) {
    const std::wstring path = L"Software\\Classes\\" + key + L"\\command";
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    command.assign(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command.data(), &size) !=
        ERROR_SUCCESS)
        return false;
    command.resize(command.find(L'\0'));
    return true;
}

int Run(const std::wstring& key, const std::wstring& folder, const std::wstring& startIn) {
    std::wstring command;
    if (!VerbCommand(key, command)) {
        std::fprintf(stderr, "shell_verb: no command for the verb\n");
        return 3;
    }
    for (std::size_t at = command.find(L"%V"); at != std::wstring::npos; at = command.find(L"%V", at + folder.size()))
        command.replace(at, 2, folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, startIn.c_str(), &startup,
                          &process)) {
        std::fprintf(stderr, "shell_verb: the command did not start (error %lu)\n", ::GetLastError());
        return 3;
    }
    ::CloseHandle(process.hThread);
    const DWORD bound = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(kGiveUp).count());
    if (::WaitForSingleObject(process.hProcess, bound) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "shell_verb: the command did not end (a message box?)\n");
        ::TerminateProcess(process.hProcess, 3);
        ::CloseHandle(process.hProcess);
        return 3;
    }
    DWORD status = 3;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

HWND Shown(const std::wstring& title) {
    for (HWND window = ::FindWindowW(nullptr, title.c_str()); window;
         window = ::FindWindowExW(nullptr, window, nullptr, title.c_str()))
        if (::IsWindowVisible(window)) return window;
    return nullptr;
}

int Close(const std::wstring& title) {
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    HWND window = nullptr;
    while (!(window = Shown(title))) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "shell_verb: no such window\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    while (::IsWindow(window)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "shell_verb: the window did not close\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"run" && argc == 5) return Run(argv[2], argv[3], argv[4]);
    if (command == L"close" && argc == 3) return Close(argv[2]);
    std::fputs("usage: shell_verb run KEY FOLDER START_IN | close TITLE\n", stderr);
    return 2;
}
