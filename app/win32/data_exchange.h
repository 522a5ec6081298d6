#pragma once

#include <string>

#include "conversion_form.h"
#include "windows_headers.h"

namespace quildor::shell {

// One pass of the form's data exchange with the edit boxes of the form's
// dialog.
class DataExchange : public form::DataExchange {
public:
    DataExchange(bool saveAndValidate, HWND dialog);

protected:
    std::string BoxText(int id) override;
    void SetBoxText(int id, const std::string& utf8) override;
    void SetTypeInLimit(int id, form::Field field, std::size_t limit) override;
    void ShowLimitMessage(const std::string& text) override;
    void FocusAndSelectAll(int id) override;

private:
    HWND m_dialog;
};

}  // namespace quildor::shell
