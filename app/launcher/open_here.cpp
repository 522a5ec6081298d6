// quildor-here FOLDER
//
// Starts the Quildor window, quildor.exe beside this program, with FOLDER as
// its current folder, so that the window converts the table of that folder.
// Explorer runs it for "Open Quildor here" on a folder and on a folder's
// background, with the folder's path (%V) as the one argument. FOLDER may
// also be a REINF.PRN file, whose folder is then meant; anything else is
// refused, by the rules the Linux window follows too (launch_rules.h). The
// window itself reads no arguments.
//
// The folder is never part of a command line: it is handed to Windows as
// the new process's current directory, and quildor.exe is started by its
// full path with no arguments. A GUI program, so no console opens; written
// on Windows' own calls with fixed buffers, so that it stays small.
#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "launch_rules.h"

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

// The same for the shared texts, which are ASCII.
void SayAscii(const char* text) {
    wchar_t wide[512] = {};
    for (int i = 0; i < 511 && text[i] != '\0'; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    Say(wide);
}

void Tell() { ::MessageBoxW(nullptr, g_text, kCaption, MB_OK | MB_ICONEXCLAMATION); }

// Tells that Quildor could not start, with the system's reason.
void TellFailure(const wchar_t* where, DWORD error) {
    SayAscii(quildor::form::kCannotStartIn);
    Say(where);
    Say(L": ");
    wchar_t reason[512] = {};
    if (::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason, 512,
                         nullptr) == 0)
        ::wsprintfW(reason, L"error %lu", error);
    Say(reason);
    Tell();
}

// The arguments after the program's name, the first of them into g_folder;
// -1 when the command line cannot be read. Explorer quotes %V; a drive's
// root then ends in a backslash before the closing quote, which the
// command-line rules read as a quote: since no path holds a quote, that
// one stands for the backslash. A quote elsewhere, or a path too long for
// any folder, counts as no argument.
int Arguments() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return -1;
    if (count >= 2 && Length(arguments[1]) < kPathChars) ::lstrcpyW(g_folder, arguments[1]);
    ::LocalFree(arguments);
    const DWORD length = Length(g_folder);
    if (length > 0 && g_folder[length - 1] == L'"') g_folder[length - 1] = L'\\';
    for (DWORD i = 0; i < length; ++i)
        if (g_folder[i] == L'"') g_folder[0] = L'\0';
    return count - 1;
}

quildor::form::PathKind KindOf(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return quildor::form::PathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return quildor::form::PathKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return quildor::form::PathKind::Other;
    return quildor::form::PathKind::File;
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
    using quildor::form::LaunchVerdict;
    const int count = Arguments();
    const std::wstring_view argument(g_folder, Length(g_folder));
    const LaunchVerdict verdict =
        quildor::form::JudgeLaunch(count, argument.size(), KindOf(g_folder), quildor::form::IsTableName(argument));
    if (verdict == LaunchVerdict::Usage) {
        SayAscii("Usage: quildor-here");
        SayAscii(quildor::form::kUsageExplained);
        Tell();
        return quildor::form::kUsageStatus;
    }
    if (verdict == LaunchVerdict::NotAFolder) {
        SayAscii(quildor::form::kCannotStartIn);
        Say(g_folder);
        SayAscii(quildor::form::kNotAFolder);
        Tell();
        return quildor::form::kRefusedStatus;
    }
    // A REINF.PRN: its folder, or the current one for a bare name.
    if (verdict == LaunchVerdict::TablesFolder) {
        const std::size_t length = quildor::form::FolderLength(argument);
        if (length == 0)
            ::lstrcpyW(g_folder, L".");
        else
            g_folder[length] = L'\0';
    }
    if (!WindowProgram()) {
        TellFailure(g_folder, ::GetLastError());
        return quildor::form::kRefusedStatus;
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
        return quildor::form::kRefusedStatus;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}
