#pragma once

#include <QScrollArea>
#include <memory>
#include <string>

#include "conversion_form.h"

class QLineEdit;

namespace quildor::shell {
class DialogControls;
}  // namespace quildor::shell

// The conversion form IDD_CONVERT_FORM: the table's path, the target name
// with Browse, the project description and Convert Data. It fills the main
// window's client area and scrolls when that area is smaller than the form.
// Its members and rules are those of every window's form.
class CQuildorView : public QScrollArea, public quildor::form::ConversionForm {
    Q_OBJECT
public:
    CQuildorView();
    ~CQuildorView() override;

    // The control with this id (IDC_...).
    QWidget* GetDlgItem(int id) const;
    QLineEdit* EditBox(int id) const;
    // The form itself, inside the scroll area.
    QWidget* Form() const { return m_form; }

protected:
    std::unique_ptr<quildor::form::DataExchange> MakeDataExchange(bool saveAndValidate) override;
    std::optional<std::string> RunChooser(const quildor::form::ChooserSettings& settings) override;
    void ShowMessage(const std::string& text, quildor::MessageIcon icon) override;
    bool AskToConvertAnyway(const std::string& question) override;
    void CloseMainWindow() override;

private:
    QWidget* m_form;
    std::unique_ptr<quildor::shell::DialogControls> m_controls;
};
