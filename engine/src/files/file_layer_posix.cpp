// The file layer on POSIX systems (Linux first): the system calls beneath
// the replace policy.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

#include "files/file_layer.h"
#include "files/replace_policy.h"
#include "files/test_seam.h"

namespace quildor::files {
namespace {

std::atomic<bool> g_refuseUnnamedFiles{false};

SystemError ErrorFrom(int code) { return {code, std::strerror(code)}; }
SystemError ErrorFrom(int code, const std::string& what) { return {code, what + ": " + std::strerror(code)}; }

int Retrying(auto call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// All of the bytes, however many calls it takes.
bool WriteAll(int fd, const char* data, std::size_t size, SystemError& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = ErrorFrom(errno);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Up to `size` bytes; 0 at the end; nothing on a read fault.
std::optional<std::size_t> ReadSome(int fd, char* data, std::size_t size, SystemError& error) {
    ssize_t got;
    do {
        got = ::read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error = ErrorFrom(errno);
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

FileIdentity IdentityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileFacts FactsFrom(const struct stat& info) {
    FileFacts facts;
    facts.kind = S_ISREG(info.st_mode)   ? FileFacts::Kind::RegularFile
                 : S_ISDIR(info.st_mode) ? FileFacts::Kind::Folder
                                         : FileFacts::Kind::Other;
    // A file nobody may write is read-only, also to the administrator.
    facts.readOnly = (info.st_mode & 0222) == 0;
    facts.identity = IdentityFrom(info);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return facts;
}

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

unsigned CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(mask);
}

// A file that exceeds the file-size limit is a failed write, not the end of
// the process: the new file, standard output and a scratch file alike.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current{};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(SIGXFSZ, SIG_IGN);
        }
    });
}

// The signals whose default action ends the process and that can be caught.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
constexpr std::size_t kEndingSignalCount = std::size(kEndingSignals);

// While the new content has a hidden name, an ending signal removes that
// file first, then ends the process as the signal would have. A signal the
// process ignores stays ignored. One at a time: a run writes one file.
// Whatever no handler can catch (SIGKILL, a power cut) leaves the file; the
// next run that puts its own file under the same target's name removes it
// (RemoveLeftFilesOf).
//
// The handler may run on any thread of the process, also while the run's
// own thread gives the file its names: such a step is held (SignalsHeld),
// and a signal that comes meanwhile waits until the step is done. The
// handler touches only atomics, the name set before arming, and calls that
// are safe in a signal handler.
namespace named_temporary {

struct sigaction g_previous[kEndingSignalCount];
bool g_installed[kEndingSignalCount];
std::atomic<int> g_armed{0};
std::atomic<int> g_holding{0};   // steps under way that no signal may cut short
std::atomic<int> g_deferred{0};  // a signal that came during one of them
int g_folder = -1;
char g_name[NAME_MAX + 1];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// Removes the file if it is still armed, gives SIGNAL its earlier action
// back and raises it again. Safe in a signal handler.
void EndBySignal(int signal) {
    if (g_armed.exchange(0) != 0) ::unlinkat(g_folder, g_name, 0);
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
        if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
    }
    ::raise(signal);
}

extern "C" void RemoveAndEnd(int signal) {
    const int saved = errno;
    if (g_holding.load() > 0) {
        g_deferred.store(signal);
    } else {
        EndBySignal(signal);
    }
    errno = saved;
}

void RestoreAll() {
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
        if (g_installed[i]) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
}

}  // namespace named_temporary

