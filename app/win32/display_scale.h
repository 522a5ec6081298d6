#pragma once

#include "windows_headers.h"

namespace quildor::shell {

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
