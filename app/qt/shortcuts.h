#pragma once

#include <QObject>
#include <Qt>
#include <functional>
#include <optional>

class QWidget;
class QKeyEvent;

namespace quildor::shell {

// The command that the shortcut table IDR_MAIN binds to a key, if any.
std::optional<int> LookUpShortcut(int qtKey, Qt::KeyboardModifiers modifiers);

// Looks up every key pressed in one window before any control of it sees
// the key: a key of the shortcut table becomes its command and goes no
// further, F1 becomes the help command. While a modal box or a menu is open
// the table is not used. Alt+F4 closes whichever window of the program has
// the key, for desktops where no window manager does it.
class ShortcutTranslator : public QObject {
    Q_OBJECT
public:
    ShortcutTranslator(QWidget* window, std::function<void(int)> dispatch);
    ~ShortcutTranslator() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int> CommandFor(const QKeyEvent& key) const;

    QWidget* m_window;
    std::function<void(int)> m_dispatch;
};

}  // namespace quildor::shell
