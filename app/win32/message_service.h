#pragma once

#include <functional>
#include <string>

#include "quildor/conversion_shell.h"
#include "windows_headers.h"

namespace quildor::shell {

// One message box as the program asks for it.
struct MessageBoxRequest {
    HWND owner;  // the main window, or none before it exists
    std::wstring caption;
    std::wstring text;
    UINT type;  // MessageBoxW's: the buttons, the default one and the icon
};

// Puts a box on the screen and returns, once it is closed, the button that
// closed it (IDOK, ...). The standard one is MessageBoxW; tests put a
// recorder here.
using MessagePresenter = std::function<int(const MessageBoxRequest&)>;

// Replaces the presenter; an empty one restores MessageBoxW. Returns the
// presenter that stood before.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The window that owns every box: the application's main window.
void SetMessageOwner(HWND owner);
HWND MessageOwner();

// The icon style that a box asked for shows: none and warning both give the
// exclamation mark, a file failure the stop sign.
UINT BoxIconStyle(MessageIcon icon);

// A modal box with one OK button, captioned with the application title
// (string AFX_IDS_APP_TITLE) and owned by the main window.
int ShowMessage(const std::wstring& text, MessageIcon icon);
int ShowMessage(const std::string& utf8Text, MessageIcon icon);
// The text of a failure that left a command, with the stop icon: what
// form::RunCommand shows.
void ShowFailure(const std::string& utf8Text);

// Asks a question in a modal box with the exclamation icon, Yes and No,
// owned by the main window and captioned with the application title: No is
// the default, and Escape and the close box answer No. True for Yes.
bool AskYesNo(const std::string& utf8Question);

}  // namespace quildor::shell
