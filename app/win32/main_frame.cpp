#include "main_frame.h"

#include <algorithm>

#include "conversion_view.h"
#include "display_scale.h"
#include "message_service.h"
#include "quildor/wide_text.h"
#include "replaceable.h"
#include "resource.h"
#include "resources.h"
#include "window_rules.h"

namespace {

constexpr const wchar_t* kFrameClass = L"QuildorMainFrame";

// The height of the screen's default font. The window does not exist yet:
// the context of its empty handle is that of the whole screen.
int MeasuredScreenFontHeight() {
    const HDC screen = ::GetDC(nullptr);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

quildor::form::Replaceable<CMainFrame::FontHeightSource>& HeightSource() {
    static quildor::form::Replaceable<CMainFrame::FontHeightSource> source(MeasuredScreenFontHeight);
    return source;
}

// The window class of the main window, with the icon IDR_MAIN.
bool RegisterFrameClass(WNDPROC procedure) {
    const HINSTANCE module = quildor::shell::ResourceModule();
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(module, kFrameClass, &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = module;
    windowClass.hIcon = ::LoadIconW(module, MAKEINTRESOURCEW(IDR_MAIN));
    windowClass.hIconSm =
        static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDR_MAIN), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kFrameClass;
    return ::RegisterClassExW(&windowClass) != 0;
}

}  // namespace

CMainFrame::FontHeightSource CMainFrame::SetScreenFontHeightSource(FontHeightSource source) {
    return HeightSource().Replace(std::move(source));
}

int CMainFrame::ScreenFontHeight() { return HeightSource().Current()(); }

int CMainFrame::ScreenFontHeightAt(UINT dpi) {
    return ::MulDiv(ScreenFontHeight(), static_cast<int>(dpi), static_cast<int>(quildor::shell::SystemDpi()));
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    if (m_accelerators) ::DestroyAcceleratorTable(m_accelerators);
}

bool CMainFrame::PreCreateWindow(CREATESTRUCTW& create) {
    const quildor::form::WindowPlacement place =
        quildor::form::MainWindowPlacement(ScreenFontHeightAt(quildor::shell::SystemDpi()));
    create.x = place.x;
    create.y = place.y;
    create.cx = place.cx;
    create.cy = place.cy;
    static const std::wstring title = quildor::WideFromUtf8(quildor::form::kMainWindowTitle);
    create.lpszName = title.c_str();
    // A fixed border and the window menu with its close button, in place of
    // the usual frame: no sizing, no minimise or maximise box. Windows gives
    // the top-level window its title bar.
    create.style = WS_BORDER | WS_SYSMENU;
    // The client area's sunken edge.
    create.dwExStyle |= WS_EX_CLIENTEDGE;
    return true;
}

bool CMainFrame::LoadFrame(const std::wstring& baseTitle) {
    if (!RegisterFrameClass(WindowProc)) return false;
    const HINSTANCE module = quildor::shell::ResourceModule();
    m_menu = ::LoadMenuW(module, MAKEINTRESOURCEW(IDR_MAIN));
    CREATESTRUCTW create{};
    create.hInstance = module;
    create.hMenu = m_menu;
    create.lpszClass = kFrameClass;
    create.lpszName = baseTitle.c_str();
    create.style = WS_OVERLAPPEDWINDOW;
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    create.cx = CW_USEDEFAULT;
    create.cy = CW_USEDEFAULT;
    if (!PreCreateWindow(create)) {
        if (m_menu) ::DestroyMenu(m_menu);
        m_menu = nullptr;
        return false;
    }
    const HWND window = ::CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName, create.style, create.x,
                                          create.y, create.cx, create.cy, nullptr, create.hMenu, module, this);
    if (!window) {
        if (m_menu) ::DestroyMenu(m_menu);
        m_menu = nullptr;
        return false;
    }
    m_accelerators = ::LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDR_MAIN));
    return true;
}

void CMainFrame::SetView(CQuildorView* view) {
    m_view = view;
    if (m_view && m_hWnd) FitToForm(quildor::shell::WindowDpi(m_hWnd));
}

void CMainFrame::FitToForm(UINT dpi) {
    if (!m_hWnd || !m_view) return;
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    const SIZE form = m_view->Extent();
    RECT needed{0, 0, form.cx, form.cy};
    quildor::shell::AdjustWindowRectForDpi(needed, style, ::GetMenu(m_hWnd) != nullptr, exStyle, dpi);
    const quildor::form::WindowPlacement place = quildor::form::MainWindowPlacement(
        ScreenFontHeightAt(dpi), needed.right - needed.left, needed.bottom - needed.top);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(m_hWnd, nullptr, window.left, window.top, place.cx, place.cy, flags);
    // The frame as it is drawn may differ from the reckoning (a menu bar on
    // two lines, a frame drawn at the system's scale): what the client area
    // still lacks is added.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int wider = std::max(0L, form.cx - client.right);
    const int higher = std::max(0L, form.cy - client.bottom);
    if (wider || higher)
        ::SetWindowPos(m_hWnd, nullptr, window.left, window.top, place.cx + wider, place.cy + higher, flags);
}

void CMainFrame::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // The place that Windows chose keeps the window on the monitor it went
    // to; the form is laid out at the new scale and the size follows it.
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_view) return;
    m_view->ScaleTo(dpi);
    FitToForm(dpi);
}

void CMainFrame::ActivateFrame(int showCommand) {
    if (!m_hWnd) return;
    ::ShowWindow(m_hWnd, showCommand);
    ::UpdateWindow(m_hWnd);
    ::SetForegroundWindow(m_hWnd);
}

LRESULT CALLBACK CMainFrame::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* frame = static_cast<CMainFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
        frame->m_hWnd = window;
    }
    auto* frame = reinterpret_cast<CMainFrame*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!frame) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        frame->m_hWnd = nullptr;
        frame->m_menu = nullptr;  // destroyed with the window
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return frame->OnMessage(message, wParam, lParam);
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Menu items and shortcut keys; the form's controls talk to the form.
            if (lParam == 0) {
                const int command = LOWORD(wParam);
                quildor::form::RunCommand(
                    [this, command] {
                        if (m_commandHandler) m_commandHandler(command);
                    },
                    quildor::shell::ShowFailure);
            }
            return 0;
        case WM_SIZE:
            if (m_view && wParam != SIZE_MINIMIZED) m_view->FillClientArea(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DPICHANGED: OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
        case WM_ACTIVATE:
            if (m_view && LOWORD(wParam) == WA_INACTIVE) m_view->RememberFocus();
            return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
        case WM_SETFOCUS:
            if (m_view) m_view->RestoreFocus();
            return 0;
        case WM_CLOSE:
            if (m_closeHandler)
                m_closeHandler();
            else
                ::DestroyWindow(m_hWnd);
            return 0;
        case WM_QUERYENDSESSION:
            // Never modified: the session may end, and nothing is asked.
            return TRUE;
        case WM_ENDSESSION:
            if (wParam && m_endSessionHandler) m_endSessionHandler();
            return 0;
        case WM_DESTROY:
            if (m_destroyHandler) m_destroyHandler();
            return 0;
        default: return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}
