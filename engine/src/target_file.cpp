#include "target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "quildor/file_failure.h"
#include "quildor/mathcad_table.h"

namespace quildor {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
        path = (!next.empty() && next[0] == '/') ? next : DirectoryOf(path) + "/" + next;
    }
    return {};
}

unsigned CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(mask);
}

bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::optional<TargetFile> TargetFile::Open(const std::string& name, const MathcadTable& table) {
    TargetFile target;
    target.m_fullPath = AbsolutePath(name);
    target.m_finalPath = FollowLinks(name);
    if (target.m_finalPath.empty()) return std::nullopt;

    struct stat tableInfo;
    const bool tableKnown = ::fstat(table.descriptor(), &tableInfo) == 0;

    struct stat info;
    if (::stat(target.m_finalPath.c_str(), &info) == 0) {
        if (tableKnown && info.st_dev == tableInfo.st_dev && info.st_ino == tableInfo.st_ino) {
            return std::nullopt;  // the table itself
        }
        if (S_ISDIR(info.st_mode)) return std::nullopt;
        // A file nobody may write is read-only, also to the administrator.
        if ((info.st_mode & 0222) == 0 || ::access(target.m_finalPath.c_str(), W_OK) != 0) {
            return std::nullopt;
        }
        if (!S_ISREG(info.st_mode)) {
            // A device or a pipe cannot be replaced: write into it.
            target.m_fd = ::open(target.m_finalPath.c_str(), O_WRONLY | O_CLOEXEC);
            if (target.m_fd < 0) return std::nullopt;
            target.m_direct = true;
            return target;
        }
        target.m_mode = info.st_mode & 07777;
        target.m_keepOwner = true;
        target.m_uid = info.st_uid;
        target.m_gid = info.st_gid;
    } else if (errno != ENOENT) {
        return std::nullopt;
    } else {
        target.m_mode = 0666u & ~CurrentUmask();
    }

    std::string pattern =
        DirectoryOf(target.m_finalPath) + "/." + NameOf(target.m_finalPath) + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    target.m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (target.m_fd < 0) return std::nullopt;
    target.m_tempPath = temp.data();
    return target;
}

TargetFile TargetFile::OpenStandardOutput() {
    TargetFile target;
    target.m_fd = STDOUT_FILENO;
    target.m_direct = true;
    target.m_fullPath = "standard output";
    return target;
}

TargetFile::TargetFile(TargetFile&& other) noexcept
    : m_fd(other.m_fd),
      m_direct(other.m_direct),
      m_fullPath(std::move(other.m_fullPath)),
      m_finalPath(std::move(other.m_finalPath)),
      m_tempPath(std::move(other.m_tempPath)),
      m_mode(other.m_mode),
      m_keepOwner(other.m_keepOwner),
      m_uid(other.m_uid),
      m_gid(other.m_gid) {
    other.m_fd = -1;
    other.m_tempPath.clear();
}

TargetFile::~TargetFile() {
    if (m_fd >= 0 && m_fd != STDOUT_FILENO) ::close(m_fd);
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
}

void TargetFile::Fail(int error) {
    throw FileFailure(FileFailure::Cause::DiskFull, m_fullPath, error);
}

void TargetFile::Write(const OutputLineList& lines) {
    std::vector<char> staging(kWriteChunk + 2);
    std::size_t used = 0;
    off_t written = 0;
    int error = 0;
    const auto flush = [&] {
        if (!WriteAll(m_fd, staging.data(), used, error)) Fail(error);
#if defined(__linux__)
        // Let the disk start on what is written while the rest follows, so
        // that the final sync has less to wait for. Only a hint.
        if (!m_direct) (void)::sync_file_range(m_fd, written, static_cast<off_t>(used), SYNC_FILE_RANGE_WRITE);
#endif
        written += static_cast<off_t>(used);
        used = 0;
    };
    for (const std::string& block : lines.blocks()) {
        const char* p = block.data();
        const char* const end = p + block.size();
        while (p != end) {
            const std::size_t room = kWriteChunk - used;
            const std::size_t span = std::min<std::size_t>(room, static_cast<std::size_t>(end - p));
            const void* newline = std::memchr(p, '\n', span);
            const std::size_t plain =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - p) : span;
            std::memcpy(staging.data() + used, p, plain);
            used += plain;
            p += plain;
            if (newline) {
                staging[used++] = '\r';
                staging[used++] = '\n';
                ++p;
            }
            if (used >= kWriteChunk) flush();
        }
    }
    flush();
}

void TargetFile::Commit() {
    if (m_direct) {
        if (m_fd != STDOUT_FILENO) {
            const int fd = m_fd;
            m_fd = -1;
            if (::close(fd) != 0) Fail(errno);
        }
        return;
    }
    if (m_keepOwner && ::geteuid() == 0) {
        (void)!::fchown(m_fd, m_uid, m_gid);
    }
    if (::fchmod(m_fd, m_mode) != 0) Fail(errno);
    if (::fsync(m_fd) != 0) Fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) Fail(errno);
    m_tempPath.clear();
}

}  // namespace quildor
