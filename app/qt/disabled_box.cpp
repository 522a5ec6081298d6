/*
 * Makes a line edit that starts disabled, read-only and without focus, and gives Qt's
 * accessibility layer a description to match. The constructor registers a factory with Qt, which
 * calls it when something asks for an object's accessible interface. The factory answers for this
 * class and returns null otherwise, leaving the object to Qt's other factories. The accessible
 * object keeps no copy of the text but reads it from the widget at each call.
 */
#include "disabled_box.h"

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

namespace quildor::shell {
namespace {

// What a screen reader reads of a DisabledBox: its name (from its label),
// its text, and a state without editable, focusable or enabled.
class DisabledBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DisabledBoxAccessible(DisabledBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The text interface is a second base at its own offset, so the cast must happen before the
    // pointer becomes void.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.focusable = false;
        return state;
    }

    // The name comes from the base class, which finds the label through the buddy set by
    // DialogControls.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Box()->text();
        return QAccessibleWidget::text(kind);
    }

    // The text interface: the whole text, nothing selected, the cursor at
    // its start, as the box shows it.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end is exclusive: for "Sample", start 1 and end 4 become mid(1, 3), which is "amp".
    QString text(int start, int end) const override { return Box()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Box()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    const QLineEdit* Box() const { return static_cast<const QLineEdit*>(widget()); }
};

QAccessibleInterface* DisabledBoxFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(DisabledBox::staticMetaObject.className()))
        if (auto* box = qobject_cast<DisabledBox*>(object)) return new DisabledBoxAccessible(box);
    return nullptr;
}

}  // namespace

DisabledBox::DisabledBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    // The comma expression turns the void call into a value for the static, so the factory is
    // installed with the first box and not again.
    static const bool installed = (QAccessible::installFactory(DisabledBoxFactory), true);
    (void)installed;
    setEnabled(false);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace quildor::shell
