#pragma once

#include <functional>
#include <string>

#include "windows_headers.h"

class CQuildorView;

// The fixed-size main window: title, menu, shortcut table, the icon, and the
// conversion form as its only child.
class CMainFrame {
public:
    // Where the height of the screen's default font comes from; tests set
    // their own. An empty source restores the screen's own.
    using FontHeightSource = std::function<int()>;
    static FontHeightSource SetScreenFontHeightSource(FontHeightSource source);
    // The text metrics' height (ascent plus descent) of the default font of
    // a device context of the whole screen, in pixels.
    static int ScreenFontHeight();
    // That height at the scale `dpi`: the screen's font is made at the
    // system's scale, and a monitor of another scale shows it in proportion.
    static int ScreenFontHeightAt(UINT dpi);

    CMainFrame();
    virtual ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Makes the window for IDR_MAIN: an overlapped window at the system's
    // default place and size with the window class that carries the icon,
    // changed by PreCreateWindow, with the menu; then loads the shortcut
    // table. The window is not shown yet.
    bool LoadFrame(const std::wstring& baseTitle);
    // Place, size, title and style of the window about to be made.
    virtual bool PreCreateWindow(CREATESTRUCTW& create);

    HWND GetSafeHwnd() const { return m_hWnd; }
    HACCEL Accelerators() const { return m_accelerators; }

    // The form that fills the client area; the window takes the size that
    // shows all of it (FitToForm).
    void SetView(CQuildorView* view);

    // Sizes the window at the scale `dpi`, its top-left corner where it is:
    // the size that the screen font's height at that scale gives, where the
    // form fits in it, and otherwise as large as the form needs with the
    // border, title bar and menu bar round it.
    void FitToForm(UINT dpi);

    // Where the window's commands go (menu items and shortcut keys).
    void SetCommandHandler(std::function<void(int)> handler) { m_commandHandler = std::move(handler); }
    // What a close request does; when none is set the window is destroyed.
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // What the end of the Windows session does, once it may end.
    void SetEndSessionHandler(std::function<void()> handler) { m_endSessionHandler = std::move(handler); }
    // What the end of the window does: for the application's main window,
    // the end of the message loop.
    void SetDestroyHandler(std::function<void()> handler) { m_destroyHandler = std::move(handler); }

    // Shows the window in `showCommand` and brings it to the front.
    void ActivateFrame(int showCommand);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    HWND m_hWnd = nullptr;
    HMENU m_menu = nullptr;
    HACCEL m_accelerators = nullptr;
    CQuildorView* m_view = nullptr;
    std::function<void(int)> m_commandHandler;
    std::function<void()> m_closeHandler;
    std::function<void()> m_endSessionHandler;
    std::function<void()> m_destroyHandler;
};
