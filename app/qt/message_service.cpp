#include "message_service.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "string_table.h"
#include "window_rules.h"

namespace quildor::shell {
namespace {

// The width that the title bar needs for the whole caption: its text in the
// desktop's title font, bold as window managers mostly draw it, the window
// icon before it and the close button after it, with room round them.
int CaptionWidth(const QWidget& box) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QString caption = box.windowTitle();
    const int text = std::max(QFontMetrics(titleFont).horizontalAdvance(caption),
                              box.fontMetrics().horizontalAdvance(caption));
    const QStyle* style = box.style();
    const int button = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &box);
    return text + icon + 2 * button;
}

// A box at least as wide as its caption. Qt sizes a box to its text alone
// whenever it lays the box out, and a window manager then cuts a longer
// caption short.
class CaptionedBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // Sizes the box to its text and centres it on its owner.
        QMessageBox::showEvent(event);
        if (FitCaption() && !event->spontaneous()) {
            adjustPosition(parentWidget());
            setAttribute(Qt::WA_Moved, false);  // placed as the box places itself
        }
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible()) FitCaption();
        return handled;
    }

private:
    // Widens the box to its caption; true when it had to.
    bool FitCaption() {
        const int needed = CaptionWidth(*this);
        if (width() >= needed) return false;
        setFixedWidth(needed);
        return true;
    }
};

QMessageBox::StandardButton ShowStandardBox(const MessageBoxRequest& request) {
    CaptionedBox box(request.icon, request.caption, request.text, request.buttons, request.owner);
    if (request.defaultButton != QMessageBox::NoButton) box.setDefaultButton(request.defaultButton);
    if (request.escapeButton != QMessageBox::NoButton) box.setEscapeButton(request.escapeButton);
    // File names are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

MessagePresenter& Presenter() {
    static MessagePresenter presenter = ShowStandardBox;
    return presenter;
}

QPointer<QWidget>& Owner() {
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
    MessagePresenter previous = std::move(Presenter());
    Presenter() = presenter ? std::move(presenter) : MessagePresenter(ShowStandardBox);
    return previous;
}

void SetMessageOwner(QWidget* owner) { Owner() = owner; }

QWidget* MessageOwner() { return Owner().data(); }

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    return form::IconShown(icon) == form::ShownIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning;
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

bool AskYesNo(const QString& question) {
    MessageBoxRequest request{MessageOwner(), QString::fromLatin1(res::kAppTitle), question, QMessageBox::Warning};
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::No;
    request.escapeButton = QMessageBox::No;
    const MessagePresenter presenter = Presenter();
    return presenter(request) == QMessageBox::Yes;
}

}  // namespace quildor::shell
