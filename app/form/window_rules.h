#pragma once

#include <functional>
#include <string>

#include "quildor/conversion_shell.h"
#include "quildor_version.h"

// The rules of the main window, its commands and its message boxes that
// need no window: both windows take them from here.
namespace quildor::form {

inline constexpr const char* kMainWindowTitle = QUILDOR_WINDOW_TITLE;

// The main window's place and outer size in pixels, border, title bar and
// menu bar included: 400 x 250 at 100, 100, or 480 x 300 where the screen's
// default font is higher than 17 pixels.
struct WindowPlacement {
    int x, y, cx, cy;
};
WindowPlacement MainWindowPlacement(int screenFontHeight);

// The same where the form, with the window's border, title bar and menu bar
// round it, needs an outer size of `formWidth` x `formHeight` pixels: the
// size above, made wider or higher where the form needs more, so that all
// of it is in view and nothing scrolls.
WindowPlacement MainWindowPlacement(int screenFontHeight, int formWidth, int formHeight);
// The same rule for a window placed at `place`.
WindowPlacement FittedToForm(WindowPlacement place, int formWidth, int formHeight);

// One direction of a dialog's place over its owner window: centred on the
// owner, no larger than the room on the screen at both sides of the owner's
// centre (but never below `minimum`), and kept on the screen.
struct Span {
    int start;
    int extent;
};
Span CentredSpan(int ownerStart, int ownerExtent, int extent, int minimum, int screenStart, int screenExtent);

// Shown when start-up cannot build the document, the window or the form.
inline constexpr const char* kFailedToCreateEmptyDocument = "Failed to create empty document.";

// Why the file picked for the open command could not be opened for reading,
// and what the user is told: "%1 was not found.", "Access to %1 was
// denied." with the file's path, or "Failed to open document.".
enum class OpenFailure { NotFound, AccessDenied, Other };
std::string OpenFailureText(OpenFailure failure, const std::string& path);

// The icon that a box shows for the icon it was asked for: none and warning
// both give the exclamation mark, a failure the stop sign.
enum class ShownIcon { Exclamation, Stop };
ShownIcon IconShown(MessageIcon icon);

// Runs one command of the window. A file failure, exhausted memory or any
// other failure that leaves the command is handed, as its text for the user,
// to `showFailure` (a box with the stop icon); the command then counts as
// done and the window stays open.
void RunCommand(const std::function<void()>& command, const std::function<void(const std::string&)>& showFailure);

}  // namespace quildor::form
