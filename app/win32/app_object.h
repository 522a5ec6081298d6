#pragma once

#include <memory>
#include <string>

#include "application_commands.h"
#include "doc_template.h"
#include "windows_headers.h"

class CQuildorDoc;
class CMainFrame;
class CQuildorView;

using SingleDocTemplate = quildor::form::SingleDocTemplate<CQuildorDoc, CMainFrame, CQuildorView>;

// The application: start-up, the message loop with the main window's
// shortcut keys, the commands of the main window, and the one way in which
// it ends.
class CQuildorApp : public quildor::form::ApplicationCommands {
public:
    CQuildorApp();
    virtual ~CQuildorApp();
    CQuildorApp(const CQuildorApp&) = delete;
    CQuildorApp& operator=(const CQuildorApp&) = delete;

    // The program's whole life: start-up, then the message loop until the
    // main window is gone. The command line is not read. Always ends with 0.
    int Run(int showCommand);

    // Builds the template, runs the new-document step and shows the window.
    // Always true; the window may be missing when start-up failed.
    virtual bool InitInstance();
    // Destroys what is left and gives the exit status.
    int ExitInstance();

    // One message of the message loop before it is dispatched: a key of the
    // main window's shortcut table becomes its command and goes no further,
    // then the form's dialog keys. True when the message is done with. While
    // a modal box is open its own loop runs, and the table is not used.
    bool PreTranslateMessage(MSG& message);

    // Commands of the main window, menu and shortcut keys alike (OnCommand,
    // OnFileNew, OnFileOpen: the shared command table).
    void OnAppAbout() override;
    void OnAppExit() override;

    // The session is ending: nothing to save, so it may end.
    bool QueryEndSession();

    CMainFrame* MainWindow() const { return m_frame.get(); }
    CQuildorDoc* Document() const { return m_document.get(); }
    CQuildorView* View() const { return m_view.get(); }

    // True once a close request (or the end of the session) has ended the
    // application; its windows are gone then.
    bool HasEnded() const { return m_ended; }

protected:
    // The template that binds the document, the main window and the form.
    virtual SingleDocTemplate CreateDocTemplate();

private:
    std::string TemplateString() const override;
    bool HasDocument() const override { return m_document != nullptr; }
    bool HasMainWindow() const override;
    bool MakeDocumentAndWindow(const std::string& windowTitle) override;
    void DropDocumentAndWindow() override;
    void ConnectMainWindow() override;
    void SetDocumentTitle(const std::string& title) override;
    bool NewDocument() override;
    bool SaveModified() override;
    std::string DocumentPath() const override;
    void SetDocumentPath(const std::string& path) override;
    bool OpenDocument(const std::string& path, std::string& error) override;
    bool SameFile(const std::string& first, const std::string& second) const override;
    void UpdateForm() override;
    void ShowMainWindow(bool atStartUp) override;
    std::optional<std::string> ChooseFileToOpen(const quildor::form::ChooserSettings& settings) override;
    void ShowWarning(const std::string& text) override;
    void SaveDocument() override;
    void OnCloseMainWindow();
    // Hides the window and destroys it with the form; the objects stay till
    // the message loop has ended, since the request may come from inside one
    // of the form's commands.
    void CloseDocument();

    SingleDocTemplate m_template;
    std::unique_ptr<CQuildorDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CQuildorView> m_view;
    int m_showCommand = SW_SHOWNORMAL;
    bool m_ended = false;
};
