#include "message_service.h"

#include "quildor/wide_text.h"
#include "resource.h"
#include "window_rules.h"

namespace quildor::shell {
namespace {

// A box of Yes and No has no Cancel, so Windows lets neither Escape nor its
// close box end it. For the program's question both mean No: as the box
// comes up, its close box is given back and what would cancel it answers No.
namespace question_box {

HHOOK g_hook = nullptr;
WNDPROC g_boxProcedure = nullptr;

LRESULT CALLBACK AnswerNoToCancel(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool cancels = (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE ||
                         (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
    if (cancels) {
        ::EndDialog(box, IDNO);
        return 0;
    }
    return ::CallWindowProcW(g_boxProcedure, box, message, wParam, lParam);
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
    const int answer = ::MessageBoxW(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
    if (g_hook) ::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    return answer;
}

}  // namespace question_box

int ShowStandardBox(const MessageBoxRequest& request) {
    if ((request.type & MB_TYPEMASK) == MB_YESNO) return question_box::Show(request);
    return ::MessageBoxW(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
}

MessagePresenter& Presenter() {
    static MessagePresenter presenter = ShowStandardBox;
    return presenter;
}

HWND& Owner() {
    static HWND owner = nullptr;
    return owner;
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
    MessagePresenter previous = std::move(Presenter());
    Presenter() = presenter ? std::move(presenter) : MessagePresenter(ShowStandardBox);
    return previous;
}

void SetMessageOwner(HWND owner) { Owner() = owner; }

HWND MessageOwner() { return Owner() && ::IsWindow(Owner()) ? Owner() : nullptr; }

UINT BoxIconStyle(MessageIcon icon) {
    return form::IconShown(icon) == form::ShownIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION;
}

int ShowMessage(const std::wstring& text, MessageIcon icon) {
    const MessageBoxRequest request{MessageOwner(), LoadResourceString(AFX_IDS_APP_TITLE), text,
                                    static_cast<UINT>(MB_OK) | BoxIconStyle(icon)};
    // A copy: the presenter may be replaced while its box is open.
    const MessagePresenter presenter = Presenter();
    return presenter(request);
}

int ShowMessage(const std::string& utf8Text, MessageIcon icon) { return ShowMessage(WideFromUtf8(utf8Text), icon); }

bool AskYesNo(const std::string& utf8Question) {
    const MessageBoxRequest request{MessageOwner(), LoadResourceString(AFX_IDS_APP_TITLE), WideFromUtf8(utf8Question),
                                    static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION)};
    const MessagePresenter presenter = Presenter();
    return presenter(request) == IDYES;
}

}  // namespace quildor::shell
