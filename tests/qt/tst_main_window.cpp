// The main window: size and place, title, menu, shortcut keys, the document
// commands, where choosers and message boxes open and how they look, the
// close paths and failures inside commands.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <new>

#include <sys/resource.h>

#include "app_test_support.h"
#include "conversion_view.h"
#include "doc_template.h"
#include "document.h"
#include "file_chooser.h"
#include "message_service.h"
#include "window_rules.h"
#include "quildor/file_failure.h"
#include "resource.h"
#include "shortcuts.h"

using namespace testing_support;

namespace {

// Start-up whose template cannot build the main window.
class AppWithoutWindow : public CQuildorApp {
protected:
    // Takes the template the real application builds and swaps only its window factory, so
    // start-up runs its normal course until it asks for a frame and gets a null pointer. The
    // lambda returns a typed empty unique_ptr so that its return type matches the factory's.
    SingleDocTemplate CreateDocTemplate() override {
        SingleDocTemplate docTemplate = CQuildorApp::CreateDocTemplate();
        docTemplate.createFrame = [] { return std::unique_ptr<CMainFrame>(); };
        return docTemplate;
    }
};

// The caption expected at start-up and again after New and Open. It holds no document name, so a
// title that followed the document would fail the comparison.
const QString kTitle = QStringLiteral("Mathcad to Rebar Format Conversion v2.2");

// The style of a desktop that puts icons on dialog buttons, as several do.
class IconButtonsStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the style handed to it, so each instance gets a fusion style
    // of its own. Fusion is built into Qt Widgets, which keeps the base the same on any desktop.
    IconButtonsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        // Only this one hint is forced to 1. Every other hint goes on to fusion, so the dialogs
        // differ from a plain fusion desktop in nothing but the wish for icons.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// The name of the desktop's style under the proxies round it.
QString BaseStyleName(const QStyle* style) {
    while (auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
    // This name is a key QApplication::setStyle accepts as a string, which is what ScopedStyle
    // needs to bring the style back.
    return style->name();
}

// Sets the application's style for the scope; the desktop's style after.
class ScopedStyle {
public:
    // Keeps the name and not the pointer, because QApplication deletes the old style when a new
    // one is set. The initialiser runs before the body, so the name is read while the old style
    // still exists. The application takes ownership of `style`.
    explicit ScopedStyle(QStyle* style) : m_previous(BaseStyleName(QApplication::style())) {
        QApplication::setStyle(style);
    }
    // Builds a fresh style from the saved name. Proxies that were wrapped round the earlier style
    // are not put back by this call.
    ~ScopedStyle() { QApplication::setStyle(m_previous); }

private:
    QString m_previous;
};

// Runs `open`, which opens a modal box or dialog; `inspect` sees it while it
// is open, then it is closed.
void WhileModalOpen(const std::function<void()>& open, const std::function<void(QDialog*)>& inspect) {
    // The queued lambda holds references to this local and to both parameters, so `open` must run
    // an event loop before it returns, as a modal exec does.
    bool seen = false;
    // Has to be queued before open() is called, since open() does not return while the dialog is
    // up. The zero timer then fires inside the dialog's own event loop, when the dialog is already
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        seen = dialog != nullptr;
        // With no modal dialog there is nothing to inspect or close; `seen` stays false and the
        // check at the end reports it.
        if (!dialog) return;
        inspect(dialog);
        // Runs even when a check inside `inspect` fails, because QVERIFY returns only from the
        // lambda it stands in. Without this call open() would never come back and the run would
        // hang.
        dialog->reject();
    });
    open();
    // A failure here is recorded against the running test but returns only from this helper, so
    // the caller's next lines still run.
    QVERIFY(seen);
}

}  // namespace

