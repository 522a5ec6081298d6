#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

#include "quildor/conversion_shell.h"

class QWidget;

namespace quildor::shell {

// One message box as the program asks for it.
struct MessageBoxRequest {
    QWidget* owner;  // the main window, or none before it exists
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button that Enter presses, and the one that Escape and the close
    // box stand for; none: the box's own.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};

// Puts a box on the screen and returns, once it is closed, the button that
// closed it. The standard one is a modal QMessageBox; tests put a recorder
// here.
using MessagePresenter = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;

// Replaces the presenter; an empty one restores the standard box. Returns
// the presenter that stood before.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The window that owns every box: the application's main window.
void SetMessageOwner(QWidget* owner);
QWidget* MessageOwner();

// The icon that a box asked for shows: none and warning both give the
// exclamation mark, a file failure the stop sign.
QMessageBox::Icon BoxIcon(MessageIcon icon);

// Shows a modal box with one OK button, captioned with the application title.
void ShowMessage(const QString& text, MessageIcon icon);
void ShowMessage(const std::string& utf8Text, MessageIcon icon);
// The text of a failure that left a command, with the stop icon: what
// form::RunCommand shows.
void ShowFailure(const std::string& utf8Text);

// Asks a question in a modal box with the warning icon, Yes and No, owned
// by the main window and captioned with the application title: No is the
// default, and Escape and the close box answer No. True for Yes.
bool AskYesNo(const QString& question);

}  // namespace quildor::shell
