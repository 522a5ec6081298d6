#include "shortcuts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

#include "resource.h"
#include "shortcut_table.h"

namespace quildor::shell {
namespace {

// The virtual-key code of a Qt key, 0 for keys outside the table's reach.
unsigned VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<unsigned>(qtKey - Qt::Key_A) + 'A';
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return res::kVkF1 + static_cast<unsigned>(qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return res::kVkBack;
        case Qt::Key_Insert: return res::kVkInsert;
        case Qt::Key_Delete: return res::kVkDelete;
        default: return 0;
    }
}

// The modifier bits of the table, or nothing when a key the table never
// names (the Windows key) is held.
std::optional<unsigned> ModifiersOf(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::MetaModifier) return std::nullopt;
    unsigned bits = res::kNoModifier;
    if (modifiers & Qt::ShiftModifier) bits |= res::kShift;
    if (modifiers & Qt::ControlModifier) bits |= res::kControl;
    if (modifiers & Qt::AltModifier) bits |= res::kAlt;
    return bits;
}

bool IsAltF4(const QKeyEvent& key) { return key.key() == Qt::Key_F4 && ModifiersOf(key.modifiers()) == res::kAlt; }

// Shift+F10, which opens the context menu of the control with the focus as
// the Menu key does.
bool IsShiftF10(const QKeyEvent& key) {
    return key.key() == Qt::Key_F10 && ModifiersOf(key.modifiers()) == res::kShift;
}

// The control's context menu, opened from the keyboard as Qt opens it for
// the Menu key: at the text cursor, else in the middle of the control.
void OpenContextMenu(QWidget* widget) {
    QPoint place = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    if (!widget->rect().contains(place)) place = widget->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, place, widget->mapToGlobal(place), Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &menu);
}

}  // namespace

std::optional<int> LookUpShortcut(int qtKey, Qt::KeyboardModifiers modifiers) {
    const unsigned virtualKey = VirtualKeyOf(qtKey);
    const std::optional<unsigned> bits = ModifiersOf(modifiers);
    if (virtualKey == 0 || !bits) return std::nullopt;
    for (const res::ShortcutEntry& entry : res::kMainShortcuts)
        if (entry.virtualKey == virtualKey && entry.modifiers == *bits) return entry.command;
    return std::nullopt;
}

ShortcutTranslator::ShortcutTranslator(QWidget* window, std::function<void(int)> dispatch)
    : QObject(window), m_window(window), m_dispatch(std::move(dispatch)) {
    qApp->installEventFilter(this);
}

ShortcutTranslator::~ShortcutTranslator() {
    if (qApp) qApp->removeEventFilter(this);
}

std::optional<int> ShortcutTranslator::CommandFor(const QKeyEvent& key) const {
    if (std::optional<int> command = LookUpShortcut(key.key(), key.modifiers())) return command;
    if (key.key() == Qt::Key_F1 && ModifiersOf(key.modifiers()) == res::kNoModifier) return ID_HELP;
    return std::nullopt;
}

bool ShortcutTranslator::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    auto* key = static_cast<QKeyEvent*>(event);

    if (IsAltF4(*key)) {
        if (type == QEvent::KeyPress) {
            widget->window()->close();
        }
        event->accept();
        return true;
    }

    if (widget->window() != m_window) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    if (IsShiftF10(*key) && widget->contextMenuPolicy() != Qt::NoContextMenu) {
        if (type == QEvent::KeyPress) OpenContextMenu(widget);
        event->accept();
        return true;
    }
    const std::optional<int> command = CommandFor(*key);
    if (!command) return false;
    // Accepting the override keeps Qt's own shortcuts and the edit box's
    // standard keys out of it; the key press that follows is the command.
    event->accept();
    if (type == QEvent::KeyPress) m_dispatch(*command);
    return true;
}

}  // namespace quildor::shell
