// The left files of the Windows backend, removed once this run's file has
// the target's name.
#include "files/left_files_win32.h"

#include "files/file_layer_win32.h"
#include "files/replace_policy.h"
#include "quildor/wide_text.h"

namespace quildor::files {

void RemoveLeftFilesOf(const std::wstring& folder, const std::string& target) {
    WIN32_FIND_DATAW found;
    // FOLDER must end in a separator, as the pattern is appended directly. The wildcard only
    // narrows the listing; IsLeftFileOf decides.
    const HANDLE search = ::FindFirstFileExW((folder + L".quildor-*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !policy::IsLeftFileOf(Utf8FromWide(found.cFileName), target, true)) {
            continue;
        }
        const std::wstring path = folder + found.cFileName;
        // Share mode 0 makes this open fail while another handle has the file open for writing or
        // deletion, as a live run's does. A reparse point is opened itself, not what it points to.
        ScopedHandle left(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        // The file goes when left closes at the end of this pass.
        if (left.valid()) SetDeleteOnClose(left.get(), true);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace quildor::files
