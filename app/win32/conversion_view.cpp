#include "conversion_view.h"

#include <algorithm>

#include "command_guard.h"
#include "data_exchange.h"
#include "file_chooser.h"
#include "message_service.h"
#include "resource.h"

namespace {

// One step of the scroll bars' arrows, in pixels.
constexpr int kScrollLine = 8;

}  // namespace

CQuildorView::CQuildorView() = default;

CQuildorView::~CQuildorView() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

bool CQuildorView::Create(HWND frame) {
    m_hWndFrame = frame;
    const HWND dialog = ::CreateDialogParamW(quildor::shell::ResourceModule(), MAKEINTRESOURCEW(IDD_CONVERT_FORM),
                                             frame, DialogProc, reinterpret_cast<LPARAM>(this));
    if (!dialog) return false;
    RECT client{};
    ::GetClientRect(frame, &client);
    FillClientArea(client.right, client.bottom);
    ::ShowWindow(dialog, SW_SHOW);
    return true;
}

HWND CQuildorView::GetDlgItem(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }

bool CQuildorView::PreTranslateMessage(MSG& message) {
    if (!m_hWnd || (message.hwnd != m_hWnd && !::IsChild(m_hWnd, message.hwnd))) return false;
    return ::IsDialogMessageW(m_hWnd, &message) != FALSE;
}

void CQuildorView::FillClientArea(int width, int height) {
    if (m_hWnd) ::MoveWindow(m_hWnd, 0, 0, width, height, TRUE);
}

void CQuildorView::RememberFocus() {
    const HWND focus = ::GetFocus();
    if (m_hWnd && focus && ::IsChild(m_hWnd, focus)) m_hWndFocus = focus;
}

void CQuildorView::RestoreFocus() {
    if (!m_hWnd) return;
    HWND target = m_hWndFocus;
    if (!target || !::IsWindow(target) || !::IsWindowEnabled(target) || !::IsWindowVisible(target))
        target = FirstTabStop();
    if (target) ::SetFocus(target);
}

HWND CQuildorView::FirstTabStop() const {
    for (HWND control = ::GetWindow(m_hWnd, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongW(control, GWL_STYLE);
        if ((style & WS_TABSTOP) && !(style & WS_DISABLED) && (style & WS_VISIBLE)) return control;
    }
    return nullptr;
}

std::unique_ptr<quildor::form::DataExchange> CQuildorView::MakeDataExchange(bool saveAndValidate) {
    return std::make_unique<quildor::shell::DataExchange>(saveAndValidate, m_hWnd);
}

std::optional<std::string> CQuildorView::RunChooser(const quildor::form::ChooserSettings& settings) {
    // Owned by the main window, which takes no input while it is open.
    return quildor::shell::ChooseFile(m_hWndFrame, settings);
}

void CQuildorView::ShowMessage(const std::string& text, quildor::MessageIcon icon) {
    quildor::shell::ShowMessage(text, icon);
}

bool CQuildorView::AskToConvertAnyway(const std::string& question) {
    return quildor::shell::AskYesNo(question);
}

// The window's own close request, handled before it returns: it ends the
// application, and the form's window is gone when it returns.
void CQuildorView::CloseMainWindow() {
    if (m_hWndFrame) ::SendMessageW(m_hWndFrame, WM_CLOSE, 0, 0);
}

INT_PTR CALLBACK CQuildorView::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* view = reinterpret_cast<CQuildorView*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        view->m_hWnd = dialog;
        RECT client{};
        ::GetClientRect(dialog, &client);
        view->m_extent = {client.right, client.bottom};
        // The focus is set when the main window is first active.
        return FALSE;
    }
    auto* view = reinterpret_cast<CQuildorView*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!view) return FALSE;
    return view->OnMessage(message, wParam, lParam);
}

INT_PTR CQuildorView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_SIZE:
        UpdateScrollBars();
        return TRUE;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return TRUE;
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        m_hWnd = nullptr;
        m_hWndFocus = nullptr;
        return TRUE;
    default:
        (void)lParam;
        return FALSE;
    }
}

void CQuildorView::OnCommand(int id, int code) {
    // Enter and Escape in the form come as IDOK and IDCANCEL: with no
    // default button they start nothing.
    if (code != BN_CLICKED) return;
    if (id == IDC_BROWSE) quildor::shell::RunCommand([this] { OnBrowse(); });
    if (id == IDC_CONVERT) quildor::shell::RunCommand([this] { OnConvert(); });
}

void CQuildorView::UpdateScrollBars() {
    if (m_sizing || !m_hWnd) return;
    m_sizing = true;
    // The room is the whole window's; a scroll bar that it needs takes some
    // of it, and may make the other one needed too.
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    bool across = m_extent.cx > width;
    bool down = m_extent.cy > height;
    if (across) height -= ::GetSystemMetrics(SM_CYHSCROLL);
    if (!down && m_extent.cy > height) down = true;
    if (down) width -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (!across && m_extent.cx > width) {
        across = true;
        height -= ::GetSystemMetrics(SM_CYHSCROLL);
    }
    const auto set = [&](int bar, bool needed, int room, LONG extent) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = extent - 1;
        // A page as large as the form hides the bar.
        info.nPage = static_cast<UINT>(needed ? std::max(room, 1) : extent);
        ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
    };
    set(SB_HORZ, across, width, m_extent.cx);
    set(SB_VERT, down, height, m_extent.cy);
    const POINT limit{across ? std::max(0L, m_extent.cx - width) : 0L,
                      down ? std::max(0L, m_extent.cy - height) : 0L};
    ScrollTo({std::min(m_scroll.x, limit.x), std::min(m_scroll.y, limit.y)});
    m_sizing = false;
}

void CQuildorView::OnScroll(int bar, int request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, bar, &info);
    int position = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
    case SB_LINEUP: position -= kScrollLine; break;
    case SB_LINEDOWN: position += kScrollLine; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1));
    ::SetScrollPos(m_hWnd, bar, position, TRUE);
    ScrollTo(bar == SB_HORZ ? POINT{position, m_scroll.y} : POINT{m_scroll.x, position});
}

void CQuildorView::ScrollTo(POINT position) {
    const int dx = m_scroll.x - position.x;
    const int dy = m_scroll.y - position.y;
    if (dx == 0 && dy == 0) return;
    ::ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    m_scroll = position;
}
