// Every way the program ends gives exit status 0, asks nothing and writes
// nothing. The one argument a start may have, a folder or a REINF.PRN, is
// where the window starts; any other start is refused, saying why, and Qt
// never sees its own options. Each case runs the application in a process
// of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.h"

using namespace testing_support;

// Checks how the application starts and ends by running a separate probe program and comparing
// what it leaves behind: exit status, text on both channels and files in its folder. Qt Test runs
// the private slots as tests and calls a slot's _data partner first, which supplies the rows that
// QFETCH reads by column name. Each test run makes a fresh temporary folder, fills it if the case
// needs files, and passes it to RunProbe, which returns an Outcome. The first probe argument picks
// what the probe does; in the start tests, the words after it are the arguments under test.
class ExitStatusTest : public QObject {
    Q_OBJECT

private slots:
    void everyEndGivesZero_data();
    void everyEndGivesZero();
    void conversionEndsTheProgram();
    void startsInTheFolderItIsGiven_data();
    void startsInTheFolderItIsGiven();
    void noDisplaySaysSoWithoutCoreDump();
};

namespace {

struct Outcome {
    QProcess::ExitStatus status;
    // Means something only when status is NormalExit, so the tests compare status first.
    int code;
    QString output;
    QString errors;
};

// The probe run in DIRECTORY with ARGUMENTS on the Qt platform PLATFORM,
// with no display to be found in its environment.
Outcome RunProbe(const QString& directory, const QStringList& arguments,
                 const QString& platform = QStringLiteral("offscreen")) {
    QProcess process;
    // Relative arguments such as "." or "notes.txt" are resolved against this folder, and files
    // the probe writes under a relative name land here, where the tests look for them.
    process.setWorkingDirectory(directory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Both variables have to go: a display inherited from the developer's desktop would let the
    // xcb case open a real window.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    // A probe that did ask something would read end of file at once instead of waiting on the
    // terminal of whoever runs the tests.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUILDOR_PROBE), arguments);
    // The limit is in milliseconds, one minute. The call also returns false when the probe could
    // not be started, so that ends in the same "did not end" outcome.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Collects the killed process before the QProcess goes out of scope while still running.
        process.waitForFinished();
        return {QProcess::CrashExit, -1, QStringLiteral("did not end"), QString()};
    }
    return {process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

void ExitStatusTest::everyEndGivesZero_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::newRow("File > Exit") << QStringList{QStringLiteral("exit")} << QString();
    QTest::newRow("close button") << QStringList{QStringLiteral("close")} << QString();
    QTest::newRow("Alt+F4") << QStringList{QStringLiteral("alt-f4")} << QString();
    QTest::newRow("end of session") << QStringList{QStringLiteral("session")} << QString();
    QTest::newRow("File > Exit, started in its folder")
        << QStringList{QStringLiteral("exit"), QStringLiteral(".")} << QString();
    // The one row with text: even when no document can be created, the message is shown and the
    // status stays 0.
    QTest::newRow("no window") << QStringList{QStringLiteral("no-window")}
                               << QStringLiteral("box: Failed to create empty document.\n");
}

void ExitStatusTest::everyEndGivesZero() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QTemporaryDir directory;
    const Outcome outcome = RunProbe(directory.path(), arguments);
    // Compared first because a failed QCOMPARE leaves the test: after a timeout the report then
    // shows "did not end" rather than a bare status.
    QCOMPARE(outcome.output, output);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, 0);
    QVERIFY(Entries(directory.path()).isEmpty());
}

void ExitStatusTest::conversionEndsTheProgram() {
    QTemporaryDir directory;
    // Must come before the run, as the probe converts the table it finds in its working folder.
    WriteTable(directory.path(), {QString::fromLatin1(kSampleTableLine)});
    const Outcome outcome = RunProbe(directory.path(), {QStringLiteral("convert")});
    QCOMPARE(outcome.output, QStringLiteral("box: Data Conversion for Vornik use complete\n"));
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(ReadAll(QDir(directory.path()).filePath(QStringLiteral("reinf.inp"))),
             RebarFile(QStringLiteral("Probe run"),
                       {QStringLiteral("U 1        Main Box  "), QString::fromLatin1(kSampleDataLine)}));
}

