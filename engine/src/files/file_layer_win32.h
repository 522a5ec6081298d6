#pragma once

// What the parts of the Windows backend share: the system's headers, the
// system's words for an error, paths as its calls take them, handles that
// close themselves, whole writes and the flag that deletes a file with its
// handle.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <string>

#include "files/file_layer.h"
#include "files/replace_policy.h"

namespace quildor::files {

// The system's words for an error, without the line break it ends with.
SystemError ErrorFrom(DWORD code);
SystemError LastError();

// A path as Windows' own calls take it, whatever its length: made absolute
// against the current directory, with backslashes, under the long-path
// prefix ("\\?\C:\..." or "\\?\UNC\server\share\...").
std::wstring SystemPath(const std::string& utf8);

SystemError RefusalError(policy::Refusal refusal);

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(m_handle);
        m_handle = handle;
    }
    HANDLE Release() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE m_handle;
};

bool SetDeleteOnClose(HANDLE handle, bool remove);

bool WriteAll(HANDLE handle, const char* data, std::size_t size, SystemError& error);

}  // namespace quildor::files
