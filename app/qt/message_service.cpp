#include "message_service.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "replaceable.h"
#include "string_table.h"
#include "window_place.h"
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
    const int text =
        std::max(QFontMetrics(titleFont).horizontalAdvance(caption), box.fontMetrics().horizontalAdvance(caption));
    const QStyle* style = box.style();
    const int button = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &box);
    return text + icon + 2 * button;
}

// The width that the box's text needs for each of its lines to fit whole:
// the box as it is, with its text as wide as its longest line.
int WholeLinesWidth(const QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return 0;
    int longest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
    const QMargins margins = label->contentsMargins();
    // A pixel beyond the advance, which the label's own layout rounds to.
    const int needed = longest + margins.left() + margins.right() + 2 * label->margin() + 1;
    return box.width() - label->width() + needed;
}

// A box at least as wide as its caption, and as wide as its longest line
// within the screen. Qt sizes a box to its text alone whenever it lays the
// box out, wrapping lines longer than about half the screen, and a window
// manager then cuts a longer caption short.
class CaptionedBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // Sizes the box to its text; it is centred on its owner's frame.
        QMessageBox::showEvent(event);
        Fit();
        if (!event->spontaneous() && !m_placed) {
            m_placed = true;
            HoldPlace(this, CentredOver(parentWidget()));
        }
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        // Widened after it was placed: centred again.
        if (event->type() == QEvent::LayoutRequest && isVisible() && !m_fitting && Fit() && m_placed)
            HoldPlace(this, CentredOver(parentWidget()));
        return handled;
    }

private:
    // Widens the box to its caption and its longest line; true when it had
    // to.
    bool Fit() {
        int needed = std::max(CaptionWidth(*this), WholeLinesWidth(*this));
        if (const QScreen* shown = screen()) {
            const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            needed = std::min(needed, shown->availableGeometry().width() - frame.left() - frame.right());
        }
        if (width() >= needed) return false;
        m_fitting = true;
        layout()->activate();
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(needed) : this->height();
        setFixedSize(needed, std::max(height, layout()->totalMinimumSize().height()));
        m_fitting = false;
        return true;
    }

    bool m_fitting = false;
    bool m_placed = false;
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

form::Replaceable<MessagePresenter>& Presenter() {
    static form::Replaceable<MessagePresenter> presenter(ShowStandardBox);
    return presenter;
}

QPointer<QWidget>& Owner() {
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter) { return Presenter().Replace(std::move(presenter)); }

void SetMessageOwner(QWidget* owner) { Owner() = owner; }

QWidget* MessageOwner() { return Owner().data(); }

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    return form::IconShown(icon) == form::ShownIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning;
}

void ShowMessage(const QString& text, MessageIcon icon) {
    const MessageBoxRequest request{MessageOwner(), QString::fromLatin1(res::kAppTitle), text, BoxIcon(icon)};
    // A copy: the presenter may be replaced while its box is open.
    const MessagePresenter presenter = Presenter().Current();
    presenter(request);
}

void ShowMessage(const std::string& utf8Text, MessageIcon icon) { ShowMessage(QString::fromStdString(utf8Text), icon); }

void ShowFailure(const std::string& utf8Text) { ShowMessage(utf8Text, MessageIcon::Stop); }

bool AskYesNo(const QString& question) {
    MessageBoxRequest request{MessageOwner(), QString::fromLatin1(res::kAppTitle), question, QMessageBox::Warning};
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::No;
    request.escapeButton = QMessageBox::No;
    const MessagePresenter presenter = Presenter().Current();
    return presenter(request) == QMessageBox::Yes;
}

}  // namespace quildor::shell
