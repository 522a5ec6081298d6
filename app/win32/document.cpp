/*
 * Holds the document's path and title and tests whether a picked file opens for reading. The open
 * step changes neither member; SetPathName records them separately.
 */
#include "document.h"

#include "quildor/wide_text.h"
#include "window_rules.h"
#include "windows_headers.h"

CQuildorDoc::CQuildorDoc() = default;
CQuildorDoc::~CQuildorDoc() = default;

bool CQuildorDoc::OnNewDocument() {
    // The title stays as it was.
    m_pathName.clear();
    return true;
}

bool CQuildorDoc::OnOpenDocument(const std::wstring& path, std::string& error) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        using quildor::form::OpenFailure;
        // Read at once, before another call can replace the thread's error code.
        const DWORD reason = ::GetLastError();
        const OpenFailure failure = reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND
                                        ? OpenFailure::NotFound
                                    : reason == ERROR_ACCESS_DENIED ? OpenFailure::AccessDenied
                                                                    : OpenFailure::Other;
        error = quildor::form::OpenFailureText(failure, quildor::Utf8FromWide(path));
        return false;
    }
    ::CloseHandle(file);
    return true;
}

void CQuildorDoc::SetPathName(const std::wstring& path) {
    m_pathName = path;
    // The colon covers drive-relative paths: "C:t.csv" and "C:\data\t.csv" both give "t.csv". A
    // path ending in a separator gives an empty title.
    const std::size_t name = path.find_last_of(L"\\/:");
    m_title = name == std::wstring::npos ? path : path.substr(name + 1);
}
