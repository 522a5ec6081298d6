#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>

class QAction;

namespace quildor::shell {
class ShortcutTranslator;
}

// The fixed-size main window: title, menu, shortcut keys, the icon, and the
// conversion form as its only content.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The parameters with which the window is made: outer place and size in
    // pixels (border, title bar and menu bar included), title and style.
    struct CreateParams {
        int x = 0, y = 0, cx = 0, cy = 0;
        QString title;
        Qt::WindowFlags flags;
    };

    // Where the height of the screen's default font comes from; tests set
    // their own. An empty source restores the platform's font.
    using FontHeightSource = std::function<int()>;
    static FontHeightSource SetScreenFontHeightSource(FontHeightSource source);
    // Ascent plus descent of the screen's default font, in pixels.
    static int ScreenFontHeight();

    CMainFrame();
    ~CMainFrame() override;

    // Makes the window: the framework's parameters, changed by
    // PreCreateWindow, then the menu, the icon and the shortcut table.
    bool LoadFrame(const QString& baseTitle);
    virtual bool PreCreateWindow(CreateParams& params);

    // The form that fills the client area.
    void SetView(QWidget* view);
    QWidget* View() const { return centralWidget(); }

    // The menu item that issues `command`, if any.
    QAction* MenuAction(int command) const;

    // Where the window's commands go (menu items and shortcut keys).
    void SetCommandHandler(std::function<void(int)> handler) { m_commandHandler = std::move(handler); }
    // What a close request does; when none is set the window just closes.
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    void OnCommand(int command);
    // Shows the window and brings it to the front.
    void ActivateFrame();

    const CreateParams& Params() const { return m_params; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMenu();
    // Keeps the outer size as asked, whatever frame the desktop puts round
    // it, and makes it larger where the form with the menu bar would not fit.
    void FitOuterGeometry();
    // The client area the menu bar and the whole form need.
    QSize ClientSizeNeeded() const;

    CreateParams m_params;
    QMargins m_fittedMargins;
    std::function<void(int)> m_commandHandler;
    std::function<void()> m_closeHandler;
    quildor::shell::ShortcutTranslator* m_shortcuts = nullptr;
};
