// The file layer on Windows: wide-character calls, paths of any length, the
// table opened without sharing, and the new file kept hidden and deleted
// with its handle until it replaces the target. Here the text conversions,
// the paths, the table, a path's facts and the scratch files; the new file
// in new_file_win32.cpp, what it keeps of the old one in
// kept_metadata_win32.cpp, the left files of ended runs in
// left_files_win32.cpp.
#include "files/file_layer_win32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "files/file_layer.h"
#include "files/replace_policy.h"
#include "quildor/wide_text.h"

namespace quildor {

// Turns the program's UTF-8 paths into wide system paths, opens them and answers with facts, names
// or bytes. Files opened for their facts go through OpenForQuery, files opened for their content
// through OpenForReading, and a ScopedHandle closes either on the way out. Failures are taken from
// the thread's last-error code, which has to be read before another system call replaces it.
// InputFile and ScratchFile both read through ReadSome; a scratch file is written, rewound and
// read back through one handle.
std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, the second converts. As the size is given, no terminating zero
    // is counted: the two bytes of "é" give a length of 1. With flags 0, malformed bytes become
    // replacement characters instead of failing the call.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    // The system call treats a size of 0 as an error, so empty text is answered before it.
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

namespace files {
namespace {

// Any file or folder, for its identity or its attributes: no access to its
// content asked, so no sharing is in the way.
HANDLE OpenForQuery(const std::wstring& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it the query
    // would work for files alone.
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 2 and low 0x10 give 0x200000010. The index is unique only within one volume, so the
    // serial number goes with it.
    return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return IdentityFrom(info);
}

FileFacts FactsOfHandle(HANDLE handle) {
    FileFacts facts;
    BY_HANDLE_FILE_INFORMATION info;
    // Pipes, consoles and other devices have no disk facts; they come back as Other with the
    // remaining fields at their defaults, as does a disk handle whose information cannot be read.
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
        facts.kind = FileFacts::Kind::Other;
        return facts;
    }
    facts.kind =
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileFacts::Kind::Folder : FileFacts::Kind::RegularFile;
    facts.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.identity = IdentityFrom(info);
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The last write time stays in Windows' own unit, steps of 100 nanoseconds since 1601, joined
    // from two halves like the size.
    facts.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    return facts;
}

std::wstring TemporaryName() { return WideFromUtf8(policy::TemporaryName()); }

// Up to `size` bytes; 0 at the end; nothing on a read fault.
std::optional<std::size_t> ReadSome(HANDLE handle, char* data, std::size_t size, SystemError& error) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count. Uncapped, a size of 4 GiB would be cut to 0 and the empty
    // read would look like the end of the file; capped, it reads at most 1 GiB and the caller asks
    // again.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle, data, chunk, &got, nullptr)) {
        const DWORD code = ::GetLastError();
        // A pipe whose writer has closed reports a broken pipe; that counts as the end, not as a
        // fault.
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
        error = ErrorFrom(code);
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

}  // namespace

SystemError ErrorFrom(DWORD code) {
    // FormatMessageW allocates this buffer itself, so it is released with LocalFree once the text
    // is copied. IGNORE_INSERTS leaves placeholders such as %1 as they are, because no arguments
    // are passed for them.
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) reason = Utf8FromWide(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
    // System messages end with a line break: "Access is denied.\r\n" becomes "Access is denied.",
    // ready to stand inside a longer sentence. A code without any text becomes, for example,
    // "error 1234".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (reason.empty()) reason = "error " + std::to_string(code);
    return {static_cast<int>(code), reason};
}

// Call this directly after the call that failed; a system call in between may replace the code.
SystemError LastError() { return ErrorFrom(::GetLastError()); }

std::wstring SystemPath(const std::string& utf8) {
    const std::wstring path = WideFromUtf8(utf8);
    // Windows takes a path under this prefix literally, so one that already has it is neither
    // resolved nor prefixed twice.
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    // Asked with no buffer, the call returns the size including the terminating zero; asked with
    // one, the length without it. "C:\a" gives 5, then 4. A second answer of 5 or more means the
    // path no longer fits, as when the current directory changed in between, and the path is used
    // as written.
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device
    // The two leading backslashes give way to the UNC prefix: "\\server\share\f" becomes
    // "\\?\UNC\server\share\f". The device test stands before this one because "\\.\" also starts
    // with two backslashes.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Gives a refusal decided by the policy the same shape as a system error, so callers report both
// in one way. None gives a default SystemError.
SystemError RefusalError(policy::Refusal refusal) {
    switch (refusal) {
        case policy::Refusal::Folder:
        case policy::Refusal::ReadOnly: return ErrorFrom(ERROR_ACCESS_DENIED);
        case policy::Refusal::NotAFile: return {ERROR_BAD_FILE_TYPE, "not a file on a disk"};
        case policy::Refusal::TheTable: return {ERROR_SHARING_VIOLATION, "this is the table being read"};
        case policy::Refusal::DeviceName: return {ERROR_INVALID_NAME, "a name Windows keeps for a device or a stream"};
        case policy::Refusal::None: break;
    }
    return {};
}

// The file goes when the handle is closed, not at this call, so a later call with false can still
// keep it. The handle must have been opened with DELETE access.
bool SetDeleteOnClose(HANDLE handle, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size, SystemError& error) {
    while (size > 0) {
        // WriteFile also counts in 32 bits, and an uncapped 4 GiB would become a write of 0 bytes
        // that never advances the loop. 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, data, chunk, &written, nullptr)) {
            error = LastError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// ---- paths and folders ----

bool IsMissingFileError(const SystemError& error) {
    // The second code comes when a folder on the way to the file is missing, not just the file
    // itself.
    return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

bool IsNameTakenError(const SystemError& error) {
    // Windows has two codes for this: creating a new file over an old one gives ERROR_FILE_EXISTS,
    // while making a folder or moving a file gives ERROR_ALREADY_EXISTS.
    return error.code == ERROR_ALREADY_EXISTS || error.code == ERROR_FILE_EXISTS;
}

char PathSeparator() { return '\\'; }
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Resolves like SystemPath but adds no long-path prefix, so the result keeps its ordinary form. If
// the system cannot resolve the path, it comes back unchanged.
std::string AbsolutePath(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return Utf8FromWide(full);
}

std::optional<std::string> CurrentDirectory() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring directory(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, directory.data());
    if (length == 0 || length >= needed) return std::nullopt;
    directory.resize(length);
    return Utf8FromWide(directory);
}

// A failure is not reported. The current directory belongs to the whole process, so relative paths
// given to SystemPath afterwards resolve against the new one.
void EnterDirectory(const std::string& directory) { (void)::SetCurrentDirectoryW(WideFromUtf8(directory).c_str()); }

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::wstring pattern = SystemPath(folder);
    // A drive root already ends in a backslash: "C:\" becomes "\\?\C:\*", while "C:\data" becomes
    // "\\?\C:\data\*".
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    // A folder that cannot be read has no names; memory that ran out is no
    // answer about the folder.
    if (search == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Asks the folder for the entry, so the name comes back in the letter case it was stored with:
// "README.TXT" may give "ReadMe.txt". Where nothing is found, the name is taken from the path
// itself.
std::string StoredName(const std::string& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(SystemPath(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return NameOf(path);
    ::FindClose(search);
    return Utf8FromWide(found.cFileName);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    ScopedHandle handle(OpenForQuery(SystemPath(path)));
    if (!handle.valid()) return std::nullopt;
    return IdentityOfHandle(handle.get());
}

// ---- the table ----

struct InputFile::Handle {
    ScopedHandle file;
};

InputFile::InputFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
// The destructor and the moves are defaulted here, below Handle, because destroying the unique_ptr
// needs the complete type.
InputFile::~InputFile() = default;

namespace {

// Opens PATH (a system path) for reading, shared as SHARE says; where asked,
// also with the right to write its attributes, which lets the handle keep
// the access time as it was for every read through it (a file whose access
// list denies that right is read as any reader reads it).
HANDLE OpenForReading(const std::wstring& path, DWORD share, AccessTime accessTime) {
    const auto open = [&](DWORD access) {
        return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    };
    if (accessTime == AccessTime::Kept) {
        const HANDLE file = open(GENERIC_READ | FILE_WRITE_ATTRIBUTES);
        if (file != INVALID_HANDLE_VALUE) {
            // All ones: no read through this handle changes the access time.
            FILETIME unchanged{0xFFFFFFFF, 0xFFFFFFFF};
            ::SetFileTime(file, nullptr, &unchanged, nullptr);
            return file;
        }
        // Only a denied right is worth a second try with reading alone. Other failures, such as a
        // sharing violation, go to the caller with their error code still in place.
        if (::GetLastError() != ERROR_ACCESS_DENIED) return file;
    }
    return open(GENERIC_READ);
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::string& path, SystemError* error, AccessTime accessTime,
                                         Sharing sharing) {
    // Without sharing, nobody else can open the file while it is read, and
    // it cannot be opened while somebody else has it open.
    const DWORD share = sharing == Sharing::All ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    auto handle = std::make_unique<Handle>();
    handle->file.Reset(OpenForReading(SystemPath(path), share, accessTime));
    if (!handle->file.valid()) {
        if (error) *error = LastError();
        return std::nullopt;
    }
    // CreateFileW also opens devices and pipes by name. Returning here destroys the handle and so
    // closes what was opened.
    if (FactsOfHandle(handle->file.get()).kind != FileFacts::Kind::RegularFile) {
        if (error) *error = RefusalError(policy::Refusal::NotAFile);
        return std::nullopt;
    }
    return InputFile(std::move(handle));
}

std::optional<std::size_t> InputFile::Read(char* data, std::size_t size, SystemError& error) {
    // After Close a read answers 0, the same as at the end of the file, and Facts gives default
    // facts.
    if (!m_handle->file.valid()) return 0;
    return ReadSome(m_handle->file.get(), data, size, error);
}

FileFacts InputFile::Facts() const {
    if (!m_handle->file.valid()) return {};
    return FactsOfHandle(m_handle->file.get());
}

std::optional<FileFacts> FactsOf(const std::string& path, SystemError& error) {
    ScopedHandle handle(OpenForQuery(SystemPath(path)));
    if (handle.valid()) return FactsOfHandle(handle.get());
    const DWORD code = ::GetLastError();
    // A missing file is an answer, given as default facts. A missing folder on the way to it is an
    // error, unlike in IsMissingFileError, which accepts both codes.
    if (code == ERROR_FILE_NOT_FOUND) return FileFacts{};
    error = ErrorFrom(code);
    return std::nullopt;
}

bool InputFile::IsOpen() const { return m_handle->file.valid(); }

void InputFile::Close() { m_handle->file.Reset(); }

// ---- scratch files ----

struct ScratchFile::Handle {
    ScopedHandle file;
};

ScratchFile::ScratchFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ScratchFile::ScratchFile(ScratchFile&&) noexcept = default;
ScratchFile& ScratchFile::operator=(ScratchFile&&) noexcept = default;
ScratchFile::~ScratchFile() = default;

std::string ScratchFile::Folder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    // The fallback is wording for a message, not a path that can be opened.
    if (length == 0 || length > MAX_PATH) return "the temporary folder";
    return Utf8FromWide(std::wstring_view(folder, length));
}

std::optional<ScratchFile> ScratchFile::Create(SystemError& error) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        error = LastError();
        return std::nullopt;
    }
    auto handle = std::make_unique<Handle>();
    // Another name is tried only when the last one was taken, up to 100 times; any other failure
    // would meet the next name too.
    for (int attempt = 0; attempt < 100 && !handle->file.valid(); ++attempt) {
        // GetTempPathW ends its answer with a backslash, so the name is simply appended.
        const std::wstring path = std::wstring(folder, length) + TemporaryName();
        // CREATE_NEW never opens an existing file, a share mode of 0 keeps others out, and the
        // system deletes the file when the handle closes, even if the process ends abruptly.
        handle->file.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                         nullptr));
        if (!handle->file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!handle->file.valid()) {
        error = LastError();
        return std::nullopt;
    }
    return ScratchFile(std::move(handle));
}

bool ScratchFile::Write(const char* data, std::size_t size, SystemError& error) {
    return WriteAll(m_handle->file.get(), data, size, error);
}

// Writing and reading share one file position, so this must come between the last Write and the
// first Read; otherwise the read starts at the end and finds nothing.
bool ScratchFile::Rewind(SystemError& error) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(m_handle->file.get(), start, nullptr, FILE_BEGIN)) return true;
    error = LastError();
    return false;
}

std::optional<std::size_t> ScratchFile::Read(char* data, std::size_t size, SystemError& error) {
    return ReadSome(m_handle->file.get(), data, size, error);
}

std::string SystemCodePageText(std::string_view utf8, std::string& unrepresentable) {
    unrepresentable.clear();
    const std::wstring wide = WideFromUtf8(utf8);
    const auto convert = [](std::wstring_view text, BOOL* lost) {
        if (text.empty()) return std::string();
        const int size = static_cast<int>(text.size());
        // WC_NO_BEST_FIT_CHARS makes a character without an exact match count as lost, instead of
        // quietly becoming a look-alike.
        const int length =
            ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, nullptr, lost);
        std::string bytes(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), length, nullptr, lost);
        return bytes;
    };
    BOOL lost = FALSE;
    std::string bytes = convert(wide, &lost);
    if (lost) {
        // Find the character: one at a time, a surrogate pair as one.
        for (std::size_t i = 0; i < wide.size();) {
            // A character beyond U+FFFF takes two units: U+1F600 is D83D DE00. Testing the halves
            // apart would report half a character. The search stops at the first one lost.
            const std::size_t length = (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size()) ? 2 : 1;
            BOOL missing = FALSE;
            convert(std::wstring_view(wide).substr(i, length), &missing);
            if (missing) {
                unrepresentable = Utf8FromWide(std::wstring_view(wide).substr(i, length));
                break;
            }
            i += length;
        }
    }
    return bytes;
}

}  // namespace files
}  // namespace quildor
