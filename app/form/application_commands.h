#pragma once

#include <string>

// The application's commands as both windows' application objects run
// them: its command table and the new-document command. Each window's
// CQuildorApp derives from it and gives it the platform's steps.
namespace quildor::form {

class ApplicationCommands {
public:
    virtual ~ApplicationCommands() = default;

    // A command of the main window, menu and shortcut keys alike: About,
    // New, Open, Exit and Save have handlers; undo, cut, copy, paste, the
    // pane keys and help reach none and do nothing.
    void OnCommand(int command);
    // The new-document command. At start-up it makes the document, the main
    // window and the form, and says so when it cannot; later it renews them.
    void OnFileNew();

    virtual void OnAppAbout() = 0;
    virtual void OnFileOpen() = 0;
    virtual void OnAppExit() = 0;

protected:
    virtual bool HasDocument() const = 0;
    virtual bool CreateDocumentAndWindow() = 0;
    // The form shows its stored values again, the document is new again.
    virtual void RenewAsNewDocument() = 0;
    // The save command, which has nothing to save.
    virtual void SaveDocument() = 0;
    // A box with the exclamation icon, before any main window exists.
    virtual void ShowStartUpFailure(const std::string& text) = 0;
};

}  // namespace quildor::form