// Qt Test calls each private slot as a test, once for each row of the slot with the same name plus
// `_data`, with init() and cleanup() round every row. Each test that needs the application starts
// its own, so no form contents or open document carry over. Scripted choosers and recorded
// messages are set up by the tests that want them; otherwise the real dialogs open.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizeFollowsScreenFont_data();
    void sizeFollowsScreenFont();
    void windowIsFixedWithCloseButtonOnly();
    void everyControlInsideTheWindow();
    void menuHoldsExitAndAbout();
    void titleStaysAfterNewAndOpen();
    void newDocumentShowsStoredValuesAgain();
    void openCancelledChangesNothing();
    void openChosenFileRenewsWithoutTouchingIt();
    void openMissingFileReportsAndKeepsForm();
    void chooserPlacement_data();
    void chooserPlacement();
    void choosersOpenCentredOnMainWindow_data();
    void choosersOpenCentredOnMainWindow();
    void saveWritesNothing();
    void shortcutTableLookup_data();
    void shortcutTableLookup();
    void editKeysDoNothingInEditBox_data();
    void editKeysDoNothingInEditBox();
    void closePaths_data();
    void closePaths();
    void messageBoxesShowWholeCaption_data();
    void messageBoxesShowWholeCaption();
    void dialogButtonsShowNoIcons_data();
    void dialogButtonsShowNoIcons();
    void failureInCommandShowsStopBox_data();
    void failureInCommandShowsStopBox();
    void diskFullDuringConversionKeepsAppOpen();
    void startUpWithoutWindowReports();

private:
    // The folder of the current row. Target names typed without a path are expected to end up
    // here, and several tests check that it is still empty. It is held by pointer so that
    // cleanup() can end it before init() makes the next.
    std::unique_ptr<WorkFolder> m_dir;
};

void MainWindowTest::init() { m_dir = std::make_unique<WorkFolder>(); }

// The order matters: widgets waiting in deleteLater go first, so nothing left of the application
// is alive when its folder goes.
void MainWindowTest::cleanup() {
    FlushDeferredDeletes();
    m_dir.reset();
}

void MainWindowTest::sizeFollowsScreenFont_data() {
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<QSize>("outerSize");
    // The rows at 17 and 18 sit on either side of the switch: up to 17 pixels the window is 400 by
    // 250, from 18 on it is 480 by 300. The rows at 13 and 25 show that the size does not go on
    // changing further out.
    QTest::newRow("small font") << 13 << QSize(400, 250);
    QTest::newRow("17 pixels") << 17 << QSize(400, 250);
    QTest::newRow("18 pixels") << 18 << QSize(480, 300);
    QTest::newRow("large font") << 25 << QSize(480, 300);
}

void MainWindowTest::sizeFollowsScreenFont() {
    QFETCH(int, fontHeight);
    QFETCH(QSize, outerSize);
    // Must come before StartApp(), because the window settles its size from the font height while
    // it is being created.
    ScopedFontHeight height(fontHeight);
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    QVERIFY(frame);
    // Compares the outer rectangle, frame included, so place and size are checked in one go; the
    // corner is at 100, 100 for both sizes.
    QCOMPARE(frame->frameGeometry(), QRect(QPoint(100, 100), outerSize));
    // The form fills the client area below the menu bar.
    QCOMPARE(frame->centralWidget(), static_cast<QWidget*>(app->View()));
    // Both values are in the frame's own coordinates, so equal bottoms mean that the view reaches
    // the lower edge with no strip left for a status bar.
    QCOMPARE(frame->centralWidget()->geometry().bottom(), frame->rect().bottom());
}

void MainWindowTest::windowIsFixedWithCloseButtonOnly() {
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    const Qt::WindowFlags flags = frame->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what stop the user from resizing the window; the flags
    // above only decide which buttons it has.
    QCOMPARE(frame->minimumSize(), frame->maximumSize());
    QVERIFY(frame->findChildren<QToolBar*>().isEmpty());
    QVERIFY(frame->findChildren<QStatusBar*>().isEmpty());
    QVERIFY(!frame->windowIcon().isNull());
    QCOMPARE(frame->windowTitle(), kTitle);
}

