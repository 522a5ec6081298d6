/*
 * Carries text between a dialog's edit boxes, found by id at each call, and the form's exchange
 * pass, which works in UTF-8 while the controls take UTF-16.
 */
#include "data_exchange.h"

#include "message_service.h"
#include "quildor/wide_text.h"
#include "type_in_limit.h"
#include "window_text.h"

namespace quildor::shell {

DataExchange::DataExchange(bool saveAndValidate, HWND dialog) : form::DataExchange(saveAndValidate), m_dialog(dialog) {}

std::string DataExchange::BoxText(int id) { return Utf8FromWide(WindowText(::GetDlgItem(m_dialog, id))); }

void DataExchange::SetBoxText(int id, const std::string& utf8) {
    // An edit control shows new text from its beginning.
    ::SetDlgItemTextW(m_dialog, id, WideFromUtf8(utf8).c_str());
}

void DataExchange::SetTypeInLimit(int id, form::Field field, std::size_t limit) {
    // Qualified because the bare name would find this member, which takes an id and not a window.
    shell::SetTypeInLimit(::GetDlgItem(m_dialog, id), field, limit);
}

void DataExchange::ShowLimitMessage(const std::string& text) { ShowMessage(text, MessageIcon::Warning); }

// The selection from 0 to -1 is the whole text, so typing replaces it.
void DataExchange::FocusAndSelectAll(int id) {
    const HWND box = ::GetDlgItem(m_dialog, id);
    ::SetFocus(box);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
}

}  // namespace quildor::shell
