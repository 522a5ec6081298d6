// The program keeps no settings: working the window, the file choosers
// among it, leaves the home folder as it was. Runs with a fresh, empty home
// folder of its own, set before Qt starts.
#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app_test_support.h"
#include "conversion_view.h"
#include "resource.h"

using namespace testing_support;

namespace {

QString* g_home = nullptr;

// Everything below the folder, files and folders, by relative path.
QStringList Below(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    return found;
}

// Opens the real chooser with `open` and, once it is the modal window,
// answers it: accepts `name` in the current folder, or cancels when empty.
void AnswerChooser(const std::function<void()>& open, const QString& name) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        answered = true;
        if (name.isEmpty()) {
            chooser->reject();
        } else {
            chooser->selectFile(name);
            QMetaObject::invokeMethod(chooser, "accept");
        }
    });
    open();
    QVERIFY(answered);
}

}  // namespace

class HomeFolderTest : public QObject {
    Q_OBJECT

private slots:
    void browseLeavesTheHomeFolderAsItWas();
};

void HomeFolderTest::browseLeavesTheHomeFolderAsItWas() {
    WorkFolder work;
    auto app = StartApp();
    QWidget* browse = app->View()->GetDlgItem(IDC_BROWSE);
    AnswerChooser([&] { QTest::mouseClick(browse, Qt::LeftButton); }, QStringLiteral("chosen.inp"));
    QCOMPARE(Box(app->View(), IDC_TARGET_FILE)->text(), QStringLiteral("chosen.inp"));
    AnswerChooser([&] { QTest::mouseClick(browse, Qt::LeftButton); }, QString());
    // The document's own chooser too.
    AnswerChooser([&] { QTest::keyClick(app->MainWindow(), Qt::Key_O, Qt::ControlModifier); }, QString());
    app->MainWindow()->close();
    app.reset();
    FlushDeferredDeletes();
    QCOMPARE(Below(*g_home), QStringList());
}

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    QString homePath = home.path();
    g_home = &homePath;
    qputenv("HOME", QFile::encodeName(homePath));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) qunsetenv(name);
    QApplication application(argc, argv);
    HomeFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_home_folder.moc"