// At the display's scale (QT_SCALE_FACTOR, which the test runs are given):
// the form's controls all lie inside the window's client area, below the
// menu bar, and the form shows no scroll bar.
// Under a window manager (QUILDOR_FRAMED set) the check waits for its frame
// to be round the window, and for the window to have made room for the form.
void MainWindowTest::everyControlInsideTheWindow() {
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    QVERIFY(frame);
    // The view is a scroll area, so it needs the form's size plus its own border on both sides.
    // With a border 1 pixel wide, a form of 300 by 200 needs a view of 302 by 202; one pixel less
    // and scroll bars would appear.
    const auto roomForTheForm = [&] {
        const int border = 2 * app->View()->frameWidth();
        const QSize needed = app->View()->widget()->size() + QSize(border, border);
        const QSize client = frame->centralWidget()->size();
        return client.width() >= needed.width() && client.height() >= needed.height();
    };
    // The margins stay null until the window manager has put its frame on. The 60000 milliseconds
    // are only an upper limit: the wait ends as soon as the condition holds.
    if (qEnvironmentVariableIsSet("QUILDOR_FRAMED"))
        QTRY_VERIFY_WITH_TIMEOUT(!frame->windowHandle()->frameMargins().isNull(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(roomForTheForm(), 60000);
    // Lets pending layout and resize events take effect, so that the positions read below are the
    // final ones.
    QCoreApplication::sendPostedEvents();
    // The view's rectangle is moved into the frame's coordinates, the same system the controls are
    // mapped to below. Rectangles relative to different parents could not be compared.
    const QRect client(frame->centralWidget()->mapTo(frame, QPoint(0, 0)), frame->centralWidget()->size());
    QVERIFY(client.top() >= frame->menuBar()->geometry().bottom());
    QVERIFY(client.bottom() <= frame->rect().bottom());
    // Direct children only, so that helper widgets inside a control are not counted as controls of
    // the form.
    const QList<QWidget*> controls = app->View()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Pins the number, so that a control missing from the form fails here and does not just drop
    // out of the loop.
    QCOMPARE(controls.size(), 8);
    for (const QWidget* control : controls) {
        const QRect place(control->mapTo(frame, QPoint(0, 0)), control->size());
        QVERIFY2(client.contains(place), qPrintable(control->objectName()));
    }
    QVERIFY(!app->View()->horizontalScrollBar()->isVisible());
    QVERIFY(!app->View()->verticalScrollBar()->isVisible());
    // Checks nothing; it leaves the measured sizes in the test log for each scale. An unset
    // variable prints as empty text.
    qInfo("scale %s: window %d x %d, form %d x %d", qgetenv("QT_SCALE_FACTOR").constData(),
          frame->frameGeometry().width(), frame->frameGeometry().height(), app->View()->widget()->width(),
          app->View()->widget()->height());
}

void MainWindowTest::menuHoldsExitAndAbout() {
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    const QList<QAction*> menus = frame->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));
    const QList<QAction*> fileItems = menus[0]->menu()->actions();
    const QList<QAction*> helpItems = menus[1]->menu()->actions();
    QCOMPARE(fileItems.size(), 1);
    QCOMPARE(helpItems.size(), 1);
    QCOMPARE(fileItems[0]->text(), QStringLiteral("E&xit"));
    QCOMPARE(helpItems[0]->text(), QStringLiteral("&About Quildor..."));
    // Exit shows no key of its own in the menu; closing by keyboard is covered by the Alt+F4 rows
    // of closePaths().
    QVERIFY(fileItems[0]->shortcut().isEmpty());
    QVERIFY(fileItems[0]->isEnabled() && helpItems[0]->isEnabled());

    // Help > About opens the About box; closing it leaves the window as it was.
    bool aboutShown = false;
    // Escape is sent to whatever modal box is open, even one with the wrong title. A wrong title
    // therefore fails the check below and does not leave trigger() waiting for ever.
    QTimer::singleShot(0, this, [&] {
        QWidget* box = QApplication::activeModalWidget();
        aboutShown = box && box->windowTitle() == QStringLiteral("About Quildor");
        if (box) QTest::keyClick(box, Qt::Key_Escape);
    });
    helpItems[0]->trigger();
    QVERIFY(aboutShown);
    QVERIFY(!app->HasEnded());

    // File > Exit ends the application.
    MessageRecorder recorder;
    // Comes last because it ends the application. The recorder is made just before it, so it shows
    // that Exit asks no question.
    fileItems[0]->trigger();
    QVERIFY(app->HasEnded());
    QVERIFY(recorder.boxes.empty());
}

