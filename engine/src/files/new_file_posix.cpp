// The new file on POSIX systems: made in the target's folder, unnamed or
// under a hidden name (policy::TemporaryName, policy::FinishedName) while
// it is written, refused where the policy says so (policy::RefusalFor),
// synced, then given the target's name in one step.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/file_layer.h"
#include "files/file_layer_posix.h"
#include "files/kept_metadata_posix.h"
#include "files/left_files_posix.h"
#include "files/replace_policy.h"
#include "files/signal_guard_posix.h"
#include "files/test_seam.h"

namespace quildor::files {
namespace {

std::atomic<bool> g_refuseUnnamedFiles{false};

// Follows symbolic links at the end of the path, so that the file they point
// to is replaced and the links stay. Empty when the links go round in circles.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length < 0) return {};
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = (!next.empty() && next[0] == '/') ? next : FolderOf(path) + "/" + next;
    }
    return {};
}

// Moves FROM to TO in FOLDER; where TO must be new, never over a file that
// appeared there meanwhile.
int RenameInFolder(int folder, const std::string& from, const std::string& to, bool mustBeNew) {
#if defined(RENAME_NOREPLACE)
    if (mustBeNew) {
        if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return -1;
    }
#else
    (void)mustBeNew;
#endif
    return ::renameat(folder, from.c_str(), folder, to.c_str());
}

}  // namespace

struct NewFile::Handle {
    int fd = -1;
    int lock = -1;    // holds the lock on a named one (OpenLock)
    int folder = -1;  // the folder it is in
    bool standardOutput = false;
    bool targetExisted = false;
    std::string finalName;  // its name in the folder once committed
    // Its hidden name while it has one: none while an unnamed file
    // (O_TMPFILE) is written, then the finished name, which carries the
    // target's; on a file system without unnamed files, the finished name
    // from the start.
    std::string hiddenName;
    std::string finishedName;  // made ready when the file is made
    off_t written = 0;

    ~Handle() { Drop(); }

    void Drop() {
        if (!hiddenName.empty()) {
            SignalsHeld held;
            ::unlinkat(folder, hiddenName.c_str(), 0);
            named_temporary::Disarm();
            hiddenName.clear();
        }
        if (fd >= 0 && !standardOutput) ::close(fd);
        fd = -1;
        if (lock >= 0) ::close(lock);
        lock = -1;
        if (folder >= 0) ::close(folder);
        folder = -1;
    }
};

NewFile::NewFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;
NewFile::~NewFile() = default;

NewFile NewFile::StandardOutput() {
    IgnoreFileSizeSignal();
    auto handle = std::make_unique<Handle>();
    handle->fd = STDOUT_FILENO;
    handle->standardOutput = true;
    return NewFile(std::move(handle));
}

