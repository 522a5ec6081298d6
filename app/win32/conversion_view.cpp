#include "conversion_view.h"

#include <algorithm>
#include <cstdlib>

#include "data_exchange.h"
#include "display_scale.h"
#include "file_chooser.h"
#include "message_service.h"
#include "window_rules.h"
#include "resource.h"
#include "resources.h"

namespace {

// One step of the scroll bars' arrows, in pixels.
constexpr int kScrollLine = 8;

// The dialog units of a length in pixels that the dialog's base unit
// `base` (per `per` units) gives: the one whose pixels are these, as the
// dialog manager rounds.
LONG ToUnits(LONG pixels, int base, int per) {
    const LONG guess = ::MulDiv(pixels, per, base);
    for (LONG units : {guess, guess - 1, guess + 1})
        if (::MulDiv(units, base, per) == pixels) return units;
    return guess;
}

// The dialog base units of a font, as the dialog manager reckons them: the
// average width of the letters and the font's height.
SIZE BaseUnits(HFONT font) {
    const HDC screen = ::GetDC(nullptr);
    const HGDIOBJ before = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    ::GetTextExtentPoint32W(screen, kLetters, 52, &letters);
    ::SelectObject(screen, before);
    ::ReleaseDC(nullptr, screen);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Windows' own scaling of a dialog when its monitor's scale changes, and its
// controls', switched off: the form lays itself out (Windows 10 1703 and
// later have it; elsewhere there is nothing to switch off).
void TakeOverScaling(HWND dialog) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using DialogBehaviour = BOOL(WINAPI*)(HWND, int, int);
    using ControlBehaviour = BOOL(WINAPI*)(HWND, int, int);
    const auto dialogBehaviour = reinterpret_cast<DialogBehaviour>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "SetDialogDpiChangeBehavior")));
    const auto controlBehaviour = reinterpret_cast<ControlBehaviour>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "SetDialogControlDpiChangeBehavior")));
    constexpr int kDialogDisableAll = 0x0001;                      // DDC_DISABLE_ALL
    constexpr int kControlDisableFontAndLayout = 0x0001 | 0x0002;  // DCDC_DISABLE_FONT_UPDATE, _RELAYOUT
    if (dialogBehaviour) dialogBehaviour(dialog, kDialogDisableAll, kDialogDisableAll);
    if (!controlBehaviour) return;
    for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT))
        controlBehaviour(control, kControlDisableFontAndLayout, kControlDisableFontAndLayout);
}

}  // namespace

CQuildorView::CQuildorView() = default;

CQuildorView::~CQuildorView() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    if (m_scaledFont) ::DeleteObject(m_scaledFont);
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

void CQuildorView::NoteLayout() {
    // The template's units, read back from the pixels that the dialog
    // manager made of them in the template's font.
    RECT base{0, 0, 4, 8};
    ::MapDialogRect(m_hWnd, &base);
    const auto units = [&](RECT pixels) {
        return RECT{ToUnits(pixels.left, base.right, 4), ToUnits(pixels.top, base.bottom, 8),
                    ToUnits(pixels.right, base.right, 4), ToUnits(pixels.bottom, base.bottom, 8)};
    };
    m_units = {ToUnits(m_extent.cx, base.right, 4), ToUnits(m_extent.cy, base.bottom, 8)};
    m_places.clear();
    for (HWND control = ::GetWindow(m_hWnd, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        m_places.push_back({control, units(place)});
    }
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (font) ::GetObjectW(font, sizeof m_font, &m_font);
    const int dpi = static_cast<int>(quildor::shell::WindowDpi(m_hWnd));
    m_fontPoints = std::max(1, ::MulDiv(std::abs(static_cast<int>(m_font.lfHeight)), 72, dpi));
    TakeOverScaling(m_hWnd);
}

void CQuildorView::ScaleTo(UINT dpi) {
    if (!m_hWnd || m_fontPoints == 0) return;
    LOGFONTW font = m_font;
    font.lfHeight = -::MulDiv(m_fontPoints, static_cast<int>(dpi), 72);
    const HFONT scaled = ::CreateFontIndirectW(&font);
    if (!scaled) return;
    const SIZE base = BaseUnits(scaled);
    // Laid out unscrolled; the scroll bars reckon again when the form is
    // next sized.
    ScrollTo({0, 0});
    const auto pixels = [&](RECT units) {
        return RECT{::MulDiv(units.left, base.cx, 4), ::MulDiv(units.top, base.cy, 8),
                    ::MulDiv(units.right, base.cx, 4), ::MulDiv(units.bottom, base.cy, 8)};
    };
    for (const ControlPlace& place : m_places) {
        const RECT at = pixels(place.units);
        ::SendMessageW(place.control, WM_SETFONT, reinterpret_cast<WPARAM>(scaled), FALSE);
        ::MoveWindow(place.control, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
    }
    m_extent = {::MulDiv(m_units.cx, base.cx, 4), ::MulDiv(m_units.cy, base.cy, 8)};
    if (m_scaledFont) ::DeleteObject(m_scaledFont);
    m_scaledFont = scaled;
    UpdateScrollBars();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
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

bool CQuildorView::AskToConvertAnyway(const std::string& question) { return quildor::shell::AskYesNo(question); }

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
        view->NoteLayout();
        // The focus is set when the main window is first active.
        return FALSE;
    }
    auto* view = reinterpret_cast<CQuildorView*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!view) return FALSE;
    return view->OnMessage(message, wParam, lParam);
}

INT_PTR CQuildorView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
        case WM_SIZE: UpdateScrollBars(); return TRUE;
        case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return TRUE;
        case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return TRUE;
        case WM_DESTROY:
            ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
            m_hWnd = nullptr;
            m_hWndFocus = nullptr;
            return TRUE;
        default: (void)lParam; return FALSE;
    }
}

void CQuildorView::OnCommand(int id, int code) {
    // Enter and Escape in the form come as IDOK and IDCANCEL: with no
    // default button they start nothing.
    if (code != BN_CLICKED) return;
    if (id == IDC_BROWSE) quildor::form::RunCommand([this] { OnBrowse(); }, quildor::shell::ShowFailure);
    if (id == IDC_CONVERT) quildor::form::RunCommand([this] { OnConvert(); }, quildor::shell::ShowFailure);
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
    const POINT limit{across ? std::max(0L, m_extent.cx - width) : 0L, down ? std::max(0L, m_extent.cy - height) : 0L};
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