void MainWindowTest::titleStaysAfterNewAndOpen() {
    QFile other(m_dir->filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("kept\n");
    other.close();
    ChooserScript chooser;
    // The answer has to be in the script before Ctrl+O is pressed, since the chooser is answered
    // from it during the key press.
    chooser.Answer(other.fileName());

    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Quildo"));
    // Follows one document through its names: "Quildo" at start, "notes.txt" with its path after
    // Open, then "Quildo" with an empty path after New. The caption must stay the same at each
    // step.
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(frame->windowTitle(), kTitle);
    QCOMPARE(app->Document()->GetPathName(), other.fileName());
    QCOMPARE(app->Document()->GetTitle(), QStringLiteral("notes.txt"));
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(frame->windowTitle(), kTitle);
    QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Quildo"));
    QVERIFY(app->Document()->GetPathName().isEmpty());
    QCOMPARE(frame->frameGeometry().topLeft(), QPoint(100, 100));
    QVERIFY(!app->Document()->IsModified());
}

void MainWindowTest::newDocumentShowsStoredValuesAgain() {
    auto app = StartApp();
    CQuildorView* view = app->View();
    QLineEdit* target = Box(view, IDC_TARGET_FILE);
    QLineEdit* description = Box(view, IDC_DESCRIPTION);
    // This text stays in the edit box, as no command takes it into the view's stored values. New
    // writes the stored values back to the form, which is why the box ends up empty.
    QTest::keyClicks(description, QStringLiteral("typed, never taken"));
    // With everything selected, the typed name replaces the old one and is not added to it.
    target->selectAll();
    QTest::keyClicks(target, QStringLiteral("other.inp"));
    QCOMPARE(target->text(), QStringLiteral("other.inp"));

    // Ctrl+N while the focus is in an edit box still reaches the window.
    QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(target->text(), QStringLiteral("reinf.inp"));
    QCOMPARE(description->text(), QString());
    // The stored value is checked as well as the box, to show that the typed "other.inp" never
    // reached the view's member.
    QCOMPARE(view->m_strTargetFile, std::string("reinf.inp"));
}

void MainWindowTest::openCancelledChangesNothing() {
    ChooserScript chooser;
    // An empty optional stands for the user pressing Cancel.
    chooser.Answer(std::nullopt);
    auto app = StartApp();
    QLineEdit* description = Box(app->View(), IDC_DESCRIPTION);
    QTest::keyClicks(description, QStringLiteral("still here"));
    QTest::keyClick(description, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(chooser.asked.size(), std::size_t(1));
    const quildor::shell::FileChooserSettings& asked = chooser.asked[0];
    QCOMPARE(asked.title, std::string("Open"));
    QCOMPARE(asked.filters.size(), std::size_t(1));
    QCOMPARE(asked.filters[0].label, std::string("All Files (*.*)"));
    QVERIFY(asked.mustExist);
    // The key went to an edit box, yet the chooser must belong to the main window.
    QCOMPARE(chooser.owners[0], static_cast<QWidget*>(app->MainWindow()));
    QCOMPARE(description->text(), QStringLiteral("still here"));
    QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Quildo"));
}

void MainWindowTest::openChosenFileRenewsWithoutTouchingIt() {
    // A folder apart from the test's own, so that a change of current folder can be told from
    // staying put.
    QTemporaryDir elsewhere;
    const QString path = QDir(elsewhere.path()).filePath(QStringLiteral("picked.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("contents\r\n");
    file.close();
    const QDateTime modified = QFileInfo(path).lastModified();
    ChooserScript chooser;
    // One answer for each of the two Ctrl+O presses below, both naming the same file.
    chooser.Answer(path);
    chooser.Answer(path);

    auto app = StartApp();
    QLineEdit* description = Box(app->View(), IDC_DESCRIPTION);
    QTest::keyClicks(description, QStringLiteral("typed"));
    QTest::keyClick(app->MainWindow(), Qt::Key_O, Qt::ControlModifier);
    // The form was renewed: text typed before the first Open is gone. After the second Open of the
    // same path the text must survive, which shows that the document was not loaded again.
    QCOMPARE(description->text(), QString());
    QCOMPARE(ReadAll(path), QByteArray("contents\r\n"));
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    // Like Browse, the open chooser leaves the picked file's folder current.
    QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());

    // The same file again only brings the window to the front.
    QTest::keyClicks(description, QStringLiteral("typed again"));
    QTest::keyClick(app->MainWindow(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(description->text(), QStringLiteral("typed again"));
    QCOMPARE(Entries(elsewhere.path()), QStringList{QStringLiteral("picked.dat")});
}

void MainWindowTest::openMissingFileReportsAndKeepsForm() {
    ChooserScript chooser;
    const QString gone = m_dir->filePath(QStringLiteral("gone.dat"));
    chooser.Answer(gone);
    MessageRecorder recorder;
    auto app = StartApp();
    QLineEdit* description = Box(app->View(), IDC_DESCRIPTION);
    QTest::keyClicks(description, QStringLiteral("kept"));
    QTest::keyClick(app->MainWindow(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(recorder.Texts(), QStringList{gone + QStringLiteral(" was not found.")});
    QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Quildor Windows Application"));
    QCOMPARE(description->text(), QStringLiteral("kept"));
    // A failed open must not leave its path on the document, or the document would carry the name
    // of a file that was never read.
    QVERIFY(app->Document()->GetPathName().isEmpty());
    QVERIFY(!app->HasEnded());
}

void MainWindowTest::chooserPlacement_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("place");
    const QRect screen(0, 0, 1280, 1024);
    // The owner's middle is 300 + 200 = 500 across and 300 + 125 = 425 down. Half of 600 by 400
    // taken off gives 200, 225, and nothing has to be cut.
    QTest::newRow("room all round") << QRect(300, 300, 400, 250) << QSize(600, 400) << QSize(300, 200) << screen
                                    << QRect(200, 225, 600, 400);
    // The middle is 300, 225. A width of 628 would start at 300 - 314 = -14, so 14 pixels go from
    // each side: the width becomes 600 from 0 and the chooser stays centred. The height fits,
    // starting at 225 - 206 = 19.
    QTest::newRow("narrowed at the left edge") << QRect(98, 98, 404, 254) << QSize(628, 412) << QSize(327, 182)
                                               << QRect(0, 0, 800, 600) << QRect(0, 19, 600, 412);
    // The middle is 600, 145. A height of 400 would start at -55, so 55 pixels go from top and
    // bottom alike, leaving 290 from 0.
    QTest::newRow("lowered at the top edge")
        << QRect(400, 20, 400, 250) << QSize(600, 400) << QSize(300, 200) << screen << QRect(300, 0, 600, 290);
    // The middle is 1200, 925. Only 80 pixels are free to its right and 99 below, so staying
    // centred would allow 160 by 198, under the minimum. The minimum of 300 by 200 is used and the
    // centre given up: the left edge moves from 1050 to 980 and the top from 825 to 824, which
    // just fits 1280 by 1024.
    QTest::newRow("at its smallest, moved onto the screen")
        << QRect(1000, 800, 400, 250) << QSize(600, 400) << QSize(300, 200) << screen << QRect(980, 824, 300, 200);
}

void MainWindowTest::chooserPlacement() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QRect, screen);
    QFETCH(QRect, place);
    QCOMPARE(quildor::shell::CentredPlacement(owner, size, minimum, screen), place);
}

void MainWindowTest::choosersOpenCentredOnMainWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Alt+B is the mnemonic of the Browse button and is not in the shortcut table, so the two rows
    // reach a chooser by different routes.
    QTest::newRow("Browse") << int(Qt::Key_B) << int(Qt::AltModifier);
    QTest::newRow("File open") << int(Qt::Key_O) << int(Qt::ControlModifier);
}

void MainWindowTest::choosersOpenCentredOnMainWindow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    // No ChooserScript is set here, so the real file dialog opens. The key click returns only
    // after WhileModalOpen has closed it.
    WhileModalOpen([&] { QTest::keyClick(frame, Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers)); },
                   [&](QDialog* chooser) {
                       QVERIFY(qobject_cast<QFileDialog*>(chooser));
                       QCOMPARE(chooser->parentWidget(), static_cast<QWidget*>(frame));
                       const QRect place = chooser->frameGeometry();
                       // QRect::center() rounds to whole pixels: a frame 400 wide at 100 has its
                       // centre at 299, while the true middle is 299.5. Two sizes can thus differ
                       // by one pixel and still be centred, hence the tolerance of 1.
                       const QPoint offCentre = place.center() - frame->frameGeometry().center();
                       QVERIFY2(
                           std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
                           qPrintable(QStringLiteral("%1, %2 from the centre").arg(offCentre.x()).arg(offCentre.y())));
                       QVERIFY(frame->screen()->availableGeometry().contains(place));
                   });
    QVERIFY(!app->HasEnded());
}

void MainWindowTest::saveWritesNothing() {
    MessageRecorder recorder;
    ChooserScript chooser;
    auto app = StartApp();
    // Sent once to an edit box and once to the window, since the key takes a different way to the
    // command in each case.
    QTest::keyClick(Box(app->View(), IDC_TARGET_FILE), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(app->MainWindow(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(Entries(m_dir->path()).isEmpty());
    QVERIFY(recorder.boxes.empty());
    QVERIFY(chooser.asked.empty());
    QVERIFY(!app->HasEnded());
}

void MainWindowTest::shortcutTableLookup_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");  // 0: not in the table
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << ID_FILE_NEW;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << ID_FILE_OPEN;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << ID_FILE_SAVE;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << ID_EDIT_UNDO;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << ID_EDIT_CUT;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << ID_EDIT_COPY;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << ID_EDIT_PASTE;
    // From here to Shift+Insert come the older keys, which must lead to the same four edit
    // commands as the Ctrl keys above.
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << alt << ID_EDIT_UNDO;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << ID_EDIT_CUT;
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << ID_EDIT_COPY;
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << ID_EDIT_PASTE;
    QTest::newRow("F6") << int(Qt::Key_F6) << 0 << ID_NEXT_PANE;
    QTest::newRow("Shift+F6") << int(Qt::Key_F6) << shift << ID_PREV_PANE;
    // Modifiers must match exactly.
    QTest::newRow("Ctrl+Shift+N") << int(Qt::Key_N) << (ctrl | shift) << 0;
    QTest::newRow("Alt+N") << int(Qt::Key_N) << alt << 0;
    QTest::newRow("N") << int(Qt::Key_N) << 0 << 0;
    QTest::newRow("Ctrl+F6") << int(Qt::Key_F6) << ctrl << 0;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 0;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << 0;
    // The lookup has to let this key through, so that the button it belongs to can still receive
    // it.
    QTest::newRow("Alt+B (a mnemonic)") << int(Qt::Key_B) << alt << 0;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << 0;
}

void MainWindowTest::shortcutTableLookup() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    const std::optional<int> found = quildor::shell::LookUpShortcut(key, Qt::KeyboardModifiers::fromInt(modifiers));
    // Folds "not found" into 0, the value used by the rows that expect no entry. This works only
    // as long as no command has the number 0.
    QCOMPARE(found.value_or(0), command);
}

void MainWindowTest::editKeysDoNothingInEditBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << int(Qt::AltModifier);
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    QTest::newRow("F6") << int(Qt::Key_F6) << 0;
    QTest::newRow("Shift+F6") << int(Qt::Key_F6) << int(Qt::ShiftModifier);
    QTest::newRow("F1") << int(Qt::Key_F1) << 0;
}

void MainWindowTest::editKeysDoNothingInEditBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MessageRecorder recorder;
    ChooserScript chooser;
    auto app = StartApp();
    QLineEdit* description = Box(app->View(), IDC_DESCRIPTION);
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("abc"));
    QTest::keyClicks(description, QStringLiteral("d"));  // an undo step to take back
    description->setCursorPosition(1);
    description->setSelection(1, 2);  // "bc" selected
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard text differs from the selection, so every action would leave a trace: copy or
    // cut changes the clipboard, cut, paste or undo changes "abcd", and a pane key could move the
    // focus.
    clipboard->setText(QStringLiteral("on the clipboard"));

    QTest::keyClick(description, Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers));

    QCOMPARE(clipboard->text(), QStringLiteral("on the clipboard"));
    QCOMPARE(description->text(), QStringLiteral("abcd"));
    QCOMPARE(description->selectedText(), QStringLiteral("bc"));
    QVERIFY(description->hasFocus());
    QVERIFY(recorder.boxes.empty());
    QVERIFY(chooser.asked.empty());
    QVERIFY(!app->HasEnded());
}

