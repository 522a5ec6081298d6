#include "file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <algorithm>

#include "replaceable.h"
#include "window_rules.h"

namespace quildor::shell {
namespace {

// Opens the chooser over the owner's window, centred on it, rather than
// where the dialog would place itself: a chooser larger than the window,
// kept on the screen, lands at the screen's corner.
void PlaceOver(QDialog& dialog, const QWidget* owner) {
    const QWidget* window = owner ? owner->window() : nullptr;
    if (!window || !window->screen()) return;
    // The frame that the desktop puts round the chooser is taken to be the
    // one round its owner; neither is known otherwise before it is shown.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QRect screen = window->screen()->availableGeometry();
    const QSize minimum = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    const QRect place = CentredPlacement(window->frameGeometry(), dialog.size() + frame, minimum + frame, screen);
    dialog.resize(place.size() - frame);
    // Centred on the owner, by the chooser's own frame once it is known.
    HoldPlace(&dialog, CentredOver(window));
}

// The program keeps no settings, but Qt's chooser keeps its history, its
// last folder and its view in the user's settings ("QtProject.conf" in the
// configuration folder), reads them when it opens and writes them when it
// goes. The user's settings of Qt's own are therefore put where no file is
// and none can be made: a path below a device, which is no folder to anyone,
// root included. Nothing is read there and writing fails, silently.
void KeepNoSettings() {
    static const bool redirected = [] {
        const QString nowhere = QStringLiteral("/dev/null/quildor-keeps-no-settings");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)redirected;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileChooserSettings& settings) {
    KeepNoSettings();
    QFileDialog dialog(owner, QString::fromStdString(settings.title), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(settings.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The list shows the names as given; the pattern in brackets after each
    // is what Qt filters by, and "*.*" there would pass over names without a
    // dot.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const form::ChooserFilter& filter : settings.filters) {
        const QString pattern = filter.pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(filter.pattern);
        filters << QString::fromStdString(filter.label) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    dialog.setNameFilters(filters);
    if (!settings.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(settings.defaultExtension));
    if (!settings.initialName.empty()) dialog.selectFile(QString::fromStdString(settings.initialName));
    PlaceOver(dialog, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFileInfo(chosen.first()).absoluteFilePath();
}

form::Replaceable<FileChooserPresenter>& Presenter() {
    static form::Replaceable<FileChooserPresenter> presenter(RunFileDialog);
    return presenter;
}

}  // namespace

FileChooserPresenter SetFileChooserPresenter(FileChooserPresenter presenter) {
    return Presenter().Replace(std::move(presenter));
}

std::optional<QString> ChooseFile(QWidget* owner, const FileChooserSettings& settings) {
    const FileChooserPresenter presenter = Presenter().Current();
    std::optional<QString> chosen = presenter(owner, settings);
    if (chosen) QDir::setCurrent(QFileInfo(*chosen).absolutePath());
    return chosen;
}

}  // namespace quildor::shell
