// The conversion form: layout in dialog units, focus and tab order, the data
// exchange with its limits, paste and the edit boxes' context menu, Browse,
// Convert Data and where files go.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.h"
#include "conversion_view.h"
#include "dialog_templates.h"
#include "dialog_units.h"
#include "resource.h"
#include "shortcuts.h"

using namespace testing_support;

namespace {

const QString kComplete = QStringLiteral("Data Conversion for Vornik use complete");
// The two trailing blanks belong to the line: the tests compare whole files byte for byte.
const QString kMainBoxHeader = QStringLiteral("U 1        Main Box  ");

// Gives null when the control with this id is not a push button.
QPushButton* Button(CQuildorView* view, int id) { return qobject_cast<QPushButton*>(view->GetDlgItem(id)); }

// Opens the box's context menu as a right click on it does.
QMenu* OpenContextMenu(QLineEdit* box) {
    // The event is sent and not posted, so the box has handled it by the time the popup is looked
    // up. The result is null if no menu came up; otherwise the menu is still open and the caller
    // has to close it.
    const QPoint inside = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, box->mapToGlobal(inside));
    QApplication::sendEvent(box, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Whether the main window's shortcut table takes any key of `keys`.
bool Swallowed(const QKeySequence& keys) {
    // An empty sequence has no keys and so counts as not swallowed, which lets menu entries
    // without a shortcut pass.
    for (int i = 0; i < keys.count(); ++i)
        if (quildor::shell::LookUpShortcut(keys[i].key(), keys[i].keyboardModifiers())) return true;
    return false;
}

// An entry's name without its mnemonic and without the key it names.
QString EntryName(const QAction* action) { return action->text().section(QLatin1Char('\t'), 0, 0).remove(u'&'); }

}  // namespace

// Unlike the folder, the application is no member: each test starts its own, after it has put in
// place the table, recorder or chooser answers that the start or the run will need.
class ConversionFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogUnitArithmetic_data();
    void dialogUnitArithmetic();
    void controlsStandAtTemplatePlaces();
    void startShowsStoredValues();
    void tabOrderPassesOverSourceBox();
    void formScrollsInSmallerClientArea();
    void typeInLimitsCountBytes_data();
    void typeInLimitsCountBytes();
    void pasteKeepsWhatFits_data();
    void pasteKeepsWhatFits();
    void contextMenuNamesNoSwallowedKey();
    void contextMenuEntriesWork_data();
    void contextMenuEntriesWork();
    void shiftF10OpensContextMenu();
    void takeChecksLengthsInOrder_data();
    void takeChecksLengthsInOrder();
    void browseAccepted();
    void browseCancelled();
    void oneWholeConversion();
    void warningsLeaveFormOpen_data();
    void warningsLeaveFormOpen();
    void targetGoesWhereBrowseLeftCurrentDirectory();
    void secondBrowseStoresChoosersFolder();
    void enterAndEscapeInEditBoxStartNothing();
    void keysOnFocusedButtonPressIt_data();
    void keysOnFocusedButtonPressIt();

private:
    std::unique_ptr<WorkFolder> m_dir;
};

void ConversionFormTest::init() { m_dir = std::make_unique<WorkFolder>(); }

// The test's own application is a local and already gone by now. What it handed to deleteLater is
// deleted here, before the folder is put away.
void ConversionFormTest::cleanup() {
    FlushDeferredDeletes();
    m_dir.reset();
}

// Horizontal values are multiplied by baseX / 4 and vertical ones by baseY / 8, with halves
// rounded up: 5 * 6 / 4 = 7.5 gives 8, and 12 * 13 / 8 = 19.5 gives 20. Width and height are
// scaled by themselves, not as the difference of two scaled edges: 189 gives 284, where edges at 8
// and 291 would give 283.
void ConversionFormTest::dialogUnitArithmetic_data() {
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("dlu");
    QTest::addColumn<QRect>("pixels");
    // MS Sans Serif 8 pt at 96 and at 120 dots per inch.
    QTest::newRow("target box, 6x13") << 6 << 13 << QRect(5, 47, 189, 12) << QRect(8, 76, 284, 20);
    QTest::newRow("form, 6x13") << 6 << 13 << QRect(0, 0, 249, 120) << QRect(0, 0, 374, 195);
    QTest::newRow("about place, 6x13") << 6 << 13 << QRect(34, 22, 217, 64) << QRect(51, 36, 326, 104);
    // At 8 by 16 one unit is exactly two pixels both ways, so nothing is rounded.
    QTest::newRow("target box, 8x16") << 8 << 16 << QRect(5, 47, 189, 12) << QRect(10, 94, 378, 24);
    QTest::newRow("label, 7x15") << 7 << 15 << QRect(4, 64, 100, 10) << QRect(7, 120, 175, 19);
}

