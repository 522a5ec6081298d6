#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "form_rules.h"

// The application's commands and the life of its one document as both
// windows' application objects run them: the command table, start-up, the
// new-document and open commands. Each window's CQuildorApp derives from it
// and gives it the platform's steps; paths and texts are UTF-8 here.
namespace quildor::form {

// Field `index` of a document template string, whose fields are separated
// by line feeds: empty when it has fewer fields.
std::string TemplateStringField(std::string_view templateString, int index);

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
    // The open command: a file picked in the open dialog is opened for
    // reading and becomes the document's path; the same file again only
    // brings the window to the front, and a file that cannot be opened is
    // named in a box.
    void OnFileOpen();

    virtual void OnAppAbout() = 0;
    virtual void OnAppExit() = 0;

protected:
    // The fields of the document template string.
    static constexpr int kWindowTitleField = 0;
    static constexpr int kDocumentNameField = 1;

    // The steps the platform gives.
    // The document template string (window title, document name, ...).
    virtual std::string TemplateString() const = 0;
    virtual bool HasDocument() const = 0;
    virtual bool HasMainWindow() const = 0;
    // Makes the document, the main window with this title and the form in
    // it, and keeps them; false, with nothing kept, when one cannot be made.
    virtual bool MakeDocumentAndWindow(const std::string& windowTitle) = 0;
    // Lets go of what MakeDocumentAndWindow kept.
    virtual void DropDocumentAndWindow() = 0;
    // The main window's commands, close and end reach the application, and
    // the boxes are owned by the main window.
    virtual void ConnectMainWindow() = 0;
    // The document's steps.
    virtual void SetDocumentTitle(const std::string& title) = 0;
    virtual bool NewDocument() = 0;
    virtual bool SaveModified() = 0;
    virtual std::string DocumentPath() const = 0;
    virtual void SetDocumentPath(const std::string& path) = 0;
    virtual bool OpenDocument(const std::string& path, std::string& error) = 0;
    // Whether two paths name the same file, as the platform compares them.
    virtual bool SameFile(const std::string& first, const std::string& second) const = 0;
    // The form shows its stored values again.
    virtual void UpdateForm() = 0;
    // Shows the main window and brings it to the front; at start-up as the
    // program was asked to show it.
    virtual void ShowMainWindow(bool atStartUp) = 0;
    // The open dialog; nothing when it is cancelled.
    virtual std::optional<std::string> ChooseFileToOpen(const ChooserSettings& settings) = 0;
    // A box with the exclamation icon, owned by the main window if any.
    virtual void ShowWarning(const std::string& text) = 0;
    // The save command, which has nothing to save.
    virtual void SaveDocument() = 0;

private:
    std::string TemplateField(int index) const { return TemplateStringField(TemplateString(), index); }
    bool CreateDocumentAndWindow();
    // A new document (no path) or the opened file's; then the form again.
    void RenewDocument(const std::string* openedPath);
};

}  // namespace quildor::form