void ExitStatusTest::startsInTheFolderItIsGiven_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");  // %1 stands for the folder the probe starts in
    // 0 for a start, 1 for a single argument that names no usable place, 2 for a wrong count or an
    // empty argument.
    QTest::addColumn<int>("code");
    const QString usage = QStringLiteral(
        "box: Usage: quildor FOLDER\n\nStarts Quildor with FOLDER as its current folder, where it reads "
        "REINF.PRN. FOLDER may also be a REINF.PRN file: Quildor then starts in its folder.\n");
    // arg() fills the lowest-numbered marker present, here %2, so refused.arg("notes.txt") gives
    // "cannot be started in notes.txt". %1 stays reserved for the folder, which the test fills in
    // later.
    const QString refused = QStringLiteral(
        "box: Quildor cannot be started in %2: it is neither a folder nor a "
        "REINF.PRN file.\n");
    QTest::newRow("a folder") << QStringList{QStringLiteral("Box culvert 12")}
                              << QStringLiteral("source: %1/Box culvert 12/reinf.prn\n") << 0;
    // The slash at the end must not show up doubled in the reported path.
    QTest::newRow("a folder by its whole path") << QStringList{QStringLiteral("%1/Box culvert 12/")}
                                                << QStringLiteral("source: %1/Box culvert 12/reinf.prn\n") << 0;
    QTest::newRow("a REINF.PRN in any case") << QStringList{QStringLiteral("Box culvert 12/Reinf.Prn")}
                                             << QStringLiteral("source: %1/Box culvert 12/reinf.prn\n") << 0;
    QTest::newRow("a REINF.PRN, no folder named")
        << QStringList{QStringLiteral("reinf.prn")} << QStringLiteral("source: %1/reinf.prn\n") << 0;
    QTest::newRow("another file") << QStringList{QStringLiteral("notes.txt")}
                                  << refused.arg(QStringLiteral("notes.txt")) << 1;
    // Being a folder counts before the name does: the table is looked for inside REINF.PRN, not
    // beside it.
    QTest::newRow("a folder named like the table")
        << QStringList{QStringLiteral("reinf.prn.d/REINF.PRN")}
        << QStringLiteral("source: %1/reinf.prn.d/REINF.PRN/reinf.prn\n") << 0;
    QTest::newRow("nothing there") << QStringList{QStringLiteral("Box culvert 13")}
                                   << refused.arg(QStringLiteral("Box culvert 13")) << 1;
    QTest::newRow("a REINF.PRN that is not there") << QStringList{QStringLiteral("Box culvert 13/REINF.PRN")}
                                                   << refused.arg(QStringLiteral("Box culvert 13/REINF.PRN")) << 1;
    QTest::newRow("an empty argument") << QStringList{QString()} << usage << 2;
    QTest::newRow("two folders") << QStringList{QStringLiteral("."), QStringLiteral("Box culvert 12")} << usage << 2;
    // Were Qt given "-platform xcb", it would look for a display that is not
    // there and give up.
    QTest::newRow("Qt's own options") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << usage << 2;
    // A single word is taken as a path even with leading dashes, so this is refused with 1 and
    // does not bring up the usage text.
    QTest::newRow("an option alone") << QStringList{QStringLiteral("--help")} << refused.arg(QStringLiteral("--help"))
                                     << 1;
}

void ExitStatusTest::startsInTheFolderItIsGiven() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, code);
    QTemporaryDir directory;
    // The temporary folder may be reached through a symbolic link, while the probe may report the
    // resolved path. Resolving it here keeps the expected text equal to the reported one.
    const QString top = QDir(directory.path()).canonicalPath();
    QVERIFY(QDir(top).mkpath(QStringLiteral("Box culvert 12")));
    QVERIFY(QDir(top).mkpath(QStringLiteral("reinf.prn.d/REINF.PRN")));
    WriteTable(top + QStringLiteral("/Box culvert 12"), {QString::fromLatin1(kSampleTableLine)});
    // Gives the file a mixed-case name that matches the argument "Box culvert 12/Reinf.Prn". The
    // expected source line still ends in lower-case reinf.prn.
    QVERIFY(QFile::rename(top + QStringLiteral("/Box culvert 12/reinf.prn"),
                          top + QStringLiteral("/Box culvert 12/Reinf.Prn")));
    WriteTable(top, {QString::fromLatin1(kSampleTableLine)});
    QFile notes(top + QStringLiteral("/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    // Only the whole-path row holds %1; with top as /tmp/x it becomes "/tmp/x/Box culvert 12/".
    for (QString& argument : arguments) argument.replace(QStringLiteral("%1"), top);
    // Taken after the last setup step, so that any difference at the end comes from the probe, in
    // refused starts as well.
    const QStringList before = Entries(top);
    const Outcome outcome = RunProbe(top, QStringList{QStringLiteral("source")} + arguments);
    QCOMPARE(outcome.output, QString(output).replace(QStringLiteral("%1"), top));
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, code);
    QCOMPARE(Entries(top), before);
}

// Started where no display can be reached (a terminal without a desktop,
// a CI machine): Qt would end the program with abort and a core dump, after
// two lines of its plugin loader. The program's own sentence is all it says.
void ExitStatusTest::noDisplaySaysSoWithoutCoreDump() {
    QTemporaryDir directory;
    // The same "exit" run gives 0 on the offscreen platform; here xcb finds neither display
    // variable, so the expected code is 1.
    const Outcome outcome = RunProbe(directory.path(), {QStringLiteral("exit")}, QStringLiteral("xcb"));
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, 1);
    QCOMPARE(outcome.errors,
             QStringLiteral("quildor: the window cannot be opened: no display could be reached. It needs a desktop\n"
                            "(X11 or Wayland: DISPLAY or WAYLAND_DISPLAY). Without one, quildor-convert converts\n"
                            "the table on the command line.\n"));
    QVERIFY(Entries(directory.path()).isEmpty());
}

// Supplies main() with an application object for the test process only; the probe has its own. The
// moc output is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_MAIN(ExitStatusTest)
#include "tst_exit_status.moc"
