#pragma once

#include <memory>
#include <optional>
#include <string>

#include "form_rules.h"
#include "quildor/conversion_shell.h"

// The conversion form as both windows run it: its members, the data
// exchange between them and the boxes with its two length checks, Browse
// and Convert Data. Each window's form (CQuildorView) derives from it and
// gives it the boxes, the chooser, the message box and the close request.
namespace quildor::form {

// One pass of the form's data exchange between its members and its boxes,
// in one direction; a window gives it the boxes.
class DataExchange {
public:
    explicit DataExchange(bool saveAndValidate) : m_saveAndValidate(saveAndValidate) {}
    virtual ~DataExchange() = default;

    bool SaveAndValidate() const { return m_saveAndValidate; }

    // Show: the box takes the text. Take: the member takes the box's whole
    // text.
    void Text(int id, std::string& value);
    // Show: the box's type-in limit. Take: a member past the limit, as the
    // field counts it, shows the limit message, puts the focus on the box
    // with all its text selected and ends the pass; otherwise the type-in
    // limit is set again.
    void MaxChars(int id, Field field, const std::string& value, std::size_t limit);

    // Thrown by a failed check to end the pass; UpdateData catches it.
    struct Stopped {};

protected:
    virtual std::string BoxText(int id) = 0;
    // Shows the text from its beginning.
    virtual void SetBoxText(int id, const std::string& utf8) = 0;
    virtual void SetTypeInLimit(int id, Field field, std::size_t limit) = 0;
    // A box with the exclamation icon and OK.
    virtual void ShowLimitMessage(const std::string& text) = 0;
    virtual void FocusAndSelectAll(int id) = 0;

private:
    bool m_saveAndValidate;
};

class ConversionForm {
public:
    virtual ~ConversionForm();
    ConversionForm(const ConversionForm&) = delete;
    ConversionForm& operator=(const ConversionForm&) = delete;

    // Shows the members again: at start-up and at every new or opened
    // document.
    virtual void OnInitialUpdate();
    // One pass of the data exchange: members into boxes (false) or boxes
    // into members with the length checks (true). False when a check failed.
    bool UpdateData(bool saveAndValidate);

    // The Browse button: the stored directory taken again, then the chooser;
    // an accepted file's name goes into the target box and every member is
    // shown again.
    void OnBrowse();
    // The Convert Data button: the conversion run. A table that most likely
    // holds mistakes is written only if the user says so, once it is read
    // (AskToConvertAnyway). When it succeeds, the window is closed and this
    // form may be gone on return.
    void OnConvert();

    // The stored working directory: the folder that holds the table.
    std::string m_szWorkDir;
    std::string m_strDescription;
    std::string m_strTargetFile;
    // The table's path as the source box shows it.
    std::string m_strSourceFile;

protected:
    // The members as the form starts: the current directory stored, its
    // table's path for the source box, "reinf.inp" as the target.
    ConversionForm();

    // Description, target, source, in this order.
    virtual void DoDataExchange(DataExchange& exchange);

    // What each window gives the form.
    virtual std::unique_ptr<DataExchange> MakeDataExchange(bool saveAndValidate) = 0;
    // The modal open-file chooser over the main window: the chosen file's
    // path, whose folder it has made current, or nothing on cancel, close
    // or failure.
    virtual std::optional<std::string> RunChooser(const ChooserSettings& settings) = 0;
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // The question before a table that looks wrong is written: a modal box
    // with the warning icon, Yes and No, No the default, Escape and the
    // close box answering No. True for Yes.
    virtual bool AskToConvertAnyway(const std::string& question) = 0;
    // The main window's own close request, handled before it returns.
    virtual void CloseMainWindow() = 0;

private:
    class FormShell;
};

}  // namespace quildor::form