// Keeps the ending signals waiting while a file is given its names, so that
// none of them ends the process between two of those steps: on this thread
// they stay pending; on any other the handler leaves them for the end of
// the step, when the one that came is acted on.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kEndingSignals) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_saved);
        named_temporary::g_holding.fetch_add(1);
    }
    ~SignalsHeld() {
        if (named_temporary::g_holding.fetch_sub(1) == 1) {
            if (const int signal = named_temporary::g_deferred.exchange(0)) named_temporary::EndBySignal(signal);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_saved;
};

namespace named_temporary {

// Arms the handlers for NAME in FOLDER, or, when armed, only gives the file
// its new name. Called while signals are held.
void Arm(int folder, const std::string& name) {
    g_folder = folder;
    std::snprintf(g_name, sizeof g_name, "%s", name.c_str());
    if (g_armed.exchange(1) != 0) return;
    struct sigaction action{};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
        struct sigaction current{};
        if (::sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        g_installed[i] = ::sigaction(kEndingSignals[i], &action, &g_previous[i]) == 0;
    }
}

void Disarm() {
    SignalsHeld held;
    if (g_armed.exchange(0) == 0) return;
    RestoreAll();
}

}  // namespace named_temporary

// A second open of the same file, which holds the lock that tells other
// runs that its hidden name is not stale. Its own open, so that closing the
// written one (and learning of its failure) does not drop the lock.
int OpenLock(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int lock = Retrying([&] { return ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
    if (lock < 0) lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0 && Retrying([&] { return ::flock(lock, LOCK_EX | LOCK_NB); }) != 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}

// Whether NAME in FOLDER is still the file open as FD.
bool NameIsFile(int folder, const std::string& name, int fd) {
    struct stat named, open;
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes what runs that were ended before their file took the name TARGET
// left in FOLDER (a SIGKILL or a power cut between the steps of a commit),
// now that this run's file holds that name: files of this program written
// for TARGET that no live run holds (a live run holds a lock on its own).
// Files written for any other name are not touched. Nothing here can fail
// the run; it allocates nothing.
void RemoveLeftFilesOf(int folder, const std::string& target) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!policy::IsLeftFileOf(entry->d_name, target, false)) continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat info;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            NameIsFile(folder, entry->d_name, fd)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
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

// The access list and the users' extended attributes of FROM, set on FD.
bool CopyAccessAndAttributes(const std::string& from, int fd, SystemError& error) {
    const auto fail = [&](int code) {
        error = ErrorFrom(code, "its access list or extended attributes could not be kept");
        return false;
    };
    ssize_t length = ::listxattr(from.c_str(), nullptr, 0);
    if (length < 0) return errno == ENOTSUP ? true : fail(errno);
    std::vector<char> names(static_cast<std::size_t>(length) + 1);
    length = ::listxattr(from.c_str(), names.data(), names.size());
    if (length < 0) return fail(errno);
    for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
        const std::string_view attribute = name;
        if (!attribute.starts_with("user.") && attribute != "system.posix_acl_access") continue;
        const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0) return fail(errno);
        std::vector<char> value(static_cast<std::size_t>(size) + 1);
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got < 0) return fail(errno);
        if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return fail(errno);
    }
    return true;
}

SystemError RefusalError(policy::Refusal refusal) {
    switch (refusal) {
        case policy::Refusal::Folder: return ErrorFrom(EISDIR);
        case policy::Refusal::ReadOnly: return ErrorFrom(EACCES);
        case policy::Refusal::NotAFile: return {ENODEV, "not a regular file"};
        case policy::Refusal::TheTable: return {EBUSY, "this is the table being read"};
        case policy::Refusal::DeviceName: return ErrorFrom(EINVAL);
        case policy::Refusal::None: break;
    }
    return {};
}

}  // namespace

// ---- paths and folders ----

bool IsMissingFileError(const SystemError& error) { return error.code == ENOENT; }
bool IsNameTakenError(const SystemError& error) { return error.code == EEXIST; }

char PathSeparator() { return '/'; }
bool IsPathSeparator(char c) { return c == '/'; }

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::optional<std::string> CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    return directory.string();
}

void EnterDirectory(const std::string& directory) { (void)!::chdir(directory.c_str()); }

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be read has no names; memory that ran out is no
    // answer about the folder.
    if (dir == nullptr && errno == ENOMEM) throw std::bad_alloc();
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string StoredName(const std::string& path) { return NameOf(path); }

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityFrom(info);
}

// ---- the table ----

struct InputFile::Handle {
    int fd = -1;
    ~Handle() {
        if (fd >= 0) ::close(fd);
    }
};

InputFile::InputFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::Open(const std::string& path, SystemError* error) {
    const auto fail = [&](SystemError why) -> std::optional<InputFile> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Not blocking: a pipe of that name must not wait for a writer.
    const int fd = Retrying([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) return fail(ErrorFrom(errno));
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    struct stat info;
    if (::fstat(fd, &info) != 0) return fail(ErrorFrom(errno));
    if (!S_ISREG(info.st_mode)) return fail(S_ISDIR(info.st_mode) ? ErrorFrom(EISDIR) : RefusalError(policy::Refusal::NotAFile));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return InputFile(std::move(handle));
}

std::optional<std::size_t> InputFile::Read(char* data, std::size_t size, SystemError& error) {
    if (m_handle->fd < 0) return 0;
    return ReadSome(m_handle->fd, data, size, error);
}

FileFacts InputFile::Facts() const {
    struct stat info;
    if (m_handle->fd < 0 || ::fstat(m_handle->fd, &info) != 0) return {};
    return FactsFrom(info);
}

bool InputFile::IsOpen() const { return m_handle->fd >= 0; }

void InputFile::Close() {
    if (m_handle->fd >= 0) ::close(m_handle->fd);
    m_handle->fd = -1;
}

std::optional<FileFacts> FactsOf(const std::string& path, SystemError& error) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return FactsFrom(info);
    if (errno == ENOENT) return FileFacts{};
    error = ErrorFrom(errno);
    return std::nullopt;
}

