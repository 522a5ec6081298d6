#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include "console.h"
#include "quildor/wide_text.h"

namespace console {
namespace {

// A console shows the text as it is; a file or a pipe gets its UTF-8 bytes.
void Write(DWORD which, std::string_view utf8) {
    const HANDLE stream = ::GetStdHandle(which);
    if (stream == INVALID_HANDLE_VALUE || stream == nullptr || utf8.empty()) return;
    DWORD mode = 0;
    if (::GetConsoleMode(stream, &mode)) {
        const std::wstring wide = quildor::WideFromUtf8(utf8);
        DWORD written = 0;
        ::WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    DWORD written = 0;
    ::WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
    // The wide command line: names in any script, whatever the code page.
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(quildor::Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void Prepare() {}

void Out(std::string_view utf8) { Write(STD_OUTPUT_HANDLE, utf8); }
void Err(std::string_view utf8) { Write(STD_ERROR_HANDLE, utf8); }

}  // namespace console
