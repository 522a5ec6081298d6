#include "about_dialog.h"

#include "message_service.h"
#include "resource.h"
#include "resources.h"

CAboutDialog::CAboutDialog(HWND parent) : m_parent(parent) {}

CAboutDialog::~CAboutDialog() = default;

INT_PTR CAboutDialog::DoModal() {
    const HWND owner = m_parent ? m_parent : quildor::shell::MessageOwner();
    return ::DialogBoxParamW(quildor::shell::ResourceModule(), MAKEINTRESOURCEW(IDD_ABOUT), owner, DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CAboutDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // The focus on the first tab stop: OK.
            return TRUE;
        case WM_COMMAND:
            // OK and Enter; Escape, the close button and the window menu's Close.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}