void MainWindowTest::closePaths_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("File > Exit") << QStringLiteral("exit");
    QTest::newRow("close button") << QStringLiteral("close");
    QTest::newRow("Alt+F4") << QStringLiteral("alt-f4");
    QTest::newRow("Alt+F4 in an edit box") << QStringLiteral("alt-f4-box");
    QTest::newRow("end of session") << QStringLiteral("session");
}

void MainWindowTest::closePaths() {
    QFETCH(QString, path);
    MessageRecorder recorder;
    auto app = StartApp();
    // A QPointer turns null when its object is destroyed, so the checks after closing can ask
    // whether the window still exists without touching freed memory.
    QPointer<CMainFrame> frame = app->MainWindow();
    QPointer<CQuildorView> view = app->View();
    // Gives the form unsaved input, so that a question about saving would show up in the recorder.
    QTest::keyClicks(Box(view, IDC_DESCRIPTION), QStringLiteral("unsaved text"));

    if (path == QLatin1String("exit"))
        frame->MenuAction(ID_APP_EXIT)->trigger();
    else if (path == QLatin1String("close"))
        frame->close();
    else if (path == QLatin1String("alt-f4"))
        QTest::keyClick(frame.data(), Qt::Key_F4, Qt::AltModifier);
    else if (path == QLatin1String("alt-f4-box"))
        QTest::keyClick(Box(view, IDC_DESCRIPTION), Qt::Key_F4, Qt::AltModifier);
    else if (path == QLatin1String("session")) {
        // The end of a session takes two steps: the application first agrees to it, then
        // aboutToQuit is raised directly. The signal is called by name so that the application
        // reacts as at a real quit while the test's own QApplication goes on running.
        QVERIFY(app->QueryEndSession());
        QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    }

    QVERIFY(app->HasEnded());
    QCOMPARE(app->ExitCode(), 0);
    QVERIFY(recorder.boxes.empty());
    // Right after closing the window may be gone or only hidden, as its deletion can be deferred.
    // Once the deferred deletes have run, both it and the view must be gone.
    QVERIFY(frame.isNull() || !frame->isVisible());
    FlushDeferredDeletes();
    QVERIFY(frame.isNull());
    QVERIFY(view.isNull());
    QVERIFY(Entries(m_dir->path()).isEmpty());
}

