#include "app_object.h"

#include <QApplication>
#include <QFileInfo>
#include <QProxyStyle>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "about_dialog.h"
#include "conversion_view.h"
#include "document.h"
#include "file_chooser.h"
#include "main_frame.h"
#include "message_service.h"
#include "resource.h"
#include "start_folder.h"
#include "string_table.h"
#include "window_rules.h"

namespace {

// The desktop's style, except that the buttons of the boxes and dialogs show
// their text only, never the icons that some desktops put on them.
class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// While Qt starts, its messages are held back: a start without a display
// makes Qt say twice that its platform plugin found none before it ends the
// program on the spot with a fatal message and a core dump. That start is
// said in the program's own words alone, and ended with status 1; after any
// other start the held messages are given out as ever.
struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<HeldMessage>& HeldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}

void NoWindowHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        HeldMessages().push_back({type, QString::fromUtf8(context.category ? context.category : ""), message});
        return;
    }
    std::fprintf(stderr,
                 "quildor: the window cannot be opened: no display could be reached. It needs a desktop\n"
                 "(X11 or Wayland: DISPLAY or WAYLAND_DISPLAY). Without one, quildor-convert converts\n"
                 "the table on the command line.\n");
    std::fflush(stderr);
    std::_Exit(1);
}

void GiveOutHeldMessages() {
    for (const HeldMessage& held : HeldMessages()) {
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        qt_message_output(held.type, context, held.text);
    }
    HeldMessages().clear();
}

void UseProgramStyle() {
    if (dynamic_cast<ProgramStyle*>(QApplication::style())) return;
    // The style in use becomes the base of the program's own.
    QApplication::setStyle(new ProgramStyle(QApplication::style()));
}

}  // namespace

CQuildorApp::CQuildorApp() = default;

CMainFrame* CQuildorApp::MainWindow() const { return m_frame.data(); }
CQuildorDoc* CQuildorApp::Document() const { return m_document.data(); }
CQuildorView* CQuildorApp::View() const { return m_view.data(); }

CQuildorApp::~CQuildorApp() { CloseDocument(); }