namespace {

// The folder that will hold the new file, opened for the calls relative to it.
bool OpenFolder(NewFile::Handle& h, const std::string& folderPath, SystemError& error) {
    h.folder = Retrying([&] { return ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
#if defined(O_PATH)
    if (h.folder < 0 && errno == EACCES) {
        // A folder we may write in but not list: it still takes the file.
        h.folder = Retrying([&] { return ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    }
#endif
    if (h.folder >= 0) return true;
    error = ErrorFrom(errno);
    return false;
}

// An unnamed file in the folder. False with no error where the file system
// has none.
bool OpenUnnamed(NewFile::Handle& h, mode_t mode, SystemError& error) {
#if defined(O_TMPFILE)
    if (g_refuseUnnamedFiles) return false;
    h.fd = Retrying([&] { return ::openat(h.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
    if (h.fd >= 0) {
        h.lock = OpenLock(h.fd);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT && errno != EINVAL) error = ErrorFrom(errno);
#else
    (void)h, (void)mode, (void)error;
#endif
    return false;
}

// A file under a hidden name of its own, which carries the target's name,
// locked as this run's, and removed if an ending signal comes before it has
// the target's name. The handle
// holds the name before the file bears it, so that whatever fails after
// removes the file.
bool OpenNamed(NewFile::Handle& h, mode_t mode, SystemError& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        SignalsHeld held;
        std::string temporary = policy::FinishedName(policy::TemporaryName(), h.finalName, h.finalName.size());
        h.fd = Retrying([&] {
            return ::openat(h.folder, temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, mode);
        });
        if (h.fd < 0) {
            if (errno == EEXIST) continue;
            error = ErrorFrom(errno);
            return false;
        }
        h.finishedName = temporary;
        h.hiddenName.swap(temporary);
        named_temporary::Arm(h.folder, h.hiddenName);
        h.lock = OpenLock(h.fd);
        // Another run may have taken it for stale before the lock held;
        // without the lock the name may be another run's file by now.
        if (h.lock >= 0 && NameIsFile(h.folder, h.hiddenName, h.fd)) return true;
        if (h.lock >= 0) ::unlinkat(h.folder, h.hiddenName.c_str(), 0);
        h.hiddenName.clear();
        named_temporary::Disarm();
        ::close(h.fd);
        h.fd = -1;
        if (h.lock >= 0) ::close(h.lock);
        h.lock = -1;
    }
    error = ErrorFrom(EEXIST);
    return false;
}

// The complete unnamed file is linked under its finished name, which says
// whose it is (the plain hidden name where that would be too long for the
// folder). A file written under a hidden name has borne it from the start.
bool NameTheFinished(NewFile::Handle& h, SystemError& error) {
    if (!h.hiddenName.empty()) return true;
    SignalsHeld held;
    const std::string self = "/proc/self/fd/" + std::to_string(h.fd);
    bool linked = ::linkat(AT_FDCWD, self.c_str(), h.folder, h.finishedName.c_str(), AT_SYMLINK_FOLLOW) == 0;
#if defined(AT_EMPTY_PATH)
    // Without /proc, the privileged way.
    if (!linked && errno == ENOENT) {
        linked = ::linkat(h.fd, "", h.folder, h.finishedName.c_str(), AT_EMPTY_PATH) == 0;
    }
#endif
    if (!linked) {
        error = ErrorFrom(errno);
        return false;
    }
    h.hiddenName.swap(h.finishedName);
    named_temporary::Arm(h.folder, h.hiddenName);
    return true;
}

}  // namespace

std::optional<NewFile> NewFile::Create(const std::string& name, const ProtectedFile& keep, SystemError& error) {
    IgnoreFileSizeSignal();
    const auto refuse = [&](SystemError why) -> std::optional<NewFile> {
        error = std::move(why);
        return std::nullopt;
    };
    if (name.empty() || IsPathSeparator(name.back())) return refuse(RefusalError(policy::Refusal::Folder));
    const std::string finalPath = FollowLinks(name);
    if (finalPath.empty()) return refuse(ErrorFrom(ELOOP));
    const std::string folderPath = FolderOf(finalPath);

    auto handle = std::make_unique<Handle>();
    handle->finalName = NameOf(finalPath);
    handle->finishedName = policy::FinishedName(policy::TemporaryName(), handle->finalName, handle->finalName.size());
    if (!OpenFolder(*handle, folderPath, error)) return std::nullopt;

    // One look at the target: its facts for the policy, and for the new file
    // what it must keep.
    struct stat old {};
    const bool exists = ::stat(finalPath.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return refuse(ErrorFrom(errno));
    const policy::Refusal refusal =
        policy::RefusalFor(exists ? FactsFrom(old) : FileFacts{}, handle->finalName, IdentityOf(folderPath), keep);
    if (refusal != policy::Refusal::None) return refuse(RefusalError(refusal));
    if (exists && ::access(finalPath.c_str(), W_OK) != 0) return refuse(ErrorFrom(errno));
    handle->targetExisted = exists;

    const mode_t mode = KeptMode(exists ? &old : nullptr);
    error = {};
    if (!OpenUnnamed(*handle, mode, error)) {
        if (error.code != 0) return std::nullopt;
        // This file system has no unnamed files: a hidden name meanwhile.
        if (!OpenNamed(*handle, mode, error)) return std::nullopt;
    }
    if (!KeepWhatTheOldFileHad(handle->fd, finalPath, exists ? &old : nullptr, mode, error)) return std::nullopt;
    return NewFile(std::move(handle));
}

bool NewFile::Write(const char* data, std::size_t size, SystemError& error) {
    Handle& h = *m_handle;
    const off_t start = h.written;
    if (!WriteAll(h.fd, data, size, error)) return false;
    h.written += static_cast<off_t>(size);
#if defined(__linux__)
    // Let the disk start on what is written while the rest follows, so that
    // the final sync has less to wait for. Only a hint.
    if (!h.standardOutput) (void)::sync_file_range(h.fd, start, h.written - start, SYNC_FILE_RANGE_WRITE);
#else
    (void)start;
#endif
    return true;
}

namespace {

// The system's words for an error once the file is in place: nothing may
// fail then, so where there is no memory for the words only the code is
// kept.
void SayAfterTheReplace(SystemError& error, int code) noexcept {
    error.code = code;
    try {
        error.reason = std::strerror(code);
    } catch (const std::bad_alloc&) {
        error.reason.clear();
    }
}

}  // namespace

NewFile::Committed NewFile::Commit(SystemError& error) {
    Handle& h = *m_handle;
    const auto failed = [&](Committed how, int code) {
        error = ErrorFrom(code);
        h.Drop();
        return how;
    };
    if (h.standardOutput) return Committed::Yes;
    testing::ReachedCommitStep("written");
    // The content, complete and on disk, before it is named finished and
    // before the target changes.
    if (::fsync(h.fd) != 0) return failed(Committed::ContentFailed, errno);
    if (!NameTheFinished(h, error)) {
        h.Drop();
        return Committed::ContentFailed;
    }
    testing::ReachedCommitStep("finished");
    const int fd = h.fd;
    h.fd = -1;
    if (::close(fd) != 0) return failed(Committed::ContentFailed, errno);
    {
        SignalsHeld held;
        testing::ReachedCommitStep("replacing");
        if (RenameInFolder(h.folder, h.hiddenName, h.finalName, !h.targetExisted) != 0) {
            return failed(Committed::NotReplaced, errno);
        }
        h.hiddenName.clear();
        named_temporary::Disarm();
    }
    testing::ReachedCommitStep("replaced");
    // The folder's new entry must reach the disk too, or a power cut could
    // bring back the old file (or none) after the completion was reported.
    // The file is in place already: a failure here is said, not undone.
    const bool synced = ::fsync(h.folder) == 0 || errno == EINVAL || errno == EBADF;
    const int syncError = errno;
    RemoveLeftFilesOf(h.folder, h.finalName);
    h.Drop();
    if (!synced) {
        SayAfterTheReplace(error, syncError);
        return Committed::YesNotDurable;
    }
    return Committed::Yes;
}

void NewFile::Discard() { m_handle->Drop(); }

namespace testing {
void RefuseUnnamedFiles(bool refuse) { g_refuseUnnamedFiles = refuse; }
void FailNextReplace(unsigned long) {}
}  // namespace testing

}  // namespace quildor::files
