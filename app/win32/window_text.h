/*
 * Reads a window's text into a buffer sized from its reported length plus the terminating null,
 * then trims to the length copied.
 */
#pragma once

#include <string>

#include "windows_headers.h"

namespace quildor::shell {

// A window's whole text.
inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

}  // namespace quildor::shell