void MainWindowTest::messageBoxesShowWholeCaption_data() {
    QTest::addColumn<QString>("text");
    // The texts differ in length because a box takes its width mainly from its text. A short text
    // is the hard case: the box must still be wide enough for the caption.
    QTest::newRow("short") << QStringLiteral("Target filename must be entered");
    QTest::newRow("start-up failure") << QStringLiteral("Failed to create empty document.");
    QTest::newRow("end of a run") << QStringLiteral("Data Conversion for Vornik use complete");
    QTest::newRow("long") << QStringLiteral(
        "Cannot open file: missing/dir/out.inp for writing; check file attributes and permissions");
}

void MainWindowTest::messageBoxesShowWholeCaption() {
    QFETCH(QString, text);
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    WhileModalOpen([&] { quildor::shell::ShowMessage(text, quildor::MessageIcon::Warning); },
                   [&](QDialog* dialog) {
                       auto* box = qobject_cast<QMessageBox*>(dialog);
                       QVERIFY(box);
                       QCOMPARE(box->windowTitle(), QStringLiteral("Quildor Windows Application"));
                       // The caption as title bars draw it, in bold, with the
                       // window icon before it and the close button after it.
                       QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
                       titleFont.setBold(true);
                       const QStyle* style = box->style();
                       // Adds up what a title bar has to hold, with the bar's height standing for
                       // the width of a square close button. For example, a caption of 200 pixels,
                       // an icon of 16 and a bar of 24 need 240.
                       const int needed = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) +
                                          style->pixelMetric(QStyle::PM_SmallIconSize) +
                                          style->pixelMetric(QStyle::PM_TitleBarHeight);
                       QVERIFY2(box->frameGeometry().width() >= needed,
                                qPrintable(QStringLiteral("%1 < %2").arg(box->frameGeometry().width()).arg(needed)));
                       // Still centred on the main window.
                       const QPoint offCentre = box->frameGeometry().center() - frame->frameGeometry().center();
                       QVERIFY2(
                           std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
                           qPrintable(QStringLiteral("%1, %2 from the centre").arg(offCentre.x()).arg(offCentre.y())));
                   });
}

