#include "message_service.h"

#include "quildor/wide_text.h"
#include "resource.h"
#include "window_rules.h"

namespace quildor::shell {
namespace {

int ShowStandardBox(const MessageBoxRequest& request) {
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

}  // namespace quildor::shell
