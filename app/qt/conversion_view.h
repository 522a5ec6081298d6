#pragma once

#include <QScrollArea>
#include <memory>
#include <string>

class QLineEdit;

namespace quildor::shell {
class DialogControls;
class DataExchange;
}  // namespace quildor::shell

// The conversion form IDD_CONVERT_FORM: the table's path, the target name
// with Browse, the project description and Convert Data. It fills the main
// window's client area and scrolls when that area is smaller than the form.
class CQuildorView : public QScrollArea {
    Q_OBJECT
public:
    CQuildorView();
    ~CQuildorView() override;

    // Shows the members again: at start-up and at every new or opened
    // document.
    virtual void OnInitialUpdate();
    // One pass of the data exchange: members into boxes (false) or boxes
    // into members with the length checks (true). False when a check failed.
    bool UpdateData(bool saveAndValidate);

    void OnBrowse();
    void OnConvert();

    // The control with this id (IDC_...).
    QWidget* GetDlgItem(int id) const;
    QLineEdit* EditBox(int id) const;
    // The form itself, inside the scroll area.
    QWidget* Form() const { return m_form; }

    // The stored working directory: the folder that holds the table.
    std::string m_szWorkDir;
    std::string m_strDescription;
    std::string m_strTargetFile;
    // The table's path as the source box shows it.
    std::string m_strSourceFile;

protected:
    virtual void DoDataExchange(quildor::shell::DataExchange& exchange);

private:
    QWidget* m_form;
    std::unique_ptr<quildor::shell::DialogControls> m_controls;
};
