#include "message_service.h"

#include <algorithm>

#include "centred_box.h"
#include "quildor/wide_text.h"
#include "replaceable.h"
#include "resource.h"
#include "resources.h"
#include "window_rules.h"
#include "window_text.h"

namespace quildor::shell {
namespace {

// A box of Yes and No has no Cancel, so Windows lets neither Escape nor its
// close box end it. For the program's question both mean No: as the box
// comes up, its close box is given back and what would cancel it answers No.
namespace question_box {

HHOOK g_hook = nullptr;
WNDPROC g_boxProcedure = nullptr;

// The box's text, as MessageBoxW numbers it.
constexpr int kBoxText = 0xFFFF;
constexpr UINT kTextFormat = DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT;

RECT PlaceIn(HWND box, HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// MessageBoxW wraps a long line of its text. The question lists one finding
// a line, which reads well only whole: the box grows as wide as its longest
// line needs (within the monitor's work area), its text as wide, its
// buttons stay centred, and it loses the height that the wrapped lines took.
void WidenToLongestLine(HWND box) {
    const HWND text = ::GetDlgItem(box, kBoxText);
    if (!text) return;
    const std::wstring content = WindowText(text);
    const HDC context = ::GetDC(text);
    const HGDIOBJ before = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0)));
    RECT unwrapped{0, 0, 0, 0};
    ::DrawTextW(context, content.c_str(), -1, &unwrapped, kTextFormat | DT_CALCRECT);
    const RECT textPlace = PlaceIn(box, text);
    RECT boxPlace{};
    ::GetWindowRect(box, &boxPlace);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int room = (work.right - work.left) - (boxPlace.right - boxPlace.left);
    const int wider = std::min<int>(unwrapped.right - (textPlace.right - textPlace.left), room);
    if (wider <= 0) {
        ::SelectObject(context, before);
        ::ReleaseDC(text, context);
        return;
    }
    const int width = textPlace.right - textPlace.left + wider;
    RECT wrapped{0, 0, width, 0};
    ::DrawTextW(context, content.c_str(), -1, &wrapped, kTextFormat | DT_WORDBREAK | DT_CALCRECT);
    ::SelectObject(context, before);
    ::ReleaseDC(text, context);
    const int oldHeight = textPlace.bottom - textPlace.top;
    const int height = std::max<int>(wrapped.bottom, ::GetSystemMetrics(SM_CYICON));
    const int lower = std::max(0, oldHeight - height);

    ::SetWindowPos(text, nullptr, 0, 0, width, oldHeight - lower, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (::lstrcmpiW(name, L"Button") != 0) continue;
        const RECT place = PlaceIn(box, child);
        ::SetWindowPos(child, nullptr, place.left + wider / 2, place.top - lower, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int boxWidth = boxPlace.right - boxPlace.left + wider;
    const int boxHeight = boxPlace.bottom - boxPlace.top - lower;
    const int left = std::clamp<int>(boxPlace.left - wider / 2, work.left, work.right - boxWidth);
    const int top = std::clamp<int>(boxPlace.top + lower / 2, work.top, std::max(work.top, work.bottom - boxHeight));
    ::SetWindowPos(box, nullptr, left, top, boxWidth, boxHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(box, nullptr, TRUE);
}

LRESULT CALLBACK AnswerNoToCancel(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool cancels = (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE ||
                         (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
    if (cancels) {
        ::EndDialog(box, IDNO);
        return 0;
    }
    const LRESULT result = ::CallWindowProcW(g_boxProcedure, box, message, wParam, lParam);
    // Laid out by then, and not yet drawn.
    if (message == WM_SHOWWINDOW && wParam && !::IsWindowVisible(box)) WidenToLongestLine(box);
    return result;
}

LRESULT CALLBACK WhenTheBoxComes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_hook) {
        const auto box = reinterpret_cast<HWND>(wParam);
        ::UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        ::EnableMenuItem(::GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
        g_boxProcedure = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnswerNoToCancel)));
        return 0;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

int Show(const MessageBoxRequest& request) {
    g_hook = ::SetWindowsHookExW(WH_CBT, WhenTheBoxComes, nullptr, ::GetCurrentThreadId());
    // Placed once it is as wide as its longest line.
    const CentredOverOwner centred(request.owner);
    const int answer = ::MessageBoxW(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
    if (g_hook) ::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    return answer;
}

}  // namespace question_box

int ShowStandardBox(const MessageBoxRequest& request) {
    if ((request.type & MB_TYPEMASK) == MB_YESNO) return question_box::Show(request);
    const CentredOverOwner centred(request.owner);
    return ::MessageBoxW(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
}

form::Replaceable<MessagePresenter>& Presenter() {
    static form::Replaceable<MessagePresenter> presenter(ShowStandardBox);
    return presenter;
}

HWND& Owner() {
    static HWND owner = nullptr;
    return owner;
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter) { return Presenter().Replace(std::move(presenter)); }

void SetMessageOwner(HWND owner) { Owner() = owner; }

HWND MessageOwner() { return Owner() && ::IsWindow(Owner()) ? Owner() : nullptr; }

UINT BoxIconStyle(MessageIcon icon) {
    return form::IconShown(icon) == form::ShownIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION;
}

int ShowMessage(const std::wstring& text, MessageIcon icon) {
    const MessageBoxRequest request{MessageOwner(), LoadResourceString(AFX_IDS_APP_TITLE), text,
                                    static_cast<UINT>(MB_OK) | BoxIconStyle(icon)};
    // A copy: the presenter may be replaced while its box is open.
    const MessagePresenter presenter = Presenter().Current();
    return presenter(request);
}

int ShowMessage(const std::string& utf8Text, MessageIcon icon) { return ShowMessage(WideFromUtf8(utf8Text), icon); }

void ShowFailure(const std::string& utf8Text) { ShowMessage(utf8Text, MessageIcon::Stop); }

bool AskYesNo(const std::string& utf8Question) {
    const MessageBoxRequest request{MessageOwner(), LoadResourceString(AFX_IDS_APP_TITLE), WideFromUtf8(utf8Question),
                                    static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION)};
    const MessagePresenter presenter = Presenter().Current();
    return presenter(request) == IDYES;
}

}  // namespace quildor::shell
