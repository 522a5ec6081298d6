#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "application_commands.h"
#include "doc_template.h"

class QObject;
class CQuildorDoc;
class CMainFrame;
class CQuildorView;

using SingleDocTemplate = quildor::form::SingleDocTemplate<CQuildorDoc, CMainFrame, CQuildorView>;

// The application: start-up, the commands of the main window, and the one
// way in which it ends.
class CQuildorApp : public quildor::form::ApplicationCommands {
public:
    CQuildorApp();
    virtual ~CQuildorApp();
    CQuildorApp(const CQuildorApp&) = delete;
    CQuildorApp& operator=(const CQuildorApp&) = delete;

    // The program's whole life: Qt is given the program's name and nothing
    // of the command line; a folder given as the one argument becomes the
    // current folder; start-up runs, then the message loop until the main
    // window is gone, which ends with 0. A start with any other arguments
    // is refused in a message box, with 2 (not one argument) or 1 (not a
    // folder, or one that cannot be entered).
    int Run(int argc, char* argv[]);

    // Builds the template, runs the new-document step and shows the window.
    // Always true; the window may be missing when start-up failed.
    virtual bool InitInstance();
    // Destroys what is left and gives the exit status.
    int ExitInstance();

    // Commands of the main window, menu and shortcut keys alike (OnCommand,
    // OnFileNew, OnFileOpen: the shared command table).
    void OnAppAbout() override;
    void OnAppExit() override;

    // The session is ending: nothing to save, so it may end.
    bool QueryEndSession();

    CMainFrame* MainWindow() const;
    CQuildorDoc* Document() const;
    CQuildorView* View() const;

    // True once a close request (or the end of the session) has ended the
    // application; the window is hidden then and about to go.
    bool HasEnded() const { return m_ended; }
    int ExitCode() const { return m_exitCode; }

protected:
    // The template that binds the document, the main window and the form.
    virtual SingleDocTemplate CreateDocTemplate();

private:
    std::string TemplateString() const override;
    bool HasDocument() const override { return !m_document.isNull(); }
    bool HasMainWindow() const override { return !m_frame.isNull(); }
    bool MakeDocumentAndWindow(const std::string& windowTitle) override;
    void DropDocumentAndWindow() override { CloseDocument(); }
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
    // Hides the window and lets it, the form and the document go as soon as
    // the current command has returned.
    void ReleaseDocument();
    // Destroys what is left at once.
    void CloseDocument();

    SingleDocTemplate m_template;
    QPointer<CQuildorDoc> m_document;
    QPointer<CMainFrame> m_frame;
    QPointer<CQuildorView> m_view;
    std::unique_ptr<QObject> m_connections;
    bool m_inMessageLoop = false;
    bool m_ended = false;
    int m_exitCode = 0;
};
