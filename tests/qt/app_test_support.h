#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_object.h"
#include "file_chooser.h"
#include "main_frame.h"
#include "message_service.h"

class QLineEdit;
class CQuildorView;

namespace testing_support {

// Records every message box instead of showing it; each box is closed at
// once, after `whileOpen` (if any) has run with the box "open".
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<quildor::shell::MessageBoxRequest> boxes;
    std::function<void(const quildor::shell::MessageBoxRequest&)> whileOpen;
    // The button a box with Yes and No is closed with.
    QMessageBox::StandardButton answer = QMessageBox::No;

    QStringList Texts() const;

private:
    quildor::shell::MessagePresenter m_previous;
};

// Answers each file chooser with the next scripted answer: a path, or
// nothing for Cancel. Records what each chooser was asked.
class ChooserScript {
public:
    ChooserScript();
    ~ChooserScript();
    ChooserScript(const ChooserScript&) = delete;
    ChooserScript& operator=(const ChooserScript&) = delete;

    // An empty path stands for Cancel.
    void Answer(std::optional<QString> path) { m_answers.push_back(path.value_or(QString())); }

    std::vector<quildor::shell::FileChooserSettings> asked;
    std::vector<QWidget*> owners;
    // The current directory while each chooser was open.
    QStringList directoriesWhileOpen;

private:
    std::deque<QString> m_answers;
    quildor::shell::FileChooserPresenter m_previous;
};

// Makes `directory` current for the scope.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const QString& directory);
    ~ScopedCurrentDir();

private:
    QString m_previous;
};

// A fresh temporary folder, current while the object lives; removed after.
class WorkFolder {
public:
    WorkFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    ScopedCurrentDir m_current;  // put back before the folder goes
};

// The screen's default font height as the main window sees it.
class ScopedFontHeight {
public:
    explicit ScopedFontHeight(int height);
    ~ScopedFontHeight();

private:
    CMainFrame::FontHeightSource m_previous;
};

// The table line of the sample record and the data line it becomes.
inline constexpr const char* kSampleTableLine = "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9";
inline constexpr const char* kSampleDataLine =
    "  1101         12 510 10500  2250   333    13 -1249  3000     0     0 14   ";

// Writes reinf.prn with CR LF line ends into `directory`.
void WriteTable(const QString& directory, const QStringList& lines);
QByteArray ReadAll(const QString& path);
// The bytes of a rebar input file: description line, then `lines`, CR LF.
QByteArray RebarFile(const QString& description, const QStringList& lines);
// The names in a folder, sorted.
QStringList Entries(const QString& directory);

// The application after start-up, in the current directory, with its main
// window shown and active.
std::unique_ptr<CQuildorApp> StartApp();

QLineEdit* Box(CQuildorView* view, int id);
// Types `text` into `widget` one key per character, any characters.
void TypeText(QWidget* widget, const QString& text);
// Deletes what was handed to deleteLater.
void FlushDeferredDeletes();

}  // namespace testing_support
