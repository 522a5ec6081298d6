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
// full path with no arguments. A GUI program, so no console opens; written
// on Windows' own calls with fixed buffers, so that it stays small.
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr const wchar_t* kCaption = L"Quildor Windows Application";
// The longest path Windows has.
constexpr DWORD kPathChars = 32768;

wchar_t g_folder[kPathChars];
wchar_t g_program[kPathChars];
wchar_t g_commandLine[kPathChars + 2];
wchar_t g_text[kPathChars + 512];

DWORD Length(const wchar_t* text) { return static_cast<DWORD>(::lstrlenW(text)); }

// Appends TEXT to g_text, as far as it fits.
void Say(const wchar_t* text) {
    const DWORD used = Length(g_text), room = static_cast<DWORD>(sizeof g_text / sizeof g_text[0]) - 1 - used;
    DWORD length = Length(text);
    if (length > room) length = room;
    for (DWORD i = 0; i < length; ++i) g_text[used + i] = text[i];
    g_text[used + length] = L'\0';
}

void Tell() { ::MessageBoxW(nullptr, g_text, kCaption, MB_OK | MB_ICONEXCLAMATION); }

// Tells that Quildor could not start, with the system's reason.
void TellFailure(const wchar_t* where, DWORD error) {
    Say(L"Quildor cannot be started in ");
    Say(where);
    Say(L": ");
    wchar_t reason[512] = {};
    if (::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                         512, nullptr) == 0)
        ::wsprintfW(reason, L"error %lu", error);
    Say(reason);
    Tell();
}

// The one argument into g_folder; false where there is not exactly one.
// Explorer quotes %V; a drive's root then ends in a backslash before the
// closing quote, which the command-line rules read as a quote: since no
// path holds a quote, that one stands for the backslash.
bool FolderArgument() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return false;
    bool fits = count == 2 && Length(arguments[1]) > 0 && Length(arguments[1]) < kPathChars;
    if (fits) ::lstrcpyW(g_folder, arguments[1]);
    ::LocalFree(arguments);
    if (!fits) return false;
    const DWORD last = Length(g_folder) - 1;
    if (g_folder[last] == L'"') g_folder[last] = L'\\';
    for (DWORD i = 0; i < last; ++i)
        if (g_folder[i] == L'"') return false;
    return true;
}

// quildor.exe in this program's own folder, by its full path, into g_program.
bool WindowProgram() {
    const wchar_t name[] = L"quildor.exe";
    const DWORD length = ::GetModuleFileNameW(nullptr, g_program, kPathChars);
    if (length == 0 || length >= kPathChars) return false;
    DWORD folderEnd = length;
    while (folderEnd > 0 && g_program[folderEnd - 1] != L'\\') --folderEnd;
    if (folderEnd == 0 || folderEnd + Length(name) >= kPathChars) return false;
    ::lstrcpyW(g_program + folderEnd, name);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    if (!FolderArgument()) {
        Say(L"Usage: quildor-here FOLDER\n\nStarts Quildor with FOLDER as its current folder.");
        Tell();
        return 2;
    }
    const DWORD attributes = ::GetFileAttributesW(g_folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Say(L"Quildor cannot be started in ");
        Say(g_folder);
        Say(L": it is not a folder.");
        Tell();
        return 1;
    }
    if (!WindowProgram()) {
        TellFailure(g_folder, ::GetLastError());
        return 1;
    }
    // The program's own name, quoted, as its first argument, as Windows
    // starts programs; nothing else.
    ::lstrcpyW(g_commandLine, L"\"");
    ::lstrcatW(g_commandLine, g_program);
    ::lstrcatW(g_commandLine, L"\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(g_program, g_commandLine, nullptr, nullptr, FALSE, 0, nullptr, g_folder, &startup,
                          &process)) {
        TellFailure(g_folder, ::GetLastError());
        return 1;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}
