// Every way the program ends gives exit status 0, asks nothing and writes
// nothing; command-line arguments, Qt's own options among them, change
// nothing. Each case runs the application in a process of its own.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.h"

using namespace testing_support;

// Each case starts the probe in a new temporary folder through RunProbe, then checks the text it
// printed, how it ended, its exit code and what it left in the folder. The data table holds the
// ways of ending that must leave the folder empty; the conversion has a test of its own because it
// writes a file.
class ExitStatusTest : public QObject {
    Q_OBJECT

private slots:
    void everyEndGivesZero_data();
    void everyEndGivesZero();
    void conversionEndsTheProgram();
};

namespace {

// The code counts only when the status is NormalExit. A probe that does not finish is reported as
// CrashExit with -1, so it fails the same comparisons as a crash.
struct Outcome {
    QProcess::ExitStatus status;
    int code;
    QString output;
};

// With both display variables removed and the offscreen platform set, the probe cannot reach a
// real desktop even when the tests run on one.
Outcome RunProbe(const QString& directory, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(directory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    // A read from the null device ends at once, so a probe that asked for input would not hang on
    // the terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUILDOR_PROBE), arguments);
    // False comes back after 60 seconds, and also when the probe could not be started. The second
    // wait lets the killed process end before QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {QProcess::CrashExit, -1, QStringLiteral("did not end")};
    }
    return {process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

}  // namespace

void ExitStatusTest::everyEndGivesZero_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    // Were Qt given "-platform xcb", it would look for a display that is not
    // there and give up.
    const QStringList qtOptions{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-reverse"),
                                QStringLiteral("reinf.inp"), QStringLiteral("--help")};
    QTest::newRow("File > Exit") << QStringList{QStringLiteral("exit")} << QString();
    QTest::newRow("close button") << QStringList{QStringLiteral("close")} << QString();
    QTest::newRow("Alt+F4") << QStringList{QStringLiteral("alt-f4")} << QString();
    QTest::newRow("end of session") << QStringList{QStringLiteral("session")} << QString();
    // The word that picks the way of ending stays first; the Qt options follow it.
    QTest::newRow("File > Exit, with arguments") << QStringList{QStringLiteral("exit")} + qtOptions << QString();
    QTest::newRow("close button, with arguments") << QStringList{QStringLiteral("close")} + qtOptions << QString();
    QTest::newRow("no window") << QStringList{QStringLiteral("no-window")}
                               << QStringLiteral("box: Failed to create empty document.\n");
}

void ExitStatusTest::everyEndGivesZero() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QTemporaryDir directory;
    const Outcome outcome = RunProbe(directory.path(), arguments);
    // The output is compared first, so a failure report shows "did not end" or an unexpected
    // message rather than a bare number.
    QCOMPARE(outcome.output, output);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, 0);
    // The folder started empty, so any entry in it would come from the probe.
    QVERIFY(Entries(directory.path()).isEmpty());
}

void ExitStatusTest::conversionEndsTheProgram() {
    QTemporaryDir directory;
    WriteTable(directory.path(), {QString::fromLatin1(kSampleTableLine)});
    const Outcome outcome = RunProbe(directory.path(), {QStringLiteral("convert")});
    QCOMPARE(outcome.output, QStringLiteral("box: Data Conversion for Vornik use complete\n"));
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(ReadAll(QDir(directory.path()).filePath(QStringLiteral("reinf.inp"))),
             RebarFile(QStringLiteral("Probe run"),
                       {QStringLiteral("U 1        Main Box  "), QString::fromLatin1(kSampleDataLine)}));
}

QTEST_MAIN(ExitStatusTest)
#include "tst_exit_status.moc"