void ConversionFormTest::dialogUnitArithmetic() {
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(QRect, dlu);
    QFETCH(QRect, pixels);
    QCOMPARE(quildor::shell::DialogUnits(baseX, baseY).ToPixels(dlu), pixels);
}

// Walks the form's template and compares each control with the place the template gives it,
// converted with units taken from the form's own font. No pixel number is written down, so the
// test holds for any font.
void ConversionFormTest::controlsStandAtTemplatePlaces() {
    auto app = StartApp();
    CQuildorView* view = app->View();
    const quildor::shell::DialogUnits units(view->Form()->font());
    // The base units come from the font: the 52 letters' mean width, rounded,
    // and the line height.
    const QFontMetrics metrics(view->Form()->font());
    QCOMPARE(units.baseY(), metrics.ascent() + metrics.descent());
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half of 52 is 26, so this holds exactly when baseX is the mean width rounded to the nearest
    // pixel. Letters 320 pixels wide in all average 6.15; the unit is then 6, and 312 is only 8
    // off.
    QVERIFY(std::abs(units.baseX() * 52 - letters) <= 26);

    QCOMPARE(view->Form()->size(), units.ToPixels(QSize(249, 120)));
    const quildor::res::DialogTemplate& form = quildor::res::kConvertForm;
    QCOMPARE(form.controlCount, 8);
    for (int i = 0; i < form.controlCount; ++i) {
        const quildor::res::ControlTemplate& control = form.controls[i];
        const QRect place = units.ToPixels(QRect(control.x, control.y, control.cx, control.cy));
        // The static texts share one id and cannot be looked up by it, so they are found by object
        // name, which counts the controls from 1 in template order. Only their position is
        // compared with the template, since a label may be wider than its template box to show its
        // whole text.
        if (control.id == IDC_STATIC_NONE) {
            auto* label = view->Form()->findChild<QLabel*>(QStringLiteral("control%1").arg(i + 1));
            QVERIFY(label);
            QCOMPARE(label->text(), QString::fromLatin1(control.text));
            QCOMPARE(label->pos(), place.topLeft());
            // Never cut short.
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()) || label->wordWrap());
        } else {
            QCOMPARE(view->GetDlgItem(control.id)->geometry(), place);
        }
    }
    // The ampersands make Alt+B and Alt+V the buttons' keys, and other tests press the buttons
    // that way.
    QCOMPARE(Button(view, IDC_BROWSE)->text(), QStringLiteral("&Browse"));
    QCOMPARE(Button(view, IDC_CONVERT)->text(), QStringLiteral("Con&vert Data"));
    // With a default button, Enter in an edit box could press it and start a run or a chooser.
    QVERIFY(!Button(view, IDC_BROWSE)->isDefault() && !Button(view, IDC_CONVERT)->isDefault());
}

void ConversionFormTest::startShowsStoredValues() {
    auto app = StartApp();
    CQuildorView* view = app->View();
    // The start directory is the fresh work folder that init made current. The stored directory
    // and the source path must both come from it.
    const std::string directory = QDir::currentPath().toStdString();
    QCOMPARE(view->m_szWorkDir, directory);
    QCOMPARE(view->m_strSourceFile, directory + "/reinf.prn");
    QLineEdit* source = Box(view, IDC_SOURCE_FILE);
    QCOMPARE(source->text(), QString::fromStdString(directory + "/reinf.prn"));
    QVERIFY(!source->isEnabled());
    QCOMPARE(source->cursorPosition(), 0);  // a long path shows its beginning
    QCOMPARE(Box(view, IDC_TARGET_FILE)->text(), QStringLiteral("reinf.inp"));
    QCOMPARE(Box(view, IDC_DESCRIPTION)->text(), QString());
    QVERIFY(Box(view, IDC_TARGET_FILE)->hasFocus());
}

