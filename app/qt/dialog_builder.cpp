#include "dialog_builder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcutEvent>

#include "app_icon.h"
#include "disabled_box.h"

namespace quildor::shell {

void DialogButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that bit is masked out before the test.
    // Shift+Enter and the like, and Enter on the default button, go to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !isDefault()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool DialogButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut && isEnabled()) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // Two controls sharing a mnemonic make it ambiguous; the base class then handles it
        // without a click from here. Otherwise click() acts before this returns, where Qt's own
        // handling animates the press and clicks after a delay.
        if (!shortcut->isAmbiguous()) {
            setFocus(Qt::ShortcutFocusReason);
            click();
            return true;
        }
    }
    return QPushButton::event(event);
}

namespace {

// A one-line label whose text is wider in the font at hand than in the
// template's own font gets the width it needs rather than losing its end.
void FitOneLineLabel(QLabel* label, QRect place) {
    const QFontMetrics metrics = label->fontMetrics();
    // With a font 13 pixels high, a place of 25 pixels counts as one line, while one of 26 holds
    // two and keeps its width and wrapping.
    const bool oneLine = place.height() < 2 * metrics.height();
    const int needed = metrics.horizontalAdvance(label->text());
    if (oneLine && needed > place.width()) {
        label->setWordWrap(false);
        place.setWidth(needed + 1);
    }
    label->setGeometry(place);
}

QWidget* CreateControl(QWidget* parent, const res::ControlTemplate& control) {
    const QString text = QString::fromLatin1(control.text);
    switch (control.kind) {
        case res::ControlKind::StaticText: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            return label;
        }
        case res::ControlKind::StaticIcon: {
            // The picture drawn for the size at the screen's scale: at 150 %
            // the 48-pixel one, not the 32-pixel one smoothed up.
            auto* label = new QLabel(parent);
            const QSize size(kAppIconSize, kAppIconSize);
            label->setPixmap(AppIcon().pixmap(size, parent->devicePixelRatioF()));
            return label;
        }
        case res::ControlKind::EditBox:
            if (control.style & res::kStyleDisabled) return new DisabledBox(text, parent);
            return new QLineEdit(text, parent);
        case res::ControlKind::PushButton: return new DialogButton(text, parent);
        case res::ControlKind::DefaultPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(true);
            return button;
        }
    }
    return nullptr;
}

}  // namespace

DialogControls::DialogControls(QWidget* parent, const res::DialogTemplate& dialogTemplate, const DialogUnits& units)
    : m_template(dialogTemplate) {
    QWidget* previousTabStop = nullptr;
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        const res::ControlTemplate& control = dialogTemplate.controls[i];
        QWidget* widget = CreateControl(parent, control);
        widget->setObjectName(QStringLiteral("control%1").arg(i + 1));
        const QRect place = units.ToPixels(QRect(control.x, control.y, control.cx, control.cy));
        if (control.kind == res::ControlKind::StaticIcon)
            widget->setGeometry(QRect(place.topLeft(), QSize(kAppIconSize, kAppIconSize)));
        else if (control.kind == res::ControlKind::StaticText)
            FitOneLineLabel(static_cast<QLabel*>(widget), place);
        else
            widget->setGeometry(place);
        const bool disabled = (control.style & res::kStyleDisabled) != 0;
        if (disabled) widget->setEnabled(false);
        // A disabled control never takes the focus, tab stop or not.
        if ((control.style & res::kStyleTabStop) && !disabled) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // As the dialog manager names a box: by the static text just before
        // it in template order, which is also what a screen reader says.
        if (control.kind == res::ControlKind::EditBox && i > 0 &&
            dialogTemplate.controls[i - 1].kind == res::ControlKind::StaticText)
            static_cast<QLabel*>(m_controls.back())->setBuddy(widget);
        m_controls.push_back(widget);
    }
}

QWidget* DialogControls::Control(int id) const {
    for (int i = 0; i < m_template.controlCount; ++i)
        if (m_template.controls[i].id == id) return m_controls[static_cast<std::size_t>(i)];
    return nullptr;
}

}  // namespace quildor::shell
