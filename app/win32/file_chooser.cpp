#include "file_chooser.h"

#include "centred_box.h"
#include "quildor/wide_text.h"
#include "replaceable.h"

namespace quildor::shell {
namespace {

// Windows' chooser lives in comdlg32, which brings shell32 and ole32 with
// it and takes longer to load than the whole window takes to open: it is
// loaded when a chooser first opens, from the system's own folder alone
// (never from the program's folder or the current one), and stays loaded.
using OpenChooserFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);

OpenChooserFunction OpenChooser() {
    static const OpenChooserFunction function = [] {
        const HMODULE library = ::LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const FARPROC found = library ? ::GetProcAddress(library, "GetOpenFileNameW") : nullptr;
        // Through a function type of no arguments, which any function
        // pointer may be cast to and from.
        return reinterpret_cast<OpenChooserFunction>(reinterpret_cast<void (*)()>(found));
    }();
    return function;
}

// A chooser that cannot be loaded fails, as a chooser that fails to open
// does: nothing changes.
BOOL RunOpenChooser(OPENFILENAMEW& structure) {
    const OpenChooserFunction open = OpenChooser();
    if (!open) return FALSE;
    const CentredOverOwner centred(structure.hwndOwner);
    return open(&structure);
}

form::Replaceable<ChooserPresenter>& Presenter() {
    static form::Replaceable<ChooserPresenter> presenter(RunOpenChooser);
    return presenter;
}

}  // namespace

OpenFileName::OpenFileName(HWND owner, const form::ChooserSettings& settings)
    : m_title(WideFromUtf8(settings.title)), m_defaultExtension(WideFromUtf8(settings.defaultExtension)) {
    for (const form::ChooserFilter& filter : settings.filters) {
        m_filter += WideFromUtf8(filter.label) + L'\0';
        m_filter += WideFromUtf8(filter.pattern) + L'\0';
    }
    m_filter += L'\0';
    const std::wstring initialName = WideFromUtf8(settings.initialName);
    initialName.copy(m_path, kPathField - 1);

    m_structure.lStructSize = sizeof m_structure;
    m_structure.hwndOwner = owner;
    m_structure.lpstrFilter = m_filter.c_str();
    m_structure.nFilterIndex = 1;
    m_structure.lpstrFile = m_path;
    m_structure.nMaxFile = kPathField;
    // No field for the file's title: its name is taken from the full path,
    // so that a name of any length that fits the path comes whole.
    m_structure.lpstrFileTitle = nullptr;
    m_structure.lpstrInitialDir = nullptr;  // the current directory
    m_structure.lpstrTitle = m_title.empty() ? nullptr : m_title.c_str();
    m_structure.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
    // The Explorer-style, resizable chooser; no overwrite question, and the
    // current directory not kept.
    m_structure.Flags = OFN_EXPLORER | OFN_ENABLESIZING;
    if (settings.mustExist) m_structure.Flags |= OFN_FILEMUSTEXIST;
    if (!settings.showReadOnly) m_structure.Flags |= OFN_HIDEREADONLY;
}

ChooserPresenter SetChooserPresenter(ChooserPresenter presenter) { return Presenter().Replace(std::move(presenter)); }

std::optional<std::string> ChooseFile(HWND owner, const form::ChooserSettings& settings) {
    OpenFileName request(owner, settings);
    const ChooserPresenter presenter = Presenter().Current();
    if (!presenter(request.Structure())) return std::nullopt;
    const std::wstring path = request.ChosenPath();
    // The chosen file's folder is current now, as Windows' own chooser
    // leaves it, whatever chooser stood in for it.
    const std::size_t nameStart = request.Structure().nFileOffset;
    if (nameStart > 0 && nameStart <= path.size()) ::SetCurrentDirectoryW(path.substr(0, nameStart).c_str());
    return Utf8FromWide(path);
}

}  // namespace quildor::shell