void ConversionFormTest::tabOrderPassesOverSourceBox() {
    auto app = StartApp();
    CQuildorView* view = app->View();
    // One full round from the target box back to itself. The disabled source box cannot take the
    // focus and is therefore not in the list.
    const QList<QWidget*> expected{view->GetDlgItem(IDC_BROWSE), view->GetDlgItem(IDC_DESCRIPTION),
                                   view->GetDlgItem(IDC_CONVERT), view->GetDlgItem(IDC_TARGET_FILE)};
    QCOMPARE(QApplication::focusWidget(), view->GetDlgItem(IDC_TARGET_FILE));
    for (QWidget* next : expected) {
        // The key goes to whichever widget has the focus at that moment, so each step depends on
        // the one before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void ConversionFormTest::formScrollsInSmallerClientArea() {
    auto app = StartApp();
    CQuildorView* view = app->View();
    QCOMPARE(view->widget(), view->Form());
    // A resizable form would be fitted to the area round it, and its controls would no longer
    // agree with the template's size.
    QVERIFY(!view->widgetResizable());
    // Narrower and lower than the form: both scroll bars reach it whole.
    view->viewport()->setFixedSize(view->Form()->width() / 2, view->Form()->height() / 2);
    // The extra 40 pixels leave room for the scroll bars and the frame round a viewport of half
    // the form's size.
    view->setFixedSize(view->Form()->width() / 2 + 40, view->Form()->height() / 2 + 40);
    // Lets the pending layout and resize events run, since the scroll bars' ranges follow from
    // them.
    QApplication::processEvents();
    // A maximum above 0 means that part of the form lies outside the view and that this bar can
    // reach it.
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
}

// The limits are bytes of UTF-8: 78 for the description and 255 for the target. That makes 39
// two-byte or 85 three-byte characters, and the box must stop there and not at 78 or 255
// characters.
void ConversionFormTest::typeInLimitsCountBytes_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("limit");
    QTest::newRow("description, ASCII") << IDC_DESCRIPTION << QStringLiteral("a") << 78;
    QTest::newRow("description, two-byte") << IDC_DESCRIPTION << QStringLiteral("\u00e9") << 78;
    QTest::newRow("target, ASCII") << IDC_TARGET_FILE << QStringLiteral("t") << 255;
    QTest::newRow("target, three-byte") << IDC_TARGET_FILE << QStringLiteral("\u20ac") << 255;
}

void ConversionFormTest::typeInLimitsCountBytes() {
    QFETCH(int, id);
    QFETCH(QString, unit);
    QFETCH(int, limit);
    auto app = StartApp();
    QLineEdit* box = Box(app->View(), id);
    box->clear();
    const int unitBytes = int(unit.toUtf8().size());
    // Three characters more than fit are typed. With the two-byte unit that is 42 keys, of which
    // 39 stay.
    TypeText(box, unit.repeated(limit / unitBytes + 3));
    QCOMPARE(box->text(), unit.repeated(limit / unitBytes));

    // Of text put in that would pass the limit, the whole characters that fit
    // go in.
    box->clear();
    QTest::keyClicks(box, QStringLiteral("x"));
    // The x takes one byte, so the room is no longer a multiple of the unit. In the description 77
    // bytes are left, 38 two-byte characters go in, and the last byte stays unused.
    box->insert(unit.repeated(limit));
    QCOMPARE(box->text(), QStringLiteral("x") + unit.repeated((limit - 1) / unitBytes));
    // Up to the limit exactly is fine.
    box->clear();
    box->insert(QStringLiteral("x").repeated(limit));
    QCOMPARE(box->text().size(), limit);
}

// The room is counted in bytes while the cursor and the selection are counted in UTF-16 units.
// After 70 letters 8 bytes are left, which hold two smileys of 4 bytes each, and the cursor then
// stands at 70 + 4 = 74.
void ConversionFormTest::pasteKeepsWhatFits_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");  // 0: the cursor is at selectionStart
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    const QString x70 = QStringLiteral("x").repeated(70);
    const QString x75 = QStringLiteral("x").repeated(75);
    const QString x78 = QStringLiteral("x").repeated(78);
    const QString t250 = QStringLiteral("t").repeated(250);
    const QString a38 = QStringLiteral("a").repeated(38);
    const QString b38 = QStringLiteral("b").repeated(38);
    const QString smiley = QStringLiteral("\U0001F600");  // four bytes, two UTF-16 units
    QTest::newRow("ASCII up to the limit")
        << IDC_DESCRIPTION << x70 << 70 << 0 << QStringLiteral("abcdefghij") << x70 + QStringLiteral("abcdefgh") << 78;
    QTest::newRow("two-byte, whole characters only")
        << IDC_DESCRIPTION << x75 << 75 << 0 << QStringLiteral("\u00e9\u00e9\u00e9") << x75 + QStringLiteral("\u00e9")
        << 76;
    QTest::newRow("three-byte, target box")
        << IDC_TARGET_FILE << t250 << 250 << 0 << QStringLiteral("\u20ac\u20ac\u20ac")
        << t250 + QStringLiteral("\u20ac") << 251;
    QTest::newRow("surrogate pairs kept whole")
        << IDC_DESCRIPTION << x70 << 70 << 0 << smiley.repeated(3) << x70 + smiley.repeated(2) << 74;
    // Three bytes are left and the character needs four, so nothing goes in. One half of the pair
    // alone would leave broken text behind.
    QTest::newRow("half a pair would fit") << IDC_DESCRIPTION << x75 << 75 << 0 << smiley << x75 << 75;
    // The limit applies to the whole text and not to the part before the cursor: 76 of 78 bytes
    // are taken, so two letters go in and the tail is kept instead of being pushed out.
    QTest::newRow("into the middle, the rest kept")
        << IDC_DESCRIPTION << a38 + b38 << 38 << 0 << QStringLiteral("XYZ") << a38 + QStringLiteral("XY") + b38 << 40;
    // The text about to be replaced counts as room. The box is full at 78, the 5 selected letters
    // go, and so 5 of the 10 pasted ones fit.
    QTest::newRow("over a selection") << IDC_DESCRIPTION << x78 << 10 << 5 << QStringLiteral("0123456789")
                                      << x78.left(10) + QStringLiteral("01234") + x78.mid(15) << 15;
    QTest::newRow("full box, nothing fits") << IDC_TARGET_FILE << t250 + QStringLiteral("ttttt") << 3 << 0
                                            << QStringLiteral("z") << t250 + QStringLiteral("ttttt") << 3;
    // The box already holds 80 bytes, two more than the limit. The room must count as none and not
    // as a negative number, and the paste must not cut what is there.
    QTest::newRow("set past the limit, nothing fits") << IDC_DESCRIPTION << x78 + QStringLiteral("xx") << 80 << 0
                                                      << QStringLiteral("z") << x78 + QStringLiteral("xx") << 80;
}

