#include "application_commands.h"

#include "resource.h"
#include "window_rules.h"

namespace quildor::form {

void ApplicationCommands::OnCommand(int command) {
    switch (command) {
    case ID_APP_ABOUT:
        OnAppAbout();
        break;
    case ID_FILE_NEW:
        OnFileNew();
        break;
    case ID_FILE_OPEN:
        OnFileOpen();
        break;
    case ID_APP_EXIT:
        OnAppExit();
        break;
    case ID_FILE_SAVE:
        SaveDocument();
        break;
    default:
        // Undo, cut, copy, paste, the pane keys and help: nothing handles them.
        break;
    }
}

void ApplicationCommands::OnFileNew() {
    if (!HasDocument()) {
        if (!CreateDocumentAndWindow()) ShowStartUpFailure(kFailedToCreateEmptyDocument);
        return;
    }
    RenewAsNewDocument();
}

}  // namespace quildor::form
