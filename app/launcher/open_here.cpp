// quildor-here FOLDER
//
// Starts the Quildor window, quildor.exe beside this program, with FOLDER as
// its current folder, so that the window converts the table of that folder.
// Explorer runs it for "Open Quildor here" on a folder and on a folder's
// background, with the folder's path (%V) as the one argument. The window
// itself reads no arguments.
//
// The folder is never part of a command line: it is handed to Windows as
// the new process's current directory, and quildor.exe is started by its
// full path with no arguments. A GUI program, so no console opens.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr const wchar_t* kCaption = L"Quildor Windows Application";

void Tell(const std::wstring& text) { ::MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION); }

// The system's text for an error code, without its line end.
std::wstring Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length != 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    if (text != nullptr) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' '))
        reason.pop_back();
    return reason;
}

// The one argument, or nothing where there is not exactly one. Explorer
// quotes %V; a drive's root then ends in a backslash before the closing
// quote, which the command-line rules read as a quote: since no path holds
// a quote, that one stands for the backslash.
bool FolderArgument(std::wstring& folder) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return false;
    const bool one = count == 2;
    if (one) folder = arguments[1];
    ::LocalFree(arguments);
    if (!one || folder.empty()) return false;
    if (folder.back() == L'"') folder.back() = L'\\';
    return folder.find(L'"') == std::wstring::npos;
}

// quildor.exe in this program's own folder, by its full path.
std::wstring WindowProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t folderEnd = path.find_last_of(L'\\');
    if (folderEnd == std::wstring::npos) return {};
    return path.substr(0, folderEnd + 1) + L"quildor.exe";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    std::wstring folder;
    if (!FolderArgument(folder)) {
        Tell(L"Usage: quildor-here FOLDER\n\nStarts Quildor with FOLDER as its current folder.");
        return 2;
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Tell(L"Quildor cannot be started in " + folder + L": it is not a folder.");
        return 1;
    }
    const std::wstring program = WindowProgram();
    if (program.empty()) {
        Tell(L"Quildor cannot find its own folder: " + Reason(::GetLastError()));
        return 1;
    }
    // The program's name as its first argument, as Windows starts programs.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &process)) {
        Tell(L"Quildor cannot be started in " + folder + L": " + Reason(::GetLastError()));
        return 1;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}