void ConversionFormTest::pasteKeepsWhatFits() {
    QFETCH(int, id);
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    auto app = StartApp();
    QLineEdit* box = Box(app->View(), id);
    // Text set by the program may exceed the type-in limit, which the last row relies on.
    box->setText(before);
    box->setCursorPosition(selectionStart);
    // Selecting moves the cursor as well, so this has to follow the call that places it.
    if (selectionLength) box->setSelection(selectionStart, selectionLength);
    QGuiApplication::clipboard()->setText(clipboard);

    box->paste();

    QCOMPARE(box->text(), after);
    QCOMPARE(box->cursorPosition(), cursor);
    // Typing stays refused once the box is full.
    if (after.toUtf8().size() == (id == IDC_DESCRIPTION ? 78 : 255)) {
        // Reached only by rows that end exactly at the limit. The others stop a few bytes short,
        // where a letter would still fit, or begin beyond the limit.
        TypeText(box, QStringLiteral("q"));
        QCOMPARE(box->text(), after);
    }
}

// The main window's shortcut table takes some keys before an edit box sees them. A menu that named
// such a key beside an entry would promise something the key does not do.
void ConversionFormTest::contextMenuNamesNoSwallowedKey() {
    auto app = StartApp();
    for (int id : {IDC_TARGET_FILE, IDC_DESCRIPTION}) {
        QMenu* menu = OpenContextMenu(Box(app->View(), id));
        QVERIFY(menu);
        QStringList names;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            names << EntryName(action);
            // A key named beside an entry, or bound to it, must reach the box.
            const QString named = action->text().section(QLatin1Char('\t'), 1);
            // The key's name stands after a tab in the entry's text. Without a tab the section is
            // empty, and an empty sequence passes.
            QVERIFY2(!Swallowed(QKeySequence::fromString(named, QKeySequence::NativeText)), qPrintable(action->text()));
            QVERIFY2(!Swallowed(action->shortcut()), qPrintable(action->text()));
        }
        menu->close();
        // These seven must be present; further entries are allowed, and the order is not checked.
        for (const char* entry : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            QVERIFY2(names.contains(QLatin1String(entry)), entry);
    }
}

// The clipboard holds "clip" before each run, so its last column tells which entries write to it:
// Cut and Copy leave "bc" there, while Delete removes the same letters and leaves "clip".
void ConversionFormTest::contextMenuEntriesWork_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");  // 0: the cursor is at selectionStart
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("clipboard");
    const QString abcd = QStringLiteral("abcd");
    const QString clip = QStringLiteral("clip");
    // The four typed letters are undone in one step, not one letter at a time.
    QTest::newRow("Undo") << abcd << 4 << 0 << QStringList{"Undo"} << QString() << QString() << clip;
    QTest::newRow("Undo, Redo") << abcd << 4 << 0 << QStringList{"Undo", "Redo"} << abcd << QString() << clip;
    QTest::newRow("Cut") << abcd << 1 << 2 << QStringList{"Cut"} << QStringLiteral("ad") << QString()
                         << QStringLiteral("bc");
    QTest::newRow("Copy") << abcd << 1 << 2 << QStringList{"Copy"} << abcd << QStringLiteral("bc")
                          << QStringLiteral("bc");
    QTest::newRow("Paste") << abcd << 2 << 0 << QStringList{"Paste"} << QStringLiteral("abclipcd") << QString() << clip;
    // Paste from the menu keeps to the limit too: 76 bytes are taken, so "cl" is all that goes in.
    QTest::newRow("Paste, up to the limit")
        << QStringLiteral("x").repeated(76) << 76 << 0 << QStringList{"Paste"}
        << QStringLiteral("x").repeated(76) + QStringLiteral("cl") << QString() << clip;
    QTest::newRow("Delete") << abcd << 1 << 2 << QStringList{"Delete"} << QStringLiteral("ad") << QString() << clip;
    QTest::newRow("Select All") << abcd << 1 << 0 << QStringList{"Select All"} << abcd << abcd << clip;
}

