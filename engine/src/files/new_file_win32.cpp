// The new file on Windows: hidden beside the target under a name that
// carries the target's (policy::TemporaryName, policy::FinishedName),
// refused where the policy says so (policy::RefusalFor), deleted with its
// handle until it is committed, flushed, then given the target's name in
// one step.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "files/file_layer.h"
#include "files/file_layer_win32.h"
#include "files/kept_metadata_win32.h"
#include "files/left_files_win32.h"
#include "files/replace_policy.h"
#include "files/test_seam.h"
#include "quildor/wide_text.h"
#include "tasks/background_task.h"

namespace quildor::files {

struct NewFile::Handle {
    ScopedHandle file;
    bool direct = false;          // writing into standard output
    bool standardOutput = false;  // not ours to close
    bool targetExisted = false;
    DWORD keptAttributes = FILE_ATTRIBUTE_ARCHIVE;  // what the file shows once in place
    FILETIME created{};                             // the replaced file's creation time; zero: the new file's own
    std::wstring finalPath;                         // the target, as the system's calls take it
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

bool IsDevicePath(const std::wstring& path) { return path.rfind(L"\\\\.\\", 0) == 0; }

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

// The new content: hidden beside the target, marked as being written, and
// deleted with its handle, also when the process is ended, until it is
// committed. Its name says whose it is, where there is room for that.
bool OpenHidden(NewFile::Handle& h, SystemError& error) {
    const std::size_t nameStart = h.finalPath.find_last_of(L'\\') + 1;
    const std::wstring folder = h.finalPath.substr(0, nameStart);
    const std::wstring targetName = h.finalPath.substr(nameStart);
    const std::string target = Utf8FromWide(targetName);
    for (int attempt = 0; attempt < 100 && !h.file.valid(); ++attempt) {
        h.temporaryPath =
            folder + WideFromUtf8(policy::FinishedName(policy::TemporaryName(), target, targetName.size()));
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
    if (!KeepOldSecurity(handle->file.get(), old.security, error)) return std::nullopt;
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
    if (!KeepBasicInfo(h.file.get(), h.keptAttributes, h.created) || !::FlushFileBuffers(h.file.get())) {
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

namespace testing {
void RefuseUnnamedFiles(bool) {}
void FailNextReplace(unsigned long code) { g_failNextReplace = static_cast<DWORD>(code); }
}  // namespace testing

}  // namespace quildor::files
