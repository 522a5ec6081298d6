/*
 * Routes the window's command ids to handlers and takes the one document through creation, renewal
 * and opening, leaving the platform's steps to virtual methods. A new-document command that finds
 * no document builds document, window and form; otherwise it goes through RenewDocument, as a
 * successful open does. A step that reports failure ends the sequence, so the order of the calls
 * decides what has changed by then.
 */
#include "application_commands.h"

#include "resource.h"
#include "window_rules.h"

namespace quildor::form {

std::string TemplateStringField(std::string_view templateString, int index) {
    std::size_t start = 0;
    for (int field = 0; field < index; ++field) {
        const std::size_t end = templateString.find('\n', start);
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
    // With "A\nB" and index 1, start is 2 and no line feed follows: the count npos - start is then
    // far past the end, and substr stops at the end, giving "B".
    return std::string(templateString.substr(start, templateString.find('\n', start) - start));
}

void ApplicationCommands::OnCommand(int command) {
    switch (command) {
        case ID_APP_ABOUT: OnAppAbout(); break;
        case ID_FILE_NEW: OnFileNew(); break;
        case ID_FILE_OPEN: OnFileOpen(); break;
        case ID_APP_EXIT: OnAppExit(); break;
        case ID_FILE_SAVE: SaveDocument(); break;
        default:
            // Undo, cut, copy, paste, the pane keys and help: nothing handles them.
            break;
    }
}

void ApplicationCommands::OnFileNew() {
    if (!HasDocument()) {
        if (!CreateDocumentAndWindow()) ShowWarning(kFailedToCreateEmptyDocument);
        return;
    }
    RenewDocument(nullptr);
}

void ApplicationCommands::OnFileOpen() {
    if (!HasMainWindow()) return;
    const std::optional<std::string> chosen = ChooseFileToOpen(OpenDocumentChooser());
    if (!chosen || !HasDocument() || !SaveModified()) return;
    const std::string current = DocumentPath();
    if (!current.empty() && SameFile(*chosen, current)) {
        ShowMainWindow(false);
        return;
    }
    std::string error;
    if (!OpenDocument(*chosen, error)) {
        ShowWarning(error);
        return;
    }
    RenewDocument(&*chosen);
}

bool ApplicationCommands::CreateDocumentAndWindow() {
    if (!MakeDocumentAndWindow(TemplateField(kWindowTitleField))) return false;
    SetDocumentTitle(TemplateField(kDocumentNameField));
    // The window is neither connected nor shown yet, so a failure here only has to let go of what
    // was made; OnFileNew then shows the warning.
    if (!NewDocument()) {
        DropDocumentAndWindow();
        return false;
    }
    ConnectMainWindow();
    UpdateForm();
    ShowMainWindow(true);
    return true;
}

void ApplicationCommands::RenewDocument(const std::string* openedPath) {
    // A refusal here leaves the title, the path and the form as they were.
    if (!SaveModified()) return;
    if (openedPath) {
        SetDocumentPath(*openedPath);
    } else {
        SetDocumentTitle(TemplateField(kDocumentNameField));
        if (!NewDocument()) return;
    }
    UpdateForm();
    ShowMainWindow(false);
}

}  // namespace quildor::form