// ---- the new file ----

struct NewFile::Handle {
    int fd = -1;
    int lock = -1;             // holds the lock on a named one (OpenLock)
    int folder = -1;           // the folder it is in
    bool standardOutput = false;
    bool targetExisted = false;
    std::string finalName;     // its name in the folder once committed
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
        std::string temporary =
            policy::FinishedName(policy::TemporaryName(), h.finalName, h.finalName.size());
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

// The replacement keeps the old file's owner, group, permissions, access
// list and extended attributes (`old`, where there is an old file), or it is
// not made: a file its owner could no longer read, or others could read now,
// is no success.
bool KeepWhatTheOldFileHad(NewFile::Handle& h, const std::string& oldPath, const struct stat* old, mode_t mode,
                           SystemError& error) {
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(h.fd, old->st_uid, old->st_gid) != 0) {
        error = ErrorFrom(errno, "its owner could not be kept");
        return false;
    }
    if (::fchmod(h.fd, mode) != 0) {
        error = ErrorFrom(errno);
        return false;
    }
    return !old || CopyAccessAndAttributes(oldPath, h.fd, error);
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
    handle->finishedName =
        policy::FinishedName(policy::TemporaryName(), handle->finalName, handle->finalName.size());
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

    const mode_t mode = exists ? (old.st_mode & 07777) : (0666u & ~CurrentUmask());
    error = {};
    if (!OpenUnnamed(*handle, mode, error)) {
        if (error.code != 0) return std::nullopt;
        // This file system has no unnamed files: a hidden name meanwhile.
        if (!OpenNamed(*handle, mode, error)) return std::nullopt;
    }
    if (!KeepWhatTheOldFileHad(*handle, finalPath, exists ? &old : nullptr, mode, error)) return std::nullopt;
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

// ---- scratch files ----

struct ScratchFile::Handle {
    int fd = -1;
    ~Handle() {
        if (fd >= 0) ::close(fd);
    }
};

ScratchFile::ScratchFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ScratchFile::ScratchFile(ScratchFile&&) noexcept = default;
ScratchFile& ScratchFile::operator=(ScratchFile&&) noexcept = default;
ScratchFile::~ScratchFile() = default;

std::string ScratchFile::Folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

std::optional<ScratchFile> ScratchFile::Create(SystemError& error) {
    IgnoreFileSizeSignal();
    const std::string where = Folder();
    auto handle = std::make_unique<Handle>();
#if defined(O_TMPFILE)
    handle->fd = Retrying([&] { return ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
#endif
    if (handle->fd < 0) {
        // Named for a moment only: gone from the folder before it holds a byte.
        std::string pattern = where + "/.quildor-XXXXXX";
        handle->fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (handle->fd >= 0) ::unlink(pattern.c_str());
    }
    if (handle->fd < 0) {
        error = ErrorFrom(errno);
        return std::nullopt;
    }
    return ScratchFile(std::move(handle));
}

bool ScratchFile::Write(const char* data, std::size_t size, SystemError& error) {
    return WriteAll(m_handle->fd, data, size, error);
}

bool ScratchFile::Rewind(SystemError& error) {
    if (::lseek(m_handle->fd, 0, SEEK_SET) == 0) return true;
    error = ErrorFrom(errno);
    return false;
}

std::optional<std::size_t> ScratchFile::Read(char* data, std::size_t size, SystemError& error) {
    return ReadSome(m_handle->fd, data, size, error);
}

std::string SystemCodePageText(std::string_view utf8, std::string& unrepresentable) {
    unrepresentable.clear();
    return std::string(utf8);
}

namespace testing {
void RefuseUnnamedFiles(bool refuse) { g_refuseUnnamedFiles = refuse; }
void FailNextReplace(unsigned long) {}
}  // namespace testing

}  // namespace quildor::files
