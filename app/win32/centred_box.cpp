#include "centred_box.h"

#include "window_rules.h"

namespace quildor::shell {
namespace {

// One box waited for at a time, in the one thread that shows boxes.
HWND g_owner = nullptr;
HHOOK g_hook = nullptr;

bool IsDialogOwnedBy(HWND window, HWND owner) {
    wchar_t name[8] = {};
    ::GetClassNameW(window, name, 8);
    return ::lstrcmpW(name, L"#32770") == 0 && ::GetWindow(window, GW_OWNER) == owner;
}

// A box is about to be shown once it has answered WM_SHOWWINDOW: laid out
// and sized by then (Wine's chooser sizes itself twice after it is made),
// and not yet drawn.
LRESULT CALLBACK AfterEachMessage(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = g_hook;
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && g_owner && sent->message == WM_SHOWWINDOW && sent->wParam &&
        !::IsWindowVisible(sent->hwnd) && IsDialogOwnedBy(sent->hwnd, g_owner)) {
        const HWND owner = g_owner;
        g_owner = nullptr;
        PlaceCentredOver(sent->hwnd, owner);
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void PlaceCentredOver(HWND box, HWND owner) {
    RECT ownerPlace{};
    RECT boxPlace{};
    if (!::GetWindowRect(owner, &ownerPlace) || !::GetWindowRect(box, &boxPlace)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const int width = boxPlace.right - boxPlace.left;
    const int height = boxPlace.bottom - boxPlace.top;
    // As large as it is, whatever room there is.
    const form::Span across = form::CentredSpan(ownerPlace.left, ownerPlace.right - ownerPlace.left, width, width,
                                                work.left, work.right - work.left);
    const form::Span down = form::CentredSpan(ownerPlace.top, ownerPlace.bottom - ownerPlace.top, height, height,
                                              work.top, work.bottom - work.top);
    ::SetWindowPos(box, nullptr, across.start, down.start, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CentredOverOwner::CentredOverOwner(HWND owner) : m_previousOwner(g_owner), m_previousHook(g_hook) {
    g_owner = owner && ::IsWindow(owner) ? owner : nullptr;
    g_hook =
        g_owner ? ::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterEachMessage, nullptr, ::GetCurrentThreadId()) : nullptr;
}

CentredOverOwner::~CentredOverOwner() {
    if (g_hook) ::UnhookWindowsHookEx(g_hook);
    g_owner = m_previousOwner;
    g_hook = m_previousHook;
}

}  // namespace quildor::shell
