// Before it writes a table that most likely holds mistakes, the window asks
// whether to convert anyway: one box that says how many lines look wrong,
// lists the first ten findings and counts the rest. Yes writes as ever, No
// writes nothing and keeps the form.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app_test_support.h"
#include "conversion_view.h"
#include "message_service.h"
#include "quildor/conversion_run.h"
#include "resource.h"

using namespace testing_support;

namespace {

// The text of the box that closes a finished run; after a No it must not appear.
const QString kComplete = QStringLiteral("Data Conversion for Vornik use complete");
// Follows "line N, column 1" for a table line that is just "x": reading stops before the first
// field, so all of fields 1 to 16 are 0.
const QString kStray = QStringLiteral(": reading stopped at 'x': no number starts there; fields 1 to 16 read as 0");

// Gives null when the id belongs to another kind of widget. The tests click the result unchecked,
// so pass the id of a push button.
QPushButton* Button(CQuildorView* view, int id) { return qobject_cast<QPushButton*>(view->GetDlgItem(id)); }

// What the run writes for the table, as quildor-convert writes it.
QByteArray Converted(const QString& folder, const std::string& description) {
    // Swallows everything the run would show or close, so that only the bytes it writes are left
    // to compare.
    class Quiet : public quildor::ConversionShell {
    public:
        void RefreshFormValues() override {}
        void ShowMessage(const std::string&, quildor::MessageIcon) override {}
        void CloseMainWindow() override {}
    } shell;
    // The output goes to a folder of its own, so the table's folder holds no reinf.inp before the
    // window writes one.
    QTemporaryDir elsewhere;
    const std::string workDir = folder.toStdString();
    const std::string target = elsewhere.filePath(QStringLiteral("out.inp")).toStdString();
    // Saved and put back around the run, so that whatever directory the run leaves current, the
    // window starts in the one that init() chose.
    const QString before = QDir::currentPath();
    quildor::RunConversion({workDir, description, target}, shell);
    QDir::setCurrent(before);
    // The bytes are read before `elsewhere` goes out of scope and deletes the file.
    return ReadAll(QString::fromStdString(target));
}

}  // namespace

class TableCheckTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noAnswerWritesNothingAndAsksAgain_data();
    void noAnswerWritesNothingAndAsksAgain();
    void yesWritesWhatTheCommandLineWrites();
    void theBoxAnswersNoUnlessYesIsPressed_data();
    void theBoxAnswersNoUnlessYesIsPressed();
    void eachFindingOnOneLine();

private:
    // Held by pointer so that each test gets a new folder and cleanup() decides when it goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

// Qt Test calls this before each test function and again for each of its data rows, so no row sees
// files left by another.
void TableCheckTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

// Runs after a failed test too. The current directory moves away first, since Windows does not
// remove a folder that is some process's current one.
void TableCheckTest::cleanup() {
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TableCheckTest::noAnswerWritesNothingAndAsksAgain_data() {
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("question");
    // In "1 1O1 7" the letter O stands in column 4. Field 1 reads as 1, field 2 as the 1 before
    // the O, and fields 3 to 16 as 0; the 7 is never reached. One bad line also takes the
    // singular, "looks".
    QTest::newRow("one finding") << QStringList{QString::fromLatin1(kSampleTableLine), QStringLiteral("1 1O1 7")}
                                 << QStringLiteral(
                                        "1 line of reinf.prn looks wrong:\n\n"
                                        "line 2, column 4: reading stopped at 'O': no number starts "
                                        "there; fields 3 to 16 read as 0\n\nConvert anyway?");
    QStringList twelve;
    QString listed;
    // Each of the twelve lines gives one finding, but only the first ten go into the expected
    // list; the other two make up "and 2 more".
    for (int line = 1; line <= 12; ++line) {
        twelve << QStringLiteral("x");
        if (line <= 10) listed += QStringLiteral("line %1, column 1").arg(line) + kStray + QLatin1Char('\n');
    }
    QTest::newRow("twelve findings") << twelve
                                     << QStringLiteral("12 lines of reinf.prn look wrong:\n\n") + listed +
                                            QStringLiteral("and 2 more.\n\nConvert anyway?");
}

void TableCheckTest::noAnswerWritesNothingAndAsksAgain() {
    QFETCH(QStringList, table);
    QFETCH(QString, question);
    WriteTable(m_dir->path(), table);
    // With an older output in place, the test can tell an untouched file from one that was emptied
    // or replaced.
    QFile old(m_dir->filePath(QStringLiteral("reinf.inp")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file\r\n");
    old.close();
    // Taken after the table and the old file are there and before the window starts, so that any
    // file the window adds shows up as a difference.
    const QStringList before = Entries(m_dir->path());
    MessageRecorder recorder;
    recorder.answer = QMessageBox::No;
    auto app = StartApp();
    CQuildorView* view = app->View();
    QTest::keyClicks(Box(view, IDC_DESCRIPTION), QStringLiteral("Typed"));
    QTemporaryDir elsewhere;
    // From here the current directory is not the table's. A conversion that went by the current
    // directory would miss the table or leave files here, which the checks below would show.
    QDir::setCurrent(elsewhere.path());  // as after a Browse in another folder

    Button(view, IDC_CONVERT)->click();

    // Comparing the whole list also proves that no completion message followed the No.
    QCOMPARE(recorder.Texts(), QStringList{question});
    const quildor::shell::MessageBoxRequest& box = recorder.boxes[0];
    QCOMPARE(box.caption, QStringLiteral("Quildor Windows Application"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.owner, static_cast<QWidget*>(app->MainWindow()));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // Both Enter and Escape must lead to No, so that a key pressed without reading writes nothing.
    QCOMPARE(box.defaultButton, QMessageBox::No);
    QCOMPARE(box.escapeButton, QMessageBox::No);
    // Nothing written; the form as it was, the stored directory current.
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("reinf.inp"))), QByteArray("an older file\r\n"));
    QCOMPARE(Entries(m_dir->path()), before);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // The temporary path may run through a symbolic link, which the system resolves when it
    // reports the current directory; hence the canonical path.
    QCOMPARE(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
    QVERIFY(!app->HasEnded());
    QVERIFY(app->MainWindow()->isVisible());
    QCOMPARE(Box(view, IDC_DESCRIPTION)->text(), QStringLiteral("Typed"));

    // And once more.
    Button(view, IDC_CONVERT)->click();
    // The same question comes again in full: a No is not remembered, nor does it let the next
    // click through. The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(recorder.Texts(), (QStringList{question, question}));
    QVERIFY(!app->HasEnded());
}

void TableCheckTest::yesWritesWhatTheCommandLineWrites() {
    WriteTable(m_dir->path(),
               {QString::fromLatin1(kSampleTableLine), QStringLiteral("1,5 102"), QStringLiteral("1 103 0 12345 x")});
    // Made with the same description that is typed below, and before the window starts, so the two
    // outputs can be compared byte by byte.
    const QByteArray expected = Converted(m_dir->path(), "Culvert 12");
    MessageRecorder recorder;
    recorder.answer = QMessageBox::Yes;
    auto app = StartApp();
    CQuildorView* view = app->View();
    QTest::keyClicks(Box(view, IDC_DESCRIPTION), QStringLiteral("Culvert 12"));

    Button(view, IDC_CONVERT)->click();

    // Two boxes, the question and then the completion message. The count is checked first because
    // the lines below index both.
    QCOMPARE(recorder.boxes.size(), std::size_t(2));
    QVERIFY(recorder.boxes[0].text.startsWith(QStringLiteral("2 lines of reinf.prn look wrong:")));
    // In "1 103 0 12345 x" the fourth number starts in column 9: one digit, a space, three digits,
    // a space, one digit, a space.
    QVERIFY(recorder.boxes[0].text.contains(QStringLiteral("line 3, column 9: whole4 prints as 12345")));
    QCOMPARE(recorder.boxes[1].text, kComplete);
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("reinf.inp"))), expected);
    // Unlike a No, a finished conversion ends the application, with exit code 0.
    QVERIFY(app->HasEnded());
    QCOMPARE(app->ExitCode(), 0);
}

