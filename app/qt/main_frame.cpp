/*
 * Makes the main window, sizes it round its form and passes its commands on. LoadFrame comes
 * first, because it stores the parameters from which every later fitting starts. SetView then fits
 * the window again round the form, and event does so once more when the desktop's real frame
 * margins become known. Menu items and shortcut keys meet in OnCommand, which hands the command
 * number to the handler set from outside and does nothing while there is none.
 */
#include "main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QWindow>

#include "app_icon.h"
#include "menu_table.h"
#include "message_service.h"
#include "replaceable.h"
#include "shortcuts.h"
#include "window_rules.h"

namespace {

// Ascent plus descent of the desktop's general font.
int MeasuredScreenFontHeight() {
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return metrics.ascent() + metrics.descent();
}

// Built on first use, so the source is ready whatever the order of static initialisation.
quildor::form::Replaceable<CMainFrame::FontHeightSource>& HeightSource() {
    static quildor::form::Replaceable<CMainFrame::FontHeightSource> source(MeasuredScreenFontHeight);
    return source;
}

}  // namespace

CMainFrame::FontHeightSource CMainFrame::SetScreenFontHeightSource(FontHeightSource source) {
    return HeightSource().Replace(std::move(source));
}

int CMainFrame::ScreenFontHeight() { return HeightSource().Current()(); }

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

bool CMainFrame::PreCreateWindow(CreateParams& params) {
    const quildor::form::WindowPlacement place = quildor::form::MainWindowPlacement(ScreenFontHeight());
    params.x = place.x;
    params.y = place.y;
    params.cx = place.cx;
    params.cy = place.cy;
    params.title = QString::fromLatin1(quildor::form::kMainWindowTitle);
    // A fixed border with title bar, window menu and close button only: no
    // sizing, no minimise or maximise, and the document's name never shown.
    params.flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint;
    return true;
}

bool CMainFrame::LoadFrame(const QString& baseTitle) {
    CreateParams params;
    params.title = baseTitle;
    params.flags = Qt::Window;
    if (!PreCreateWindow(params)) return false;
    // Stored before FitOuterGeometry runs below, since that reads the asked place and size from
    // here. A refusal above leaves the window untouched.
    m_params = params;

    setWindowFlags(params.flags);
    setWindowTitle(params.title);
    setWindowIcon(quildor::shell::AppIcon());
    BuildMenu();
    FitOuterGeometry();
    m_shortcuts = new quildor::shell::ShortcutTranslator(this, [this](int command) { OnCommand(command); });
    return true;
}

void CMainFrame::BuildMenu() {
    QMenuBar* bar = menuBar();
    QMenu* menu = nullptr;
    const char* menuTitle = nullptr;
    // Entries of one menu must stand together in the table, because a new menu starts wherever the
    // title differs from the entry before. Titles A, A, B give two menus, while A, B, A would give
    // three.
    for (const quildor::res::MenuItemEntry& entry : quildor::res::kMainMenu) {
        if (!menu || qstrcmp(menuTitle, entry.menu) != 0) {
            menu = bar->addMenu(QString::fromLatin1(entry.menu));
            menuTitle = entry.menu;
        }
        QAction* action = menu->addAction(QString::fromLatin1(entry.item));
        action->setData(entry.command);
        const int command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
}

QAction* CMainFrame::MenuAction(int command) const {
    // The search also meets the actions that stand for whole menus. They carry no data, and
    // without the validity test their toInt would be 0 and match a command 0.
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == command) return action;
    return nullptr;
}

void CMainFrame::SetView(QWidget* view) {
    setCentralWidget(view);
    FitOuterGeometry();
}

void CMainFrame::OnCommand(int command) {
    quildor::form::RunCommand(
        [this, command] {
            if (m_commandHandler) m_commandHandler(command);
        },
        quildor::shell::ShowFailure);
}

void CMainFrame::ActivateFrame() {
    show();
    raise();
    activateWindow();
}

// The handler is not given the event, so it cannot refuse the close through it.
void CMainFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closeHandler) m_closeHandler();
}

QSize CMainFrame::ClientSizeNeeded() const {
    int width = 0, height = menuBar()->sizeHint().height();
    // The scroll area's own border counts on both sides: a form 400 wide with a border of 1 needs
    // 402. Until a scroll area with a form is set, as during LoadFrame, only the menu bar's height
    // counts.
    if (const auto* view = qobject_cast<const QScrollArea*>(centralWidget()); view && view->widget()) {
        width = view->widget()->width() + 2 * view->frameWidth();
        height += view->widget()->height() + 2 * view->frameWidth();
    }
    return {width, height};
}

void CMainFrame::FitOuterGeometry() {
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Recorded before the window is resized and moved, as both can send events that come back
    // through event. With the margins already noted, the comparison there finds no change and does
    // not fit again.
    m_fittedMargins = margins;
    const QSize client = ClientSizeNeeded();
    const quildor::form::WindowPlacement place = quildor::form::FittedToForm(
        {m_params.x, m_params.y, m_params.cx, m_params.cy}, client.width() + margins.left() + margins.right(),
        client.height() + margins.top() + margins.bottom());
    // The placement includes the desktop's frame but Qt's fixed size does not, so the margins come
    // off again: an outer width of 500 with 4 on either side leaves 492.
    setFixedSize(place.cx - margins.left() - margins.right(), place.cy - margins.top() - margins.bottom());
    move(place.x, place.y);
}

bool CMainFrame::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // The desktop tells the frame's width only once the window is shown.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (windowHandle() && windowHandle()->frameMargins() != m_fittedMargins) FitOuterGeometry();
            break;
        default: break;
    }
    return handled;
}
