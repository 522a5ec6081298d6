// The file layer on POSIX systems (Linux first).
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "file_layer.h"

namespace quildor::files {
namespace {

std::atomic<bool> g_refuseUnnamedFiles{false};

SystemError ErrorFrom(int code) { return {code, std::strerror(code)}; }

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

// A name for a hidden file of our own in a folder; short, so that it fits
// beside any name the file system accepts.
std::string TemporaryName() {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".quildor-";
    for (int i = 0; i < 10; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    return name;
}

// A file that exceeds the file-size limit is a failed write, not the end of
// the process.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current{};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(SIGXFSZ, SIG_IGN);
        }
    });
}

// Keeps SIGINT, SIGTERM and SIGHUP waiting while a file is given its names,
// so that none of them ends the process between two of those steps.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_saved);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_saved;
};

// Where the file system refuses unnamed files, the new content has a hidden
// name until it is complete. If SIGINT, SIGTERM or SIGHUP ends the process
// meanwhile, that file goes first. One at a time: a run writes one file.
namespace named_temporary {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
volatile std::sig_atomic_t g_armed = 0;
int g_folder = -1;
char g_name[64];

extern "C" void RemoveAndEnd(int signal) {
    if (g_armed) ::unlinkat(g_folder, g_name, 0);
    g_armed = 0;
    for (std::size_t i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    ::raise(signal);
}

void Arm(int folder, const std::string& name) {
    SignalsHeld held;
    g_folder = folder;
    std::snprintf(g_name, sizeof g_name, "%s", name.c_str());
    g_armed = 1;
    struct sigaction action{};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

void Disarm() {
    SignalsHeld held;
    if (!g_armed) return;
    g_armed = 0;
    for (std::size_t i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace named_temporary

}  // namespace

// ---- paths and folders ----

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

std::optional<InputFile> InputFile::Open(const std::string& path) {
    // Not blocking: a pipe of that name must not wait for a writer.
    const int fd = Retrying([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) return std::nullopt;
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return InputFile(std::move(handle));
}

std::optional<std::size_t> InputFile::Read(char* data, std::size_t size, SystemError& error) {
    if (m_handle->fd < 0) return 0;
    return ReadSome(m_handle->fd, data, size, error);
}

FileIdentity InputFile::Identity() const {
    struct stat info;
    if (m_handle->fd < 0 || ::fstat(m_handle->fd, &info) != 0) return {};
    return IdentityFrom(info);
}

bool InputFile::IsOpen() const { return m_handle->fd >= 0; }

void InputFile::Close() {
    if (m_handle->fd >= 0) ::close(m_handle->fd);
    m_handle->fd = -1;
}

// ---- the new file ----

struct NewFile::Handle {
    int fd = -1;
    int folder = -1;           // the folder it stands in
    bool direct = false;       // writing into the target itself: a device, a pipe, standard output
    bool unnamed = false;      // an unnamed file (O_TMPFILE), named only at the commit
    bool targetExisted = false;
    std::string finalName;     // its name in the folder once committed
    std::string temporaryName; // its hidden name meanwhile, for a named one
    off_t written = 0;

    ~Handle() { Drop(); }

    void Drop() {
        if (!temporaryName.empty()) {
            named_temporary::Disarm();
            ::unlinkat(folder, temporaryName.c_str(), 0);
            temporaryName.clear();
        }
        if (fd >= 0 && fd != STDOUT_FILENO) ::close(fd);
        fd = -1;
        if (folder >= 0) ::close(folder);
        folder = -1;
    }
};

NewFile::NewFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;
NewFile::~NewFile() = default;

NewFile NewFile::StandardOutput() {
    auto handle = std::make_unique<Handle>();
    handle->fd = STDOUT_FILENO;
    handle->direct = true;
    return NewFile(std::move(handle));
}

std::optional<NewFile> NewFile::Create(const std::string& name, const ProtectedFile& keep,
                                       SystemError& error) {
    IgnoreFileSizeSignal();
    const auto refuse = [&](int code) -> std::optional<NewFile> {
        error = ErrorFrom(code);
        return std::nullopt;
    };
    if (name.empty() || IsPathSeparator(name.back())) return refuse(EISDIR);
    const std::string finalPath = FollowLinks(name);
    if (finalPath.empty()) return refuse(ELOOP);

    auto handle = std::make_unique<Handle>();
    handle->finalName = NameOf(finalPath);
    const std::string folderPath = FolderOf(finalPath);

    struct stat info;
    mode_t mode = 0;
    bool keepOwner = false;
    uid_t owner = 0;
    gid_t group = 0;
    if (::stat(finalPath.c_str(), &info) == 0) {
        if (IdentityFrom(info) == keep.file) return refuse(EBUSY);
        if (S_ISDIR(info.st_mode)) return refuse(EISDIR);
        // A file nobody may write is read-only, also to the administrator.
        if ((info.st_mode & 0222) == 0) return refuse(EACCES);
        if (::access(finalPath.c_str(), W_OK) != 0) return refuse(errno);
        if (!S_ISREG(info.st_mode)) {
            // A device or a pipe cannot be replaced: write into it.
            handle->fd = Retrying([&] { return ::open(finalPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); });
            if (handle->fd < 0) return refuse(errno);
            handle->direct = true;
            return NewFile(std::move(handle));
        }
        handle->targetExisted = true;
        mode = info.st_mode & 07777;
        keepOwner = true;
        owner = info.st_uid;
        group = info.st_gid;
    } else if (errno != ENOENT) {
        return refuse(errno);
    } else {
        mode = 0666u & ~CurrentUmask();
    }

    // The table's own name in its folder, in any case, is the table: on the
    // users' Windows disks it is one file.
    if (keep.folder && SameNameIgnoringCase(handle->finalName, keep.name)) {
        const std::optional<FileIdentity> folder = IdentityOf(folderPath);
        if (folder && *folder == *keep.folder) return refuse(EBUSY);
    }

    handle->folder = Retrying([&] { return ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
#if defined(O_PATH)
    if (handle->folder < 0 && errno == EACCES) {
        // A folder we may write in but not list: it still takes the file.
        handle->folder = Retrying([&] { return ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    }
#endif
    if (handle->folder < 0) return refuse(errno);

#if defined(O_TMPFILE)
    if (!g_refuseUnnamedFiles) {
        handle->fd = Retrying([&] { return ::openat(handle->folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
        if (handle->fd >= 0) {
            handle->unnamed = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT && errno != EINVAL) {
            return refuse(errno);
        }
    }
#endif
    if (handle->fd < 0) {
        // This file system has no unnamed files: a hidden name meanwhile.
        for (int attempt = 0; attempt < 100 && handle->fd < 0; ++attempt) {
            const std::string temporary = TemporaryName();
            SignalsHeld held;
            handle->fd = Retrying([&] {
                return ::openat(handle->folder, temporary.c_str(),
                                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, mode);
            });
            if (handle->fd >= 0) {
                handle->temporaryName = temporary;
                named_temporary::Arm(handle->folder, temporary);
            } else if (errno != EEXIST) {
                return refuse(errno);
            }
        }
        if (handle->fd < 0) return refuse(EEXIST);
    }

    // The replacement keeps the old file's owner, group and permissions, or
    // it is not made: a file its owner could no longer read is no success.
    if (keepOwner && (owner != ::geteuid() || group != ::getegid()) &&
        ::fchown(handle->fd, owner, group) != 0) {
        return refuse(errno);
    }
    if (::fchmod(handle->fd, mode) != 0) return refuse(errno);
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
    if (!h.direct) (void)::sync_file_range(h.fd, start, h.written - start, SYNC_FILE_RANGE_WRITE);
#else
    (void)start;
#endif
    return true;
}

bool NewFile::Commit(SystemError& error) {
    Handle& h = *m_handle;
    const auto fail = [&](int code) {
        error = ErrorFrom(code);
        return false;
    };
    if (h.direct) {
        if (h.fd != STDOUT_FILENO) {
            const int fd = h.fd;
            h.fd = -1;
            if (::close(fd) != 0) return fail(errno);
        }
        return true;
    }
    if (::fsync(h.fd) != 0) return fail(errno);
    {
        SignalsHeld held;
        if (h.unnamed) {
            // Named only now, and in one step where the target is new.
            const std::string self = "/proc/self/fd/" + std::to_string(h.fd);
            const auto link = [&](const std::string& as) {
                if (::linkat(AT_FDCWD, self.c_str(), h.folder, as.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
#if defined(AT_EMPTY_PATH)
                // Without /proc, the privileged way.
                if (errno == ENOENT) return ::linkat(h.fd, "", h.folder, as.c_str(), AT_EMPTY_PATH) == 0;
#endif
                return false;
            };
            if (!h.targetExisted && link(h.finalName)) {
                h.unnamed = false;
            } else {
                int code = EEXIST;
                for (int attempt = 0; attempt < 100 && h.unnamed; ++attempt) {
                    const std::string temporary = TemporaryName();
                    if (link(temporary)) {
                        h.temporaryName = temporary;
                        named_temporary::Arm(h.folder, temporary);
                        h.unnamed = false;
                    } else if ((code = errno) != EEXIST) {
                        break;
                    }
                }
                if (h.unnamed) return fail(code);
            }
        }
        if (!h.temporaryName.empty()) {
            if (::renameat(h.folder, h.temporaryName.c_str(), h.folder, h.finalName.c_str()) != 0) {
                return fail(errno);
            }
            named_temporary::Disarm();
            h.temporaryName.clear();
        }
    }
    const int fd = h.fd;
    h.fd = -1;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    // The folder's new entry must reach the disk too, or a power cut could
    // bring back the old file (or none) after the completion was reported.
    const bool synced = ::fsync(h.folder) == 0 || errno == EINVAL || errno == EBADF;
    const int syncError = errno;
    h.Drop();
    if (!closed) return fail(closeError);
    if (!synced) return fail(syncError);
    return true;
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

std::optional<ScratchFile> ScratchFile::Create(SystemError& error) {
    const char* folder = std::getenv("TMPDIR");
    std::string where = folder && *folder ? folder : "/tmp";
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
}  // namespace testing

}  // namespace quildor::files
