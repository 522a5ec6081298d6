#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "form_rules.h"

class QWidget;

namespace quildor::shell {

// What the program asks of an open-file chooser. Qt's chooser has no
// read-only check box.
using FileChooserSettings = form::ChooserSettings;

// Runs a modal chooser owned by `owner`; the chosen file's absolute path,
// or nothing on cancel, close or failure. Tests script the chooser here.
using FileChooserPresenter =
    std::function<std::optional<QString>(QWidget* owner, const FileChooserSettings& settings)>;

// Replaces the presenter; an empty one restores the standard QFileDialog.
// Returns the presenter that stood before.
FileChooserPresenter SetFileChooserPresenter(FileChooserPresenter presenter);

// Where a chooser opens over its owner, frames included: centred on the
// owner's frame `owner`. Where the screen's free area `screen` has no room
// for it there, it is made smaller round the same centre, down to `minimum`,
// and only a chooser at its smallest is moved, just onto the screen.
QRect CentredPlacement(const QRect& owner, const QSize& size, const QSize& minimum, const QRect& screen);

// Runs the chooser. Like the platform's open chooser it leaves the folder of
// an accepted file as the process's current directory.
std::optional<QString> ChooseFile(QWidget* owner, const FileChooserSettings& settings);

}  // namespace quildor::shell
