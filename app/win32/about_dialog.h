#pragma once

#include "windows_headers.h"

// The About box IDD_ABOUT: the icon, the name with the version, one sentence
// on what the program does, and OK.
class CAboutDialog {
public:
    // Without a parent the box belongs to the application's main window.
    explicit CAboutDialog(HWND parent = nullptr);
    virtual ~CAboutDialog();

    // Shows the box modally at its template place, from the top-left corner
    // of its owner's client area, and returns how it ended: IDOK for OK or
    // Enter, IDCANCEL for Escape or the close button; -1 when it could not
    // be made. The owner takes no input meanwhile.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_parent;
};
