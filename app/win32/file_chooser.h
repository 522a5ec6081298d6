#pragma once

#include <functional>
#include <optional>
#include <string>

#include "form_rules.h"
#include "windows_headers.h"

#include <commdlg.h>

namespace quildor::shell {

// The open-file chooser's structure for GetOpenFileNameW, made from the
// form's settings, with the fields it points to.
class OpenFileName {
public:
    // The size of the field for the chosen file's full path.
    static constexpr std::size_t kPathField = 260;

    OpenFileName(HWND owner, const form::ChooserSettings& settings);
    OpenFileName(const OpenFileName&) = delete;
    OpenFileName& operator=(const OpenFileName&) = delete;

    OPENFILENAMEW& Structure() { return m_structure; }
    // The full path of the chosen file, once the chooser has accepted one.
    std::wstring ChosenPath() const { return m_path; }

private:
    std::wstring m_filter;  // label, pattern, ... each ended by a null
    std::wstring m_title;
    std::wstring m_defaultExtension;
    wchar_t m_path[kPathField] = {};
    OPENFILENAMEW m_structure{};
};

// Runs the platform's chooser on the structure: GetOpenFileNameW. Tests put
// their own here, which fills the path field as the user would.
using ChooserPresenter = std::function<BOOL(OPENFILENAMEW&)>;

// Replaces the presenter; an empty one restores GetOpenFileNameW. Returns
// the presenter that stood before.
ChooserPresenter SetChooserPresenter(ChooserPresenter presenter);

// Runs the modal chooser owned by `owner`: the chosen file's full path
// (UTF-8), or nothing on cancel, close or failure (a path too long for its
// field among them). The folder of an accepted file is then the current
// directory, as the chooser leaves it.
std::optional<std::string> ChooseFile(HWND owner, const form::ChooserSettings& settings);

}  // namespace quildor::shell
