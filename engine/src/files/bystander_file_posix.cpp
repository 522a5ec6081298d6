// A file read as a bystander on POSIX: no lock, and the access time kept
// where the system grants it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/bystander_file.h"
#include "files/file_layer_posix.h"

namespace quildor::files {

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
    auto handle = std::make_unique<Handle>();
    // Not blocking: a pipe of that name must not wait for a writer.
    handle->fd = OpenForReading(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, AccessTime::Kept);
    if (handle->fd < 0) {
        error = ErrorFrom(errno);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(handle->fd, &info) != 0) {
        error = ErrorFrom(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? ErrorFrom(EISDIR) : RefusalError(policy::Refusal::NotAFile);
        return std::nullopt;
    }
    const int flags = ::fcntl(handle->fd, F_GETFL);
    if (flags >= 0) ::fcntl(handle->fd, F_SETFL, flags & ~O_NONBLOCK);
    return BystanderFile(std::move(handle));
}

std::optional<std::size_t> BystanderFile::Read(char* data, std::size_t size, SystemError& error) {
    return ReadSome(m_handle->fd, data, size, error);
}

}  // namespace quildor::files
