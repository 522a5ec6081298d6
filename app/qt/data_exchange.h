#pragma once

#include <functional>
#include <string>

#include "conversion_form.h"

class QWidget;

namespace quildor::shell {

// One pass of the form's data exchange with the Qt form's line edits.
class DataExchange : public form::DataExchange {
public:
    using ControlLookup = std::function<QWidget*(int id)>;
    DataExchange(bool saveAndValidate, ControlLookup controls);

protected:
    std::string BoxText(int id) override;
    void SetBoxText(int id, const std::string& utf8) override;
    void SetTypeInLimit(int id, form::Field field, std::size_t limit) override;
    void ShowLimitMessage(const std::string& text) override;
    void FocusAndSelectAll(int id) override;

private:
    ControlLookup m_controls;
};

}  // namespace quildor::shell
