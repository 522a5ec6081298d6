#pragma once

// Windows' own headers as the whole Win32 window takes them: wide (UTF-16)
// functions throughout, no min and max macros.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace quildor::shell {

// The module whose resources the window is built from: the program itself.
HINSTANCE ResourceModule();

// A string of the string table, as it stands there.
std::wstring LoadResourceString(int id);

// A window's whole text.
std::wstring WindowText(HWND window);

}  // namespace quildor::shell