void MainWindowTest::dialogButtonsShowNoIcons_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("message box") << QStringLiteral("message");
    QTest::newRow("file chooser") << QStringLiteral("chooser");
    QTest::newRow("About box") << QStringLiteral("about");
}

void MainWindowTest::dialogButtonsShowNoIcons() {
    QFETCH(QString, dialog);
    // Stands before the application so that the dialogs are created under this style. Locals are
    // destroyed in reverse order, so the application goes before the style is put back.
    ScopedStyle style(new IconButtonsStyle);
    auto app = StartApp();
    CMainFrame* frame = app->MainWindow();
    const auto open = [&] {
        if (dialog == QLatin1String("message"))
            quildor::shell::ShowMessage(QStringLiteral("Target filename must be entered"),
                                        quildor::MessageIcon::Warning);
        else if (dialog == QLatin1String("chooser"))
            QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
        else
            frame->MenuAction(ID_APP_ABOUT)->trigger();
    };
    WhileModalOpen(open, [&](QDialog* shown) {
        // Searches at every depth, as the file chooser keeps its buttons inside nested widgets.
        // The check for an empty list keeps the loop from passing without having looked at a
        // button.
        const QList<QPushButton*> buttons = shown->findChildren<QPushButton*>();
        QVERIFY(!buttons.isEmpty());
        for (const QPushButton* button : buttons) QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        if (auto* box = qobject_cast<QMessageBox*>(shown)) QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
    });
}

