/*
 * Shows the program's message boxes through one replaceable function: ShowMessage packs owner,
 * caption, text and icon into a request and hands it to the current presenter, which is a modal
 * QMessageBox until another is set. Presenter and owner are kept for the whole process, so a
 * caller needs no window at hand.
 */
#include "message_service.h"

#include <QPointer>
#include <QWidget>

#include "string_table.h"

namespace quildor::shell {
namespace {

void ShowStandardBox(const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.caption, request.text, QMessageBox::Ok, request.owner);
    // File names are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

MessagePresenter& Presenter() {
    static MessagePresenter presenter = ShowStandardBox;
    return presenter;
}

// The QPointer turns null when the owner window is destroyed, so a later box has no owner instead
// of a dangling one.
QPointer<QWidget>& Owner() {
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
    // Moving out leaves the stored function unspecified, so the next line must fill it; an empty
    // argument brings back the standard box.
    MessagePresenter previous = std::move(Presenter());
    Presenter() = presenter ? std::move(presenter) : MessagePresenter(ShowStandardBox);
    return previous;
}

void SetMessageOwner(QWidget* owner) { Owner() = owner; }

QWidget* MessageOwner() { return Owner().data(); }

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::None:
    case MessageIcon::Warning:
        break;
    }
    return QMessageBox::Warning;
}

void ShowMessage(const QString& text, MessageIcon icon) {
    const MessageBoxRequest request{MessageOwner(), QString::fromLatin1(res::kAppTitle), text, BoxIcon(icon)};
    // A copy: the presenter may be replaced while its box is open.
    const MessagePresenter presenter = Presenter();
    presenter(request);
}

void ShowMessage(const std::string& utf8Text, MessageIcon icon) {
    ShowMessage(QString::fromStdString(utf8Text), icon);
}

}  // namespace quildor::shell
