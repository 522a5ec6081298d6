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

// The scale of the window's monitor in dots per inch (96 at 100 %); where
// Windows cannot tell it per window, that of the whole screen.
UINT WindowDpi(HWND window);
// The screen's own scale, at which the system's fonts and metrics are made.
UINT SystemDpi();

// Grows `rect`, a client area, to the outer rectangle of a window of this
// style, with or without a menu bar, at the scale `dpi`; where the system
// cannot reckon at another scale, at its own.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, UINT dpi);

}  // namespace quildor::shell