int CQuildorApp::Run(int argc, char* argv[]) {
    // Qt reads its own options from the command line; it gets none of them.
    static char fallbackName[] = "quildor";
    char* qtArgv[] = {argc > 0 && argv && argv[0] ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    // Without a display Qt cannot make a window and ends the program on the
    // spot, with a core dump; it is said plainly instead, with status 1.
    const QtMessageHandler standardHandler = qInstallMessageHandler(NoWindowHandler);
    QApplication application(qtArgc, qtArgv);
    qInstallMessageHandler(standardHandler);
    GiveOutHeldMessages();
    // Before any box, the refusal of an argument included.
    UseProgramStyle();

    // The file manager's "Open With" on a folder or a REINF.PRN hands it
    // over as the one argument; anything else is refused, said plainly.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    const quildor::form::StartOutcome start = quildor::form::EnterStartFolder(arguments, "quildor");
    if (!start.started) {
        std::fprintf(stderr, "quildor: %s\n", start.refusal.c_str());
        quildor::shell::ShowMessage(start.refusal, quildor::MessageIcon::Warning);
        return start.status;
    }

    InitInstance();
    if (m_frame) {
        m_inMessageLoop = true;
        QApplication::exec();
        m_inMessageLoop = false;
    }
    return ExitInstance();
}

SingleDocTemplate CQuildorApp::CreateDocTemplate() { return SingleDocTemplate::Standard(IDR_MAIN); }

bool CQuildorApp::InitInstance() {
    // The application ends when its main window closes, and only then.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("quildor"));
    // The edit boxes' context menus name no keys: the main window's shortcut
    // table takes the usual edit keys before a box sees them. The entries
    // themselves still work.
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    UseProgramStyle();

    m_connections = std::make_unique<QObject>();
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_connections.get(),
                     [this](QSessionManager&) { QueryEndSession(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_connections.get(), [this] { ReleaseDocument(); });

    m_template = CreateDocTemplate();
    OnFileNew();
    return true;
}

int CQuildorApp::ExitInstance() {
    CloseDocument();
    m_connections.reset();
    return 0;
}

void CQuildorApp::OnAppAbout() {
    CAboutDialog about;
    about.DoModal();
}

void CQuildorApp::OnAppExit() {
    if (m_frame) m_frame->close();
}

bool CQuildorApp::QueryEndSession() { return !m_document || m_document->SaveModified(); }

std::string CQuildorApp::TemplateString() const { return quildor::res::kMainTemplateString; }

bool CQuildorApp::MakeDocumentAndWindow(const std::string& windowTitle) {
    std::unique_ptr<CQuildorDoc> document = m_template.createDocument ? m_template.createDocument() : nullptr;
    std::unique_ptr<CMainFrame> frame = document && m_template.createFrame ? m_template.createFrame() : nullptr;
    if (!frame || !frame->LoadFrame(QString::fromStdString(windowTitle))) return false;
    std::unique_ptr<CQuildorView> view = m_template.createView ? m_template.createView() : nullptr;
    if (!view) return false;
    frame->SetView(view.get());
    m_view = view.release();
    m_document = document.release();
    m_frame = frame.release();
    return true;
}

void CQuildorApp::ConnectMainWindow() {
    m_frame->SetCommandHandler([this](int command) { OnCommand(command); });
    m_frame->SetCloseHandler([this] { OnCloseMainWindow(); });
    quildor::shell::SetMessageOwner(m_frame);
}

void CQuildorApp::SetDocumentTitle(const std::string& title) { m_document->SetTitle(QString::fromStdString(title)); }
bool CQuildorApp::NewDocument() { return m_document->OnNewDocument(); }
bool CQuildorApp::SaveModified() { return !m_document || m_document->SaveModified(); }
std::string CQuildorApp::DocumentPath() const { return m_document->GetPathName().toStdString(); }
void CQuildorApp::SetDocumentPath(const std::string& path) { m_document->SetPathName(QString::fromStdString(path)); }

bool CQuildorApp::OpenDocument(const std::string& path, std::string& error) {
    QString text;
    const bool opened = m_document->OnOpenDocument(QString::fromStdString(path), text);
    error = text.toStdString();
    return opened;
}

bool CQuildorApp::SameFile(const std::string& first, const std::string& second) const {
    return QFileInfo(QString::fromStdString(first)).canonicalFilePath() ==
           QFileInfo(QString::fromStdString(second)).canonicalFilePath();
}

void CQuildorApp::UpdateForm() {
    if (m_view) m_view->OnInitialUpdate();
}

void CQuildorApp::ShowMainWindow(bool) {
    if (m_frame) m_frame->ActivateFrame();
}

std::optional<std::string> CQuildorApp::ChooseFileToOpen(const quildor::form::ChooserSettings& settings) {
    const std::optional<QString> chosen = quildor::shell::ChooseFile(m_frame, settings);
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

void CQuildorApp::ShowWarning(const std::string& text) {
    quildor::shell::ShowMessage(text, quildor::MessageIcon::Warning);
}

void CQuildorApp::SaveDocument() {
    if (m_document) m_document->OnFileSave();
}

void CQuildorApp::OnCloseMainWindow() {
    // Never modified: the window may always close, and nothing is asked.
    if (m_document && !m_document->SaveModified()) return;
    ReleaseDocument();
    if (m_inMessageLoop) QCoreApplication::exit(0);
}

void CQuildorApp::ReleaseDocument() {
    if (m_ended) return;
    m_ended = true;
    m_exitCode = 0;
    quildor::shell::SetMessageOwner(nullptr);
    if (m_frame) m_frame->hide();
    // The request may come from inside one of the form's own commands, so
    // the window and the form go once that command has returned.
    if (m_frame) m_frame->deleteLater();
    if (m_document) m_document->deleteLater();
}

void CQuildorApp::CloseDocument() {
    quildor::shell::SetMessageOwner(nullptr);
    delete m_frame.data();
    delete m_document.data();
}
