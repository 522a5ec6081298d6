// The file layer on Windows: wide-character calls, paths of any length, the
// table opened without sharing, and the new file kept hidden and deleted
// with its handle until it replaces the target.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "files/file_layer.h"
#include "files/replace_policy.h"
#include "files/test_seam.h"
#include "quildor/wide_text.h"
#include "tasks/background_task.h"

namespace quildor {

std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

namespace files {
namespace {

// The system's words for an error, without the line break it ends with.
SystemError ErrorFrom(DWORD code) {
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

SystemError LastError() { return ErrorFrom(::GetLastError()); }

// A path as Windows' own calls take it, whatever its length: made absolute
// against the current directory, with backslashes, under the long-path
// prefix ("\\?\C:\..." or "\\?\UNC\server\share\...").
std::wstring SystemPath(const std::string& utf8) {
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

bool IsDevicePath(const std::wstring& path) { return path.rfind(L"\\\\.\\", 0) == 0; }

// Any file or folder, for its identity or its attributes: no access to its
// content asked, so no sharing is in the way.
HANDLE OpenForQuery(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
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
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
        facts.kind = FileFacts::Kind::Other;
        return facts;
    }
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileFacts::Kind::Folder
                                                                     : FileFacts::Kind::RegularFile;
    facts.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.identity = IdentityFrom(info);
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    return facts;
}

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

std::wstring TemporaryName() { return WideFromUtf8(policy::TemporaryName()); }

bool SetDeleteOnClose(HANDLE handle, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size, SystemError& error) {
    while (size > 0) {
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

// Up to `size` bytes; 0 at the end; nothing on a read fault.
std::optional<std::size_t> ReadSome(HANDLE handle, char* data, std::size_t size, SystemError& error) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle, data, chunk, &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
        error = ErrorFrom(code);
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

}  // namespace

// ---- paths and folders ----

bool IsMissingFileError(const SystemError& error) {
    return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

bool IsNameTakenError(const SystemError& error) {
    return error.code == ERROR_ALREADY_EXISTS || error.code == ERROR_FILE_EXISTS;
}

char PathSeparator() { return '\\'; }
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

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

void EnterDirectory(const std::string& directory) {
    (void)::SetCurrentDirectoryW(WideFromUtf8(directory).c_str());
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::wstring pattern = SystemPath(folder);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, 0);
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
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::Open(const std::string& path, SystemError* error) {
    // No sharing: while the table is read nobody else can open it, and it
    // cannot be opened while somebody else has it open.
    auto handle = std::make_unique<Handle>();
    handle->file.Reset(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle->file.valid()) {
        if (error) *error = LastError();
        return std::nullopt;
    }
    if (FactsOfHandle(handle->file.get()).kind != FileFacts::Kind::RegularFile) {
        if (error) *error = RefusalError(policy::Refusal::NotAFile);
        return std::nullopt;
    }
    return InputFile(std::move(handle));
}

std::optional<std::size_t> InputFile::Read(char* data, std::size_t size, SystemError& error) {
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
    if (code == ERROR_FILE_NOT_FOUND) return FileFacts{};
    error = ErrorFrom(code);
    return std::nullopt;
}

bool InputFile::IsOpen() const { return m_handle->file.valid(); }

void InputFile::Close() { m_handle->file.Reset(); }

// ---- the new file ----

namespace {

// The security of the file a replacement stands in for, as the system gave it.
struct OldSecurity {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    PSID group = nullptr;
    bool protectedDacl = false;
    OldSecurity() = default;
    OldSecurity(const OldSecurity&) = delete;
    OldSecurity& operator=(const OldSecurity&) = delete;
    ~OldSecurity() {
        if (descriptor) ::LocalFree(descriptor);
    }
};

// What a replaced file had that its replacement takes over, as the
// system's own replace keeps it: attributes, creation time, access list,
// and owner and group where this user may set them.
struct OldFile {
    DWORD attributes = 0;
    FILETIME created{};
    OldSecurity security;
};

}  // namespace

struct NewFile::Handle {
    ScopedHandle file;
    bool direct = false;          // writing into standard output
    bool standardOutput = false;  // not ours to close
    bool targetExisted = false;
    DWORD keptAttributes = FILE_ATTRIBUTE_ARCHIVE;  // what the file shows once in place
    FILETIME created{};           // the replaced file's creation time; zero: the new file's own
    std::wstring finalPath;       // the target, as the system's calls take it
    // The hidden new file beside it, until it has the target's name: ours
    // to delete while this is set. Set before the file bears the name.
    std::wstring temporaryPath;
    // What is written goes on to the disk while the rest follows (see Write).
    std::uint64_t unflushed = 0;  // bytes written since the last flush began
    BackgroundTask flusher;

    ~Handle() { Drop(); }

    void Drop() {
        flusher.Wait();  // before the handle goes
        if (standardOutput) {
            file.Release();
        } else if (file.valid() && !temporaryPath.empty()) {
            // Deleted as its handle closes.
            SetDeleteOnClose(file.get(), true);
        }
        file.Reset();
        if (!temporaryPath.empty()) ::DeleteFileW(temporaryPath.c_str());
        temporaryPath.clear();
    }
};

NewFile::NewFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;
NewFile::~NewFile() = default;

NewFile NewFile::StandardOutput() {
    auto handle = std::make_unique<Handle>();
    // The file's bytes as they are: no text mode in between.
    handle->file.Reset(::GetStdHandle(STD_OUTPUT_HANDLE));
    handle->direct = true;
    handle->standardOutput = true;
    return NewFile(std::move(handle));
}

namespace {

std::atomic<DWORD> g_failNextReplace{0};

// FILE_RENAME_INFO as both of its classes take it: the classic one reads
// the first byte as ReplaceIfExists, the newer (FileRenameInfoEx) the
// first four as flags.
struct RenameRequest {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
};
static_assert(offsetof(RenameRequest, rootDirectory) == offsetof(FILE_RENAME_INFO, RootDirectory));
static_assert(offsetof(RenameRequest, fileName) == offsetof(FILE_RENAME_INFO, FileName));
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// Gives the open file the name PATH in one step of the system's, over a
// file of that name where REPLACE says so: at every moment the name holds
// the file it held or this one. The newer call also replaces a file that
// others have open; where the system or its file system lacks it, the
// classic one.
bool RenameOpenFile(HANDLE file, const std::wstring& path, bool replace, SystemError& error) {
    const std::size_t nameBytes = path.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(RenameRequest) + nameBytes);
    auto* request = reinterpret_cast<RenameRequest*>(buffer.data());
    request->flags = replace ? kRenameReplaceIfExists | kRenamePosixSemantics : 0;
    request->rootDirectory = nullptr;
    request->fileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(request->fileName, path.data(), nameBytes);
    if (::SetFileInformationByHandle(file, kFileRenameInfoEx, request, static_cast<DWORD>(buffer.size()))) {
        return true;
    }
    request->flags = replace ? 1 : 0;
    if (::SetFileInformationByHandle(file, FileRenameInfo, request, static_cast<DWORD>(buffer.size()))) return true;
    error = LastError();
    return false;
}

// The attributes the replaced file had that a file keeps.
DWORD KeptAttributes(DWORD old) {
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// What the replaced file has that its replacement takes over, read through
// the handle opened to check it.
void ReadOldFile(HANDLE target, OldFile& old) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(target, &info)) {
        old.attributes = info.dwFileAttributes;
        old.created = info.ftCreationTime;
    }
    OldSecurity& security = old.security;
    if (::GetSecurityInfo(target, SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                          &security.owner, &security.group, &security.dacl, nullptr,
                          &security.descriptor) != ERROR_SUCCESS) {
        // A file system without security: nothing to keep.
        security.descriptor = nullptr;
        security.dacl = nullptr;
        security.owner = security.group = nullptr;
        return;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (::GetSecurityDescriptorControl(security.descriptor, &control, &revision)) {
        security.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
    }
}

// The target's facts and the refusal they call for; an existing file is
// opened for writing as the replacement will open it, so that a read-only
// file or one another program holds fails here, before anything is read.
std::optional<FileFacts> CheckTarget(const std::string& name, const std::wstring& path, const ProtectedFile& keep,
                                     OldFile& old, SystemError& error) {
    if (policy::IsDeviceOrStreamName(name) || IsDevicePath(path)) {
        error = RefusalError(policy::Refusal::DeviceName);
        return std::nullopt;
    }
    const std::optional<FileFacts> facts = FactsOf(Utf8FromWide(path), error);
    if (!facts) return std::nullopt;
    const policy::Refusal refusal = policy::RefusalFor(*facts, NameOf(name), IdentityOf(FolderOf(name)), keep);
    if (refusal != policy::Refusal::None) {
        error = RefusalError(refusal);
        return std::nullopt;
    }
    if (facts->kind == FileFacts::Kind::RegularFile) {
        ScopedHandle target(::CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!target.valid()) {
            error = LastError();
            return std::nullopt;
        }
        ReadOldFile(target.get(), old);
    }
    return facts;
}

// Removes what runs that were ended before their file took the name TARGET
// left in FOLDER (a power cut, or an end between the steps of a commit),
// now that this run's file holds that name: files of this program written
// for TARGET, in any case, that no live run holds (a live run holds its own
// open without sharing). Files written for any other name are not touched.
void RemoveLeftFilesOf(const std::wstring& folder, const std::string& target) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW((folder + L".quildor-*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !policy::IsLeftFileOf(Utf8FromWide(found.cFileName), target, true)) {
            continue;
        }
        const std::wstring path = folder + found.cFileName;
        ScopedHandle left(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (left.valid()) SetDeleteOnClose(left.get(), true);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The new content: hidden beside the target, marked as being written, and
// deleted with its handle, also when the process is ended, until it is
// committed. Its name says whose it is, where there is room for that.
bool OpenHidden(NewFile::Handle& h, SystemError& error) {
    const std::size_t nameStart = h.finalPath.find_last_of(L'\\') + 1;
    const std::wstring folder = h.finalPath.substr(0, nameStart);
    const std::wstring targetName = h.finalPath.substr(nameStart);
    const std::string target = Utf8FromWide(targetName);
    for (int attempt = 0; attempt < 100 && !h.file.valid(); ++attempt) {
        h.temporaryPath = folder + WideFromUtf8(policy::FinishedName(policy::TemporaryName(), target, targetName.size()));
        const DWORD access = GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES | READ_CONTROL | WRITE_DAC;
        h.file.Reset(::CreateFileW(h.temporaryPath.c_str(), access, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (h.file.valid()) break;
        const DWORD code = ::GetLastError();
        h.temporaryPath.clear();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            error = ErrorFrom(code);
            return false;
        }
    }
    if (!h.file.valid()) {
        error = ErrorFrom(ERROR_FILE_EXISTS);
        return false;
    }
    if (!SetDeleteOnClose(h.file.get(), true)) {
        error = LastError();
        return false;
    }
    return true;
}

// The replaced file's access list on the new one, from the start, or no new
// file: one that others could read now, or its owner no longer, is no
// success. Its owner and group where this user may give them.
bool KeepOldSecurity(NewFile::Handle& h, const OldSecurity& old, SystemError& error) {
    if (!old.descriptor) return true;
    if (old.dacl) {
        const SECURITY_INFORMATION which =
            DACL_SECURITY_INFORMATION |
            (old.protectedDacl ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
        const DWORD code = ::SetSecurityInfo(h.file.get(), SE_FILE_OBJECT, which, nullptr, nullptr, old.dacl, nullptr);
        if (code != ERROR_SUCCESS) {
            error = ErrorFrom(code);
            error.reason = "its access list could not be kept: " + error.reason;
            return false;
        }
    }
    (void)::SetSecurityInfo(h.file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                            old.owner, old.group, nullptr, nullptr);
    return true;
}

}  // namespace

std::optional<NewFile> NewFile::Create(const std::string& name, const ProtectedFile& keep, SystemError& error) {
    if (name.empty() || IsPathSeparator(name.back())) {
        error = RefusalError(policy::Refusal::Folder);
        return std::nullopt;
    }
    auto handle = std::make_unique<Handle>();
    handle->finalPath = SystemPath(name);
    OldFile old;
    const std::optional<FileFacts> target = CheckTarget(name, handle->finalPath, keep, old, error);
    if (!target) return std::nullopt;
    if (target->kind == FileFacts::Kind::RegularFile) {
        handle->targetExisted = true;
        handle->keptAttributes = KeptAttributes(old.attributes);
        handle->created = old.created;
    }
    if (!OpenHidden(*handle, error)) return std::nullopt;
    if (!KeepOldSecurity(*handle, old.security, error)) return std::nullopt;
    return NewFile(std::move(handle));
}

// Windows has no call that starts the disk on what is written without
// waiting for it, as Linux has (sync_file_range): a flush on a thread of its
// own does that, each time this much more is written and the last flush is
// done, so that the flush before the commit has little left to wait for.
constexpr std::uint64_t kFlushEvery = 4 << 20;

bool NewFile::Write(const char* data, std::size_t size, SystemError& error) {
    Handle& h = *m_handle;
    if (!WriteAll(h.file.get(), data, size, error)) return false;
    if (h.direct) return true;
    h.unflushed += size;
    if (h.unflushed >= kFlushEvery && !h.flusher.Busy()) {
        h.unflushed = 0;
        const HANDLE file = h.file.get();
        try {
            // Only a head start: the commit's own flush says whether it all got there.
            h.flusher.Start([file] { (void)::FlushFileBuffers(file); });
        } catch (...) {
            // No head start then.
        }
    }
    return true;
}

namespace {

// The system's words for an error once the file is in place: nothing may
// fail then, so where there is no memory for the words only the code is
// kept.
void SayAfterTheReplace(SystemError& error, DWORD code) noexcept {
    error.code = static_cast<int>(code);
    try {
        error.reason = ErrorFrom(code).reason;
    } catch (const std::bad_alloc&) {
        error.reason.clear();
    }
}

// The test's failure in place of the system's rename, where one is asked.
bool RenameOverTarget(NewFile::Handle& h, SystemError& error) {
    if (const DWORD code = g_failNextReplace.exchange(0)) {
        error = ErrorFrom(code);
        return false;
    }
    return RenameOpenFile(h.file.get(), h.finalPath, h.targetExisted, error);
}

}  // namespace

// The content on disk; then the file shows what the replaced one showed
// (its attributes, not hidden unless that one was, no longer marked as
// being written, its creation time) and that is on disk too; then it is no
// longer deleted with its handle; then it takes the target's name in one
// step. Ended before that step, the run leaves the target as it was, and
// at most a finished file whose name says whose it is, which the next run
// that writes the same target removes (RemoveLeftFilesOf).
NewFile::Committed NewFile::Commit(SystemError& error) {
    Handle& h = *m_handle;
    const auto failed = [&](Committed how) {
        h.Drop();
        return how;
    };
    if (h.direct) return Committed::Yes;
    h.flusher.Wait();
    testing::ReachedCommitStep("written");
    if (!::FlushFileBuffers(h.file.get())) {
        error = LastError();
        return failed(Committed::ContentFailed);
    }
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = h.keptAttributes;
    basic.CreationTime.LowPart = h.created.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(h.created.dwHighDateTime);
    if (!::SetFileInformationByHandle(h.file.get(), FileBasicInfo, &basic, sizeof basic) ||
        !::FlushFileBuffers(h.file.get())) {
        error = LastError();
        return failed(Committed::ContentFailed);
    }
    testing::ReachedCommitStep("kept");
    if (!SetDeleteOnClose(h.file.get(), false)) {
        error = LastError();
        return failed(Committed::ContentFailed);
    }
    testing::ReachedCommitStep("finished");
    testing::ReachedCommitStep("replacing");
    if (!RenameOverTarget(h, error)) return failed(Committed::NotReplaced);
    h.temporaryPath.clear();
    testing::ReachedCommitStep("replaced");
    // The new entry on disk too, as far as the file's own flush takes it.
    const bool flushed = ::FlushFileBuffers(h.file.get()) != 0;
    const DWORD flushError = ::GetLastError();
    const bool closed = ::CloseHandle(h.file.Release()) != 0;
    const DWORD closeError = ::GetLastError();
    try {
        const std::size_t nameStart = h.finalPath.find_last_of(L'\\') + 1;
        RemoveLeftFilesOf(h.finalPath.substr(0, nameStart), Utf8FromWide(h.finalPath.substr(nameStart)));
    } catch (const std::bad_alloc&) {
        // What ended runs left stays until the next run: the file is in place.
    }
    if (!flushed || !closed) {
        SayAfterTheReplace(error, flushed ? closeError : flushError);
        return Committed::YesNotDurable;
    }
    return Committed::Yes;
}

void NewFile::Discard() { m_handle->Drop(); }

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
    for (int attempt = 0; attempt < 100 && !handle->file.valid(); ++attempt) {
        const std::wstring path = std::wstring(folder, length) + TemporaryName();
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
        const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                                 nullptr, lost);
        std::string bytes(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), length, nullptr,
                              lost);
        return bytes;
    };
    BOOL lost = FALSE;
    std::string bytes = convert(wide, &lost);
    if (lost) {
        // Find the character: one at a time, a surrogate pair as one.
        for (std::size_t i = 0; i < wide.size();) {
            const std::size_t length =
                (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size()) ? 2 : 1;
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

namespace testing {
void RefuseUnnamedFiles(bool) {}
void FailNextReplace(unsigned long code) { g_failNextReplace = static_cast<DWORD>(code); }
}  // namespace testing

}  // namespace files
}  // namespace quildor
