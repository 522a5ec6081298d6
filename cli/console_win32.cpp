#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <new>

#include "console.h"
#include "quildor/wide_text.h"

namespace console {
namespace {

// A console shows the text as it is; a file or a pipe gets its UTF-8 bytes.
// 0 once all of it is written, else the system's error code.
int Write(DWORD which, std::string_view utf8) {
    if (utf8.empty()) return 0;
    const HANDLE stream = ::GetStdHandle(which);
    if (stream == INVALID_HANDLE_VALUE || stream == nullptr) return ERROR_INVALID_HANDLE;
    DWORD mode = 0;
    if (::GetConsoleMode(stream, &mode)) {
        std::wstring wide;
        try {
            wide = quildor::WideFromUtf8(utf8);
        } catch (const std::bad_alloc&) {
            // No memory to widen it: the bytes as they are, which the
            // program's own texts are in any code page.
            DWORD written = 0;
            if (!::WriteConsoleA(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr)) {
                return static_cast<int>(::GetLastError());
            }
            return 0;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
            return static_cast<int>(::GetLastError());
        }
        return 0;
    }
    while (!utf8.empty()) {
        DWORD written = 0;
        if (!::WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr)) {
            return static_cast<int>(::GetLastError());
        }
        if (written == 0) return ERROR_WRITE_FAULT;
        utf8.remove_prefix(written);
    }
    return 0;
}

}  // namespace

void Prepare() {}

int Out(std::string_view utf8) { return Write(STD_OUTPUT_HANDLE, utf8); }
void Err(std::string_view utf8) { Write(STD_ERROR_HANDLE, utf8); }

std::string Reason(int systemError) {
    const DWORD code = static_cast<DWORD>(systemError);
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) reason = quildor::Utf8FromWide(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

// A pipe whose reader has closed it, or one being closed.
bool IsClosedPipe(int systemError) { return systemError == ERROR_NO_DATA || systemError == ERROR_BROKEN_PIPE; }

void EndForClosedPipe() { ::ExitProcess(1); }

}  // namespace console

// The wide command line, as the C runtime splits it for a program linked
// with -municode: names in any script, whatever the code page. (The
// shell's CommandLineToArgvW splits it by the same rules but for a quote
// doubled inside quotes, and it brings in shell32 and with it the window
// libraries, whose loading takes longer than a small table's whole
// conversion.)
int wmain(int argc, wchar_t** argv) {
    try {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.push_back(quildor::Utf8FromWide(argv[i]));
        return console::Program(arguments);
    } catch (...) {
        return console::Escaped();
    }
}