// The real box: Enter takes No, the default; Escape and the close box mean
// No; only Yes itself says yes.
void TableCheckTest::theBoxAnswersNoUnlessYesIsPressed_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter") << QStringLiteral("enter") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
    QTest::newRow("close box") << QStringLiteral("close") << false;
    QTest::newRow("No") << QStringLiteral("no") << false;
    QTest::newRow("Yes") << QStringLiteral("yes") << true;
}

void TableCheckTest::theBoxAnswersNoUnlessYesIsPressed() {
    QFETCH(QString, how);
    QFETCH(bool, yes);
    auto app = StartApp();
    bool seen = false;
    // AskYesNo blocks until the box is answered, so the answer is queued beforehand and runs
    // inside the box's own event loop. The captured locals outlive it because the call returns in
    // this same scope.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = box != nullptr;
        if (!box) return;
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        if (how == QLatin1String("enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            box->close();
        } else {
            // Serves both the "yes" and the "no" row; a press on the button itself goes past the
            // default and escape handling.
            box->button(how == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    const bool answer = quildor::shell::AskYesNo(QStringLiteral("Convert anyway?"));
    QVERIFY(seen);
    QCOMPARE(answer, yes);
}

// The question lists a finding a line: each whole, on one line of the
// box, and the box stays within the screen.
void TableCheckTest::eachFindingOnOneLine() {
    auto app = StartApp();
    const QString question = QStringLiteral(
        "2 lines of REINF.PRN look wrong:\n\n"
        "line 3, column 16: reading stopped at 'O': no number starts there; fields 2 to 16 read as 0\n"
        "line 7, column 22: reading stopped at ',': no number starts there; fields 4 to 16 read as 0\n\n"
        "Convert anyway?");
    bool seen = false;
    // `laid` is the text's height when wrapped at the label's width, `whole` its height with room
    // for every line. This question has six lines, two of them blank; if one finding wrapped,
    // `laid` would be seven lines high and the two would differ.
    int laid = 0, whole = 0, height = 0;
    bool onScreen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // QMessageBox gives its text label this object name; there is no public accessor for the
        // label.
        const auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        seen = label != nullptr;
        if (label) {
            const QFontMetrics metrics(label->font());
            laid = metrics
                       .boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                                     Qt::AlignLeft | Qt::TextWordWrap, label->text())
                       .height();
            whole = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, label->text()).height();
            height = label->height();
            onScreen = box->screen()->availableGeometry().contains(box->geometry());
        }
        // Outside the label check on purpose: without an answer the box would stay open and
        // AskYesNo would never return.
        if (box) box->button(QMessageBox::No)->click();
    });
    // The answer does not matter here. The measurements are filled in by the time the call
    // returns, so the checks come after it.
    quildor::shell::AskYesNo(question);
    QVERIFY(seen);
    QCOMPARE(laid, whole);
    QVERIFY(height >= whole);
    QVERIFY(onScreen);
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it.
QTEST_MAIN(TableCheckTest)
#include "tst_table_check.moc"