void ConversionFormTest::contextMenuEntriesWork() {
    QFETCH(QString, typed);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);
    auto app = StartApp();
    QLineEdit* box = Box(app->View(), IDC_DESCRIPTION);
    box->setFocus();
    // Typed and not set, because setText clears the undo history and Undo would have nothing to
    // take back.
    QTest::keyClicks(box, typed);
    box->setCursorPosition(selectionStart);
    if (selectionLength) box->setSelection(selectionStart, selectionLength);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));

    // The menu is opened anew for each entry, because which entries are enabled depends on the
    // step before: Redo has something to do only after Undo has run.
    for (const QString& entry : entries) {
        QMenu* menu = OpenContextMenu(box);
        QVERIFY(menu);
        QAction* action = nullptr;
        for (QAction* candidate : menu->actions())
            if (EntryName(candidate) == entry) action = candidate;
        // Checked before the trigger, because triggering a disabled action does nothing and the
        // failure would show only later, as a wrong text.
        QVERIFY2(action && action->isEnabled(), qPrintable(entry));
        action->trigger();
        menu->close();
    }

    QCOMPARE(box->text(), text);
    QCOMPARE(box->selectedText(), selected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

// The keyboard's way to Paste, since Ctrl+V and Shift+Insert do nothing:
// Shift+F10 opens the box's own menu, as the Menu key does, and its Paste
// puts the clipboard in.
void ConversionFormTest::shiftF10OpensContextMenu() {
    auto app = StartApp();
    for (int id : {IDC_TARGET_FILE, IDC_DESCRIPTION}) {
        QLineEdit* box = Box(app->View(), id);
        box->setFocus();
        // The target box starts with a name in it, which would otherwise stand beside the pasted
        // text.
        box->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        // Waits for the menu, which need not be open yet when the key click returns.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* paste = nullptr;
        for (QAction* candidate : menu->actions())
            if (EntryName(candidate) == QLatin1String("Paste")) paste = candidate;
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        menu->close();
        QCOMPARE(box->text(), QStringLiteral("clip"));
    }
}

void ConversionFormTest::takeChecksLengthsInOrder_data() {
    QTest::addColumn<int>("descriptionLength");
    QTest::addColumn<int>("targetLength");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focusedBox");
    QTest::newRow("both at their limits") << 78 << 255 << QString() << 0;
    // Both texts are too long, yet only the description's message is expected: the first failure
    // ends the pass.
    QTest::newRow("description too long")
        << 79 << 300 << QStringLiteral("Please enter no more than 78 characters.") << IDC_DESCRIPTION;
    QTest::newRow("target too long") << 10 << 256 << QStringLiteral("Please enter no more than 255 characters.")
                                     << IDC_TARGET_FILE;
}

// UpdateData(true) takes the boxes into the members in the order description, target, source, and
// stops at the first text over its limit. Each member is set to a known value beforehand, so the
// test can tell which ones were reached.
void ConversionFormTest::takeChecksLengthsInOrder() {
    QFETCH(int, descriptionLength);
    QFETCH(int, targetLength);
    QFETCH(QString, message);
    QFETCH(int, focusedBox);
    MessageRecorder recorder;
    auto app = StartApp();
    CQuildorView* view = app->View();
    const std::string source = view->m_strSourceFile;
    view->m_strSourceFile = "changed";  // taken back from the box when reached
    // Text set by the program is not held to the type-in limit.
    Box(view, IDC_DESCRIPTION)->setText(QStringLiteral("d").repeated(descriptionLength));
    Box(view, IDC_TARGET_FILE)->setText(QStringLiteral("t").repeated(targetLength));
    // Puts the focus on neither edit box, so that finding it on one afterwards shows that the
    // failed check moved it there.
    view->GetDlgItem(IDC_CONVERT)->setFocus();

    const bool taken = view->UpdateData(true);

    QCOMPARE(taken, message.isEmpty());
    QCOMPARE(recorder.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // The member takes the text before the length is judged, so it holds all 79 letters even when
    // the check fails.
    QCOMPARE(view->m_strDescription, std::string(std::size_t(descriptionLength), 'd'));
    if (focusedBox == IDC_DESCRIPTION) {
        // The pass stops: the later members keep what they held.
        QCOMPARE(view->m_strTargetFile, std::string("reinf.inp"));
        QCOMPARE(view->m_strSourceFile, std::string("changed"));
    } else {
        QCOMPARE(view->m_strTargetFile, std::string(std::size_t(targetLength), 't'));
        // The source comes last: it keeps "changed" if either check failed and gets the box's path
        // back only when both passed.
        QCOMPARE(view->m_strSourceFile, focusedBox ? std::string("changed") : source);
    }
    if (focusedBox) {
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Warning);
        QLineEdit* box = Box(view, focusedBox);
        QVERIFY(box->hasFocus());
        // The whole text is selected, so the next key typed replaces it.
        QCOMPARE(box->selectedText(), box->text());
    }
}

void ConversionFormTest::browseAccepted() {
    QTemporaryDir folder;
    const QString picked = QDir(folder.path()).filePath(QStringLiteral("bridge.inp"));
    ChooserScript chooser;
    chooser.Answer(picked);
    auto app = StartApp();
    CQuildorView* view = app->View();
    QLineEdit* description = Box(view, IDC_DESCRIPTION);
    // Typed into the box but not yet taken into its member, so showing the members again after
    // Browse wipes it out.
    QTest::keyClicks(description, QStringLiteral("not yet taken"));

    QTest::keyClick(app->MainWindow(), Qt::Key_B, Qt::AltModifier);

    QCOMPARE(chooser.asked.size(), std::size_t(1));
    const quildor::shell::FileChooserSettings& asked = chooser.asked[0];
    QCOMPARE(asked.filters.size(), std::size_t(2));
    QCOMPARE(asked.filters[0].label, std::string("Input Files (*.inp)"));
    QCOMPARE(asked.filters[0].pattern, std::string("*.inp"));
    QCOMPARE(asked.filters[1].label, std::string("All Files (*.*)"));
    QCOMPARE(asked.filters[1].pattern, std::string("*.*"));
    QCOMPARE(asked.initialName, std::string("*.inp"));
    QCOMPARE(asked.defaultExtension, std::string("inp"));
    // The target is a file still to be written, so a name that does not exist has to be accepted.
    QVERIFY(!asked.mustExist);
    QVERIFY(asked.title.empty());
    QCOMPARE(chooser.owners[0], static_cast<QWidget*>(app->MainWindow()));

    // Only the bare name is kept. The folder survives as the current directory, checked below, and
    // that is how the target still ends up where it was picked.
    QCOMPARE(view->m_strTargetFile, std::string("bridge.inp"));
    QCOMPARE(Box(view, IDC_TARGET_FILE)->text(), QStringLiteral("bridge.inp"));
    QCOMPARE(description->text(), QString());  // all members shown again
    QCOMPARE(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    // The table's path stays that of the start folder although the current directory has moved.
    QCOMPARE(view->m_strSourceFile, m_dir->path().toStdString() + "/reinf.prn");
    // Choosing a name must not create the file.
    QVERIFY(!QFileInfo::exists(picked));
}

void ConversionFormTest::browseCancelled() {
    QTemporaryDir other;
    ChooserScript chooser;
    chooser.Answer(std::nullopt);
    auto app = StartApp();
    CQuildorView* view = app->View();
    QLineEdit* description = Box(view, IDC_DESCRIPTION);
    QTest::keyClicks(description, QStringLiteral("kept"));
    // Whatever is current at Browse is stored, even when it is cancelled.
    QDir::setCurrent(other.path());
    Button(view, IDC_BROWSE)->click();
    // The canonical path is compared, because a temporary folder may be reached through a symbolic
    // link while the current directory is reported resolved.
    QCOMPARE(view->m_szWorkDir, QDir(other.path()).canonicalPath().toStdString());
    QCOMPARE(chooser.directoriesWhileOpen, QStringList{QDir(other.path()).canonicalPath()});
    // On cancel the members are not shown again, so the text typed but not yet taken stays in the
    // box, unlike after an accepted choice.
    QCOMPARE(description->text(), QStringLiteral("kept"));
    QCOMPARE(view->m_strTargetFile, std::string("reinf.inp"));
    QCOMPARE(Box(view, IDC_TARGET_FILE)->text(), QStringLiteral("reinf.inp"));
    // Storing another directory does not rebuild the source path, which was made at start-up.
    QCOMPARE(view->m_strSourceFile, m_dir->path().toStdString() + "/reinf.prn");
}

void ConversionFormTest::oneWholeConversion() {
    WriteTable(m_dir->path(), {QString::fromLatin1(kSampleTableLine)});
    // The target already exists with other contents. The byte-for-byte comparison below would show
    // anything left over from it, and the list of messages would show a question about it.
    QFile old(m_dir->filePath(QStringLiteral("reinf.inp")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file, replaced without a question\r\n");
    old.close();
    MessageRecorder recorder;
    auto app = StartApp();
    // Guarded pointers become null when their object is deleted, which lets the end of the test
    // ask whether the windows are really gone.
    QPointer<CMainFrame> frame = app->MainWindow();
    QPointer<CQuildorView> view = app->View();

    // The first Tab goes from the target box to Browse, the second to the description.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view->GetDlgItem(IDC_DESCRIPTION));
    TypeText(QApplication::focusWidget(), QStringLiteral("Culvert 12 - Pr\u00fcfung"));
    QTest::keyClick(frame.data(), Qt::Key_V, Qt::AltModifier);

    QCOMPARE(recorder.Texts(), QStringList{kComplete});
    // Success is reported with the warning icon too, so the icon does not tell a completed run
    // from a failed one.
    QCOMPARE(recorder.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Quildor Windows Application"));
    QCOMPARE(
        ReadAll(m_dir->filePath(QStringLiteral("reinf.inp"))),
        RebarFile(QStringLiteral("Culvert 12 - Pr\u00fcfung"), {kMainBoxHeader, QString::fromLatin1(kSampleDataLine)}));
    // A completed conversion ends the application with code 0, where a warning leaves the form
    // open.
    QVERIFY(app->HasEnded());
    QCOMPARE(app->ExitCode(), 0);
    // The windows are deleted through deleteLater, so the pointers become null only after this.
    FlushDeferredDeletes();
    QVERIFY(frame.isNull() && view.isNull());
}

// Two rows fail in two ways at once and so fix the order of the checks. The missing name is
// reported before the missing table, and the missing table before the target that cannot be made.
void ConversionFormTest::warningsLeaveFormOpen_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("no target name") << true << QString() << QStringLiteral("Target filename must be entered");
    QTest::newRow("no target name, no table")
        << false << QString() << QStringLiteral("Target filename must be entered");
    QTest::newRow("no table") << false << QStringLiteral("missing/dir/out.inp")
                              << QStringLiteral("Cannot find REINF.PRN input file");
    QTest::newRow("target cannot be made")
        << true << QStringLiteral("missing/dir/out.inp")
        << QStringLiteral("Cannot open file: missing/dir/out.inp for writing; check file attributes and permissions");
}

void ConversionFormTest::warningsLeaveFormOpen() {
    QFETCH(bool, table);
    QFETCH(QString, target);
    QFETCH(QString, message);
    if (table) WriteTable(m_dir->path(), {QString::fromLatin1(kSampleTableLine)});
    // Listed after the table is written and compared at the end, so that a file left behind by a
    // refused run would be seen.
    const QStringList before = Entries(m_dir->path());
    MessageRecorder recorder;
    auto app = StartApp();
    CQuildorView* view = app->View();
    Box(view, IDC_TARGET_FILE)->setText(target);
    QTest::keyClicks(Box(view, IDC_DESCRIPTION), QStringLiteral("Typed"));

    Button(view, IDC_CONVERT)->click();

    QCOMPARE(recorder.Texts(), QStringList{message});
    QCOMPARE(recorder.boxes[0].icon, QMessageBox::Warning);
    QVERIFY(!app->HasEnded());
    QVERIFY(app->MainWindow()->isVisible());
    QCOMPARE(Box(view, IDC_TARGET_FILE)->text(), target);
    QCOMPARE(Box(view, IDC_DESCRIPTION)->text(), QStringLiteral("Typed"));
    // The boxes were taken into the members before the run gave up.
    QCOMPARE(view->m_strDescription, std::string("Typed"));
    QCOMPARE(Entries(m_dir->path()), before);
}

// A run ends with the directory stored at Browse current again, even if it only warned. A bare
// target name picked in folder F therefore goes to F on the first run after Browse, but to the
// stored directory on the next one.
void ConversionFormTest::targetGoesWhereBrowseLeftCurrentDirectory() {
    QTemporaryDir folderF;
    WriteTable(m_dir->path(), {QString::fromLatin1(kSampleTableLine)});
    ChooserScript chooser;
    chooser.Answer(QDir(folderF.path()).filePath(QStringLiteral("picked.inp")));
    MessageRecorder recorder;
    // The first run ends with a warning, then a bare name goes to the stored
    // directory.
    int boxesSeen = 0;
    auto app = StartApp();
    CQuildorView* view = app->View();
    Button(view, IDC_BROWSE)->click();
    QCOMPARE(Box(view, IDC_TARGET_FILE)->text(), QStringLiteral("picked.inp"));

    // A table missing for the moment: the run warns and makes the stored
    // directory current again.
    QFile::rename(m_dir->filePath(QStringLiteral("reinf.prn")), m_dir->filePath(QStringLiteral("away.prn")));
    Button(view, IDC_CONVERT)->click();
    // This run stops at the missing table, before any target is made, so F is still empty
    // afterwards.
    QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("Cannot find REINF.PRN input file")});
    boxesSeen = 1;
    QCOMPARE(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
    QVERIFY(Entries(folderF.path()).isEmpty());

    // Back in place: the same bare name now lands in the stored directory.
    QFile::rename(m_dir->filePath(QStringLiteral("away.prn")), m_dir->filePath(QStringLiteral("reinf.prn")));
    Button(view, IDC_CONVERT)->click();
    // The recorder was not cleared, so the earlier warning still counts: one box seen and one new
    // makes two.
    QCOMPARE(recorder.boxes.size(), std::size_t(boxesSeen + 1));
    QCOMPARE(recorder.boxes.back().text, kComplete);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("picked.inp"))));
    QVERIFY(Entries(folderF.path()).isEmpty());
}

