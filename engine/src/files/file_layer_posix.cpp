// The file layer on POSIX systems (Linux first): the system calls beneath
// the replace policy. Here the paths, the table, a path's facts and the
// scratch files; the new file in new_file_posix.cpp, what it keeps of the
// old one in kept_metadata_posix.cpp, the left files of ended runs in
// left_files_posix.cpp, the signal guard in signal_guard_posix.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "files/file_layer.h"
#include "files/file_layer_posix.h"
#include "files/replace_policy.h"
#include "files/signal_guard_posix.h"

namespace quildor::files {

namespace {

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

}  // namespace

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

namespace {

// Opens PATH for reading with FLAGS, without moving its access time where
// asked and granted (O_NOATIME); -1 with errno.
int OpenForReading(const std::string& path, int flags, AccessTime accessTime) {
#if defined(O_NOATIME)
    if (accessTime == AccessTime::Kept) {
        // Only the file's owner (or one with the right to any file) may read
        // without the access time; anybody else reads as any reader does.
        const int fd = Retrying([&] { return ::open(path.c_str(), flags | O_NOATIME); });
        if (fd >= 0 || errno != EPERM) return fd;
    }
#else
    (void)accessTime;
#endif
    return Retrying([&] { return ::open(path.c_str(), flags); });
}

}  // namespace

// POSIX has no sharing modes: nobody is kept out either way.
std::optional<InputFile> InputFile::Open(const std::string& path, SystemError* error, AccessTime accessTime, Sharing) {
    const auto fail = [&](SystemError why) -> std::optional<InputFile> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Not blocking: a pipe of that name must not wait for a writer.
    const int fd = OpenForReading(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, accessTime);
    if (fd < 0) return fail(ErrorFrom(errno));
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    struct stat info;
    if (::fstat(fd, &info) != 0) return fail(ErrorFrom(errno));
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? ErrorFrom(EISDIR) : RefusalError(policy::Refusal::NotAFile));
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

}  // namespace quildor::files