void MainWindowTest::failureInCommandShowsStopBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Kind 0 throws a FileFailure and kind 1 std::bad_alloc. The path is only text for the
    // message; no such file is opened.
    QTest::newRow("file failure") << 0 << QStringLiteral("An unknown error occurred while accessing /data/reinf.prn.");
    QTest::newRow("out of memory") << 1 << QStringLiteral("Out of memory.");
}

void MainWindowTest::failureInCommandShowsStopBox() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    MessageRecorder recorder;
    auto app = StartApp();
    // RunCommand must catch what the command throws and pass it to the given handler. An exception
    // that got out would end this test before the checks below.
    quildor::form::RunCommand(
        [kind] {
            if (kind == 1) throw std::bad_alloc();
            throw quildor::FileFailure(quildor::FileFailure::Cause::Unknown, "/data/reinf.prn");
        },
        quildor::shell::ShowFailure);
    QCOMPARE(recorder.boxes.size(), std::size_t(1));
    QCOMPARE(recorder.boxes[0].text, text);
    QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(recorder.boxes[0].owner, static_cast<QWidget*>(app->MainWindow()));
    QVERIFY(!app->HasEnded());
}

void MainWindowTest::diskFullDuringConversionKeepsAppOpen() {
    // A disk that takes only the first few hundred bytes of the file.
    QStringList lines;
    // Forty table lines are meant to make an output longer than the 512 bytes allowed below, so
    // that the write fails part of the way through.
    for (int i = 0; i < 40; ++i) lines << QString::fromLatin1(kSampleTableLine);
    WriteTable(m_dir->path(), lines);
    MessageRecorder recorder;
    auto app = StartApp();
    CQuildorView* view = app->View();
    QLineEdit* target = Box(view, IDC_TARGET_FILE);
    target->setText(QStringLiteral("full.inp"));
    // Keeps the limit as it was, because it applies to every file the process writes, the test log
    // among them. It is lowered only round the click.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit drops to 512 bytes. The hard limit stays, since an ordinary process may
    // raise the soft limit again only up to the hard one. Passing the limit also sends SIGXFSZ,
    // whose default action ends the process, so the test depends on that signal being ignored or
    // caught.
    const rlimit small{512, saved.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // click() runs the whole conversion before it returns, so the limit can be put back on the
    // next line.
    qobject_cast<QPushButton*>(view->GetDlgItem(IDC_CONVERT))->click();
    ::setrlimit(RLIMIT_FSIZE, &saved);

    // Exactly one box: the failure is reported once and no message about a completed run follows
    // it.
    QCOMPARE(recorder.boxes.size(), std::size_t(1));
    // The box on the form holds only "full.inp", but the message is expected to name the file by
    // its absolute path.
    const QString full = QDir(m_dir->path()).absoluteFilePath(QStringLiteral("full.inp"));
    QCOMPARE(recorder.boxes[0].text, QStringLiteral("Disk full while accessing %1.").arg(full));
    QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(!app->HasEnded());
    QVERIFY(app->MainWindow()->isVisible());
    QCOMPARE(target->text(), QStringLiteral("full.inp"));
    // The part that was written before the failure must not stay behind as a cut-off output file.
    QVERIFY(!QFileInfo::exists(full));
}

void MainWindowTest::startUpWithoutWindowReports() {
    MessageRecorder recorder;
    // Made directly and not through StartApp(), because the test needs the subclass whose template
    // yields no window.
    AppWithoutWindow app;
    // Start-up still counts as successful although no window was made; the failure shows only in
    // the single message and the null main window.
    QVERIFY(app.InitInstance());
    QVERIFY(!app.MainWindow());
    QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("Failed to create empty document.")});
    QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Quildor Windows Application"));
}

// One process and one QApplication serve all the tests, so changes to style, font height or file
// size limit must be undone by the test that makes them.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
