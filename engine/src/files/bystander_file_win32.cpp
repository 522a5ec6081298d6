// A file read as a bystander on Windows: shared for reading, writing and
// deleting, so that nobody is kept out while it is open, and the access
// time kept as it was for every read through the handle.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>

#include "files/bystander_file.h"
#include "quildor/wide_text.h"

namespace quildor::files {
namespace {

SystemError ErrorOf(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) reason = Utf8FromWide(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (reason.empty()) reason = "error " + std::to_string(code);
    return {static_cast<int>(code), reason};
}

// The path made absolute under the long-path prefix, as the file layer
// names files, so that a path of any length opens.
std::wstring LongPath(const std::string& utf8) {
    const std::wstring path = WideFromUtf8(utf8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenShared(const std::wstring& path, DWORD access) {
    return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
}

}  // namespace

struct BystanderFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    }
};

BystanderFile::BystanderFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
BystanderFile::BystanderFile(BystanderFile&&) noexcept = default;
BystanderFile& BystanderFile::operator=(BystanderFile&&) noexcept = default;
BystanderFile::~BystanderFile() = default;

std::optional<BystanderFile> BystanderFile::Open(const std::string& path, SystemError& error) {
    const std::wstring name = LongPath(path);
    auto handle = std::make_unique<Handle>();
    // The right to write the attributes is what lets the handle keep the
    // access time (it writes no data; sharing is not asked of others for
    // it). Where the file's access list denies it, the file is read as any
    // reader reads it.
    handle->file = OpenShared(name, GENERIC_READ | FILE_WRITE_ATTRIBUTES);
    bool keepsAccessTime = handle->file != INVALID_HANDLE_VALUE;
    if (!keepsAccessTime && ::GetLastError() == ERROR_ACCESS_DENIED) handle->file = OpenShared(name, GENERIC_READ);
    if (handle->file == INVALID_HANDLE_VALUE) {
        error = ErrorOf(::GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle->file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle->file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = {ERROR_BAD_FILE_TYPE, "not a file on a disk"};
        return std::nullopt;
    }
    if (keepsAccessTime) {
        // All ones: no read through this handle changes the access time.
        FILETIME unchanged{0xFFFFFFFF, 0xFFFFFFFF};
        ::SetFileTime(handle->file, nullptr, &unchanged, nullptr);
    }
    return BystanderFile(std::move(handle));
}

std::optional<std::size_t> BystanderFile::Read(char* data, std::size_t size, SystemError& error) {
    DWORD got = 0;
    const DWORD ask = size > INT_MAX ? INT_MAX : static_cast<DWORD>(size);
    if (!::ReadFile(m_handle->file, data, ask, &got, nullptr)) {
        error = ErrorOf(::GetLastError());
        return std::nullopt;
    }
    return got;
}

}  // namespace quildor::files
