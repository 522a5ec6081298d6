#pragma once

#include <string>

namespace quildor {

enum class MessageIcon {
    None,     // the message service shows the exclamation icon for it too
    Warning,  // the exclamation mark
    Stop,     // file failures
};

// What the conversion run needs of whoever drives it: the window or the
// command-line converter. Nothing else of the shell is reachable from the run.
class ConversionShell {
public:
    virtual ~ConversionShell() = default;

    // Takes the form's boxes into its members, with the two length checks.
    // The run goes on with the members as they then are, whatever happened.
    virtual void RefreshFormValues() = 0;

    // A modal box with one OK button; returns when the user has closed it.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;

    // The same close request as the user's; the form may be gone on return.
    virtual void CloseMainWindow() = 0;
};

}  // namespace quildor
