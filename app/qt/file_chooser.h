#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "form_rules.h"
#include "window_place.h"

class QWidget;

namespace quildor::shell {

// What the program asks of an open-file chooser. Qt's chooser has no
// read-only check box.
using FileChooserSettings = form::ChooserSettings;

// Runs a modal chooser owned by `owner`; the chosen file's absolute path,
// or nothing on cancel, close or failure. Tests script the chooser here.
using FileChooserPresenter = std::function<std::optional<QString>(QWidget* owner, const FileChooserSettings& settings)>;

// Replaces the presenter; an empty one restores the standard QFileDialog.
// Returns the presenter that stood before.
FileChooserPresenter SetFileChooserPresenter(FileChooserPresenter presenter);

// Runs the chooser. Like the platform's open chooser it leaves the folder of
// an accepted file as the process's current directory.
std::optional<QString> ChooseFile(QWidget* owner, const FileChooserSettings& settings);

}  // namespace quildor::shell
