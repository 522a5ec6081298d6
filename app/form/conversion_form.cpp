#include "conversion_form.h"

#include "quildor/conversion_run.h"
#include "resource.h"
#include "table_check.h"

namespace quildor::form {

// What the conversion run needs of the window while the form drives it.
class ConversionForm::FormShell : public ConversionShell {
public:
    explicit FormShell(ConversionForm& form) : m_form(form) {}

    void RefreshFormValues() override { m_form.UpdateData(true); }
    void ShowMessage(const std::string& text, MessageIcon icon) override { m_form.ShowMessage(text, icon); }
    void CloseMainWindow() override { m_form.CloseMainWindow(); }

private:
    ConversionForm& m_form;
};

void DataExchange::Text(int id, std::string& value) {
    if (m_saveAndValidate)
        value = BoxText(id);
    else
        SetBoxText(id, value);
}

void DataExchange::MaxChars(int id, Field field, const std::string& value, std::size_t limit) {
    if (m_saveAndValidate && LimitLength(field, value) > limit) {
        ShowLimitMessage(LimitMessage(limit));
        FocusAndSelectAll(id);
        throw Stopped{};
    }
    SetTypeInLimit(id, field, limit);
}

ConversionForm::ConversionForm()
    : m_szWorkDir(StoredDirectoryAtStart()),
      m_strDescription(""),
      m_strTargetFile(kDefaultTargetFile),
      m_strSourceFile(SourcePath(m_szWorkDir)) {}

ConversionForm::~ConversionForm() = default;

void ConversionForm::OnInitialUpdate() { UpdateData(false); }

void ConversionForm::DoDataExchange(DataExchange& exchange) {
    exchange.Text(IDC_DESCRIPTION, m_strDescription);
    exchange.MaxChars(IDC_DESCRIPTION, Field::Description, m_strDescription, kDescriptionLimit);
    exchange.Text(IDC_TARGET_FILE, m_strTargetFile);
    exchange.MaxChars(IDC_TARGET_FILE, Field::TargetFile, m_strTargetFile, kTargetFileLimit);
    exchange.Text(IDC_SOURCE_FILE, m_strSourceFile);
}

bool ConversionForm::UpdateData(bool saveAndValidate) {
    const std::unique_ptr<DataExchange> exchange = MakeDataExchange(saveAndValidate);
    try {
        DoDataExchange(*exchange);
    } catch (const DataExchange::Stopped&) {
        return false;
    }
    return true;
}

void ConversionForm::OnBrowse() {
    // Taken again at every Browse, whatever the chooser then does.
    StoredDirectoryAtBrowse(m_szWorkDir);
    const std::optional<std::string> chosen = RunChooser(BrowseChooser());
    if (!chosen) return;
    m_strTargetFile = ChosenFileName(*chosen);
    UpdateData(false);
}

void ConversionForm::OnConvert() {
    FormShell shell(*this);
    // Asked, if at all, once the table is read and before anything is written.
    TableCheck check([this](const std::string& question) { return AskToConvertAnyway(question); });
    ConversionOptions options;
    options.observer = &check;
    const ConversionValues values{m_szWorkDir, m_strDescription, m_strTargetFile};
    // The run ends by closing the window; nothing of the form is used after.
    RunConversion(values, shell, options);
}

}  // namespace quildor::form
