/*
 * Supports the Qt tests by replacing what would need a person or a particular machine: message
 * boxes, file choosers, the screen's font height and the current directory. The scoped objects
 * install a replacement when built, keep the previous one and put it back when destroyed, so
 * nested ones must end in reverse order. The remaining functions write and read files, start the
 * application and send it keys.
 */
#include "app_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "conversion_view.h"

namespace testing_support {

MessageRecorder::MessageRecorder() {
    // The presenter holds a pointer to this recorder, so it must be taken out again before the
    // recorder goes.
    m_previous = quildor::shell::SetMessagePresenter([this](const quildor::shell::MessageBoxRequest& request) {
        boxes.push_back(request);
        // The box is already in the list here, so the callback can find it as the last entry.
        if (whileOpen) whileOpen(request);
        return (request.buttons & QMessageBox::Yes) ? answer : QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder() { quildor::shell::SetMessagePresenter(std::move(m_previous)); }

QStringList MessageRecorder::Texts() const {
    QStringList texts;
    for (const auto& box : boxes) texts << box.text;
    return texts;
}

ChooserScript::ChooserScript() {
    m_previous = quildor::shell::SetFileChooserPresenter(
        [this](QWidget* owner, const quildor::form::ChooserSettings& settings) -> std::optional<QString> {
            asked.push_back(settings);
            owners.push_back(owner);
            directoriesWhileOpen << QDir::currentPath();
            // A chooser beyond the end of the script counts as cancelled, so an unexpected one
            // cannot block the test.
            if (m_answers.empty()) return std::nullopt;
            const QString answer = m_answers.front();
            m_answers.pop_front();
            if (answer.isEmpty()) return std::nullopt;
            return answer;
        });
}

ChooserScript::~ChooserScript() { quildor::shell::SetFileChooserPresenter(std::move(m_previous)); }

ScopedCurrentDir::ScopedCurrentDir(const QString& directory) : m_previous(QDir::currentPath()) {
    QDir::setCurrent(directory);
}

ScopedCurrentDir::~ScopedCurrentDir() { QDir::setCurrent(m_previous); }

// The temporary folder has to be built first, because its path is what becomes current.
WorkFolder::WorkFolder() : m_current(m_dir.path()) {}

ScopedFontHeight::ScopedFontHeight(int height)
    : m_previous(CMainFrame::SetScreenFontHeightSource([height] { return height; })) {}

ScopedFontHeight::~ScopedFontHeight() { CMainFrame::SetScreenFontHeightSource(std::move(m_previous)); }

void WriteTable(const QString& directory, const QStringList& lines) {
    QFile file(QDir(directory).filePath(QStringLiteral("reinf.prn")));
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the table");
    // The file is opened without text mode, so these two bytes reach the disk unchanged on every
    // platform.
    for (const QString& line : lines) file.write(line.toUtf8() + "\r\n");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QByteArray RebarFile(const QString& description, const QStringList& lines) {
    QByteArray bytes = "*        " + description.toUtf8() + "\r\n";
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QStringList Entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

std::unique_ptr<CQuildorApp> StartApp() {
    auto app = std::make_unique<CQuildorApp>();
    app->InitInstance();
    // Start-up may leave no main window; the application is then returned without one and the
    // caller has to check.
    if (CMainFrame* frame = app->MainWindow()) {
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame)) qWarning("main window not active");
    }
    return app;
}

QLineEdit* Box(CQuildorView* view, int id) { return view ? view->EditBox(id) : nullptr; }

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        // The character travels as the event's text with no key code, so characters without a key
        // of their own can be typed. One outside the basic plane goes as two events, one for each
        // surrogate.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

// Such deletions normally wait for the event loop. A null receiver carries them out for all
// objects at once.
void FlushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace testing_support
