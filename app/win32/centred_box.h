#pragma once

#include "windows_headers.h"

namespace quildor::shell {

// Places `box` centred over `owner`'s frame, as large as it is, within the
// work area of the owner's monitor.
void PlaceCentredOver(HWND box, HWND owner);

// Windows opens a message box centred on the screen and its open chooser at
// the owner's top-left corner. While one lives, the first dialog box of this
// thread that comes up owned by `owner` is placed centred over it as it is
// about to be shown. Without an owner nothing is moved.
class CentredOverOwner {
public:
    explicit CentredOverOwner(HWND owner);
    ~CentredOverOwner();
    CentredOverOwner(const CentredOverOwner&) = delete;
    CentredOverOwner& operator=(const CentredOverOwner&) = delete;

private:
    HWND m_previousOwner;
    HHOOK m_previousHook;
};

}  // namespace quildor::shell