// The counterpart of the test before: with the table in place, the first run after Browse succeeds
// while F is still current, and the bare name is created there.
void ConversionFormTest::secondBrowseStoresChoosersFolder() {
    QTemporaryDir folderF;
    WriteTable(m_dir->path(), {QString::fromLatin1(kSampleTableLine)});
    ChooserScript chooser;
    chooser.Answer(QDir(folderF.path()).filePath(QStringLiteral("first.inp")));
    MessageRecorder recorder;
    auto app = StartApp();
    CQuildorView* view = app->View();
    Button(view, IDC_BROWSE)->click();
    // A target picked in F is created in F; the table comes from the start.
    Button(view, IDC_CONVERT)->click();
    QCOMPARE(recorder.Texts(), QStringList{kComplete});
    QCOMPARE(ReadAll(QDir(folderF.path()).filePath(QStringLiteral("first.inp"))),
             RebarFile(QString(), {kMainBoxHeader, QString::fromLatin1(kSampleDataLine)}));
    // The start folder gains no file, although the table was read from it and it is current again
    // after the run.
    QCOMPARE(Entries(m_dir->path()), QStringList{QStringLiteral("reinf.prn")});
    QCOMPARE(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
}

void ConversionFormTest::enterAndEscapeInEditBoxStartNothing() {
    // With a table and the default target name in place, a conversion started by mistake would
    // succeed, and would show itself by a message box and a new file.
    WriteTable(m_dir->path(), {QString::fromLatin1(kSampleTableLine)});
    MessageRecorder recorder;
    ChooserScript chooser;
    auto app = StartApp();
    CQuildorView* view = app->View();
    for (int id : {IDC_TARGET_FILE, IDC_DESCRIPTION}) {
        QLineEdit* box = Box(view, id);
        box->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(box, key);
        QVERIFY(box->hasFocus());
    }
    // Escape is also sent to the main window itself, where no edit box can take it first.
    QTest::keyClick(app->MainWindow(), Qt::Key_Escape);
    QVERIFY(recorder.boxes.empty());
    QVERIFY(chooser.asked.empty());
    QVERIFY(!app->HasEnded());
    QCOMPARE(Entries(m_dir->path()), QStringList{QStringLiteral("reinf.prn")});
}

// Both Enter keys are listed because Qt gives the main one and the keypad's different key codes.
void ConversionFormTest::keysOnFocusedButtonPressIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void ConversionFormTest::keysOnFocusedButtonPressIt() {
    QFETCH(int, key);
    ChooserScript chooser;
    MessageRecorder recorder;
    auto app = StartApp();
    CQuildorView* view = app->View();
    QPushButton* browse = Button(view, IDC_BROWSE);
    browse->setFocus();
    QTest::keyClick(browse, Qt::Key(key));
    // Exactly one chooser: the key must press the button, and must not press it twice.
    QCOMPARE(chooser.asked.size(), std::size_t(1));

    // On Convert Data, with no target name: the run's own warning.
    Box(view, IDC_TARGET_FILE)->clear();
    QPushButton* convert = Button(view, IDC_CONVERT);
    convert->setFocus();
    QTest::keyClick(convert, Qt::Key(key));
    // The missing name is checked before the table, so this warning shows that the button was
    // pressed without the test having to write a table.
    QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("Target filename must be entered")});
}

QTEST_MAIN(ConversionFormTest)
#include "tst_conversion_form.moc"
