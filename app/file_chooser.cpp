/*
 * Asks the user for a file through a replaceable presenter, which is the Qt dialog until another
 * is set. ChooseFile calls the presenter in use and then makes the chosen file's folder current.
 * Since the Qt dialog starts in the current directory, the next one opens where the last file was
 * chosen.
 */
#include "file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace quildor::shell {
namespace {

std::optional<QString> RunFileDialog(QWidget* owner, const FileChooserSettings& settings) {
    QFileDialog dialog(owner, settings.title, QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(settings.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The list shows the names as given; the pattern in brackets after each
    // is what Qt filters by, and "*.*" there would pass over names without a
    // dot.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const NameFilter& filter : settings.filters) {
        const QString pattern = filter.pattern == QLatin1String("*.*") ? QStringLiteral("*") : filter.pattern;
        filters << filter.label + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    dialog.setNameFilters(filters);
    if (!settings.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.initialName.isEmpty()) dialog.selectFile(settings.initialName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFileInfo(chosen.first()).absoluteFilePath();
}

FileChooserPresenter& Presenter() {
    // Made at the first call, so it does not depend on the order in which statics are initialised.
    static FileChooserPresenter presenter = RunFileDialog;
    return presenter;
}

}  // namespace

FileChooserPresenter SetFileChooserPresenter(FileChooserPresenter presenter) {
    FileChooserPresenter previous = std::move(Presenter());
    // The move above leaves the stored function unspecified, so both cases must assign it; an
    // empty presenter brings RunFileDialog back.
    Presenter() = presenter ? std::move(presenter) : FileChooserPresenter(RunFileDialog);
    return previous;
}

std::optional<QString> ChooseFile(QWidget* owner, const FileChooserSettings& settings) {
    // A copy, so that a presenter replaced during its own call is not destroyed while it runs.
    const FileChooserPresenter presenter = Presenter();
    std::optional<QString> chosen = presenter(owner, settings);
    if (chosen) QDir::setCurrent(QFileInfo(*chosen).absolutePath());
    return chosen;
}

}  // namespace quildor::shell
