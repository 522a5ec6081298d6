// A file read as a bystander on POSIX: no lock, and O_NOATIME where the
// system grants it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/bystander_file.h"

namespace quildor::files {
namespace {

SystemError ErrorOf(int code) { return {code, std::strerror(code)}; }

int OpenRetrying(const char* path, int flags) {
    int fd;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

struct BystanderFile::Handle {
    int fd = -1;
    ~Handle() {
        if (fd >= 0) ::close(fd);
    }
};

BystanderFile::BystanderFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
BystanderFile::BystanderFile(BystanderFile&&) noexcept = default;
BystanderFile& BystanderFile::operator=(BystanderFile&&) noexcept = default;
BystanderFile::~BystanderFile() = default;

std::optional<BystanderFile> BystanderFile::Open(const std::string& path, SystemError& error) {
    // Not blocking: a pipe of that name must not wait for a writer.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    auto handle = std::make_unique<Handle>();
#if defined(O_NOATIME)
    // Only the file's owner (or one with the right to any file) may read
    // without the access time; anybody else reads as any reader does.
    handle->fd = OpenRetrying(path.c_str(), kFlags | O_NOATIME);
    if (handle->fd < 0 && errno == EPERM) handle->fd = OpenRetrying(path.c_str(), kFlags);
#else
    handle->fd = OpenRetrying(path.c_str(), kFlags);
#endif
    if (handle->fd < 0) {
        error = ErrorOf(errno);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(handle->fd, &info) != 0) {
        error = ErrorOf(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? ErrorOf(EISDIR) : SystemError{ENODEV, "not a regular file"};
        return std::nullopt;
    }
    const int flags = ::fcntl(handle->fd, F_GETFL);
    if (flags >= 0) ::fcntl(handle->fd, F_SETFL, flags & ~O_NONBLOCK);
    return BystanderFile(std::move(handle));
}

std::optional<std::size_t> BystanderFile::Read(char* data, std::size_t size, SystemError& error) {
    for (;;) {
        const ssize_t got = ::read(m_handle->fd, data, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = ErrorOf(errno);
            return std::nullopt;
        }
    }
}

}  // namespace quildor::files
