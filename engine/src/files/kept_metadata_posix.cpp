// What a replacement keeps on POSIX systems, set on the new file before it
// takes the target's name.
#include "files/kept_metadata_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "files/file_layer_posix.h"

namespace quildor::files {
namespace {

// Works out the new file's permissions and puts the old file's owner, mode, access list and user
// attributes on its open descriptor, stopping at the first failure. The umask can only be read by
// setting it, so it is set to 0 and put straight back.
unsigned CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(mask);
}

// The access list and the users' extended attributes of FROM, set on FD.
bool CopyAccessAndAttributes(const std::string& from, int fd, SystemError& error) {
    const auto fail = [&](int code) {
        error = ErrorFrom(code, "its access list or extended attributes could not be kept");
        return false;
    };
    ssize_t length = ::listxattr(from.c_str(), nullptr, 0);
    if (length < 0) return errno == ENOTSUP ? true : fail(errno);
    // The spare byte keeps the size above 0, which would make the next call measure again instead
    // of read.
    std::vector<char> names(static_cast<std::size_t>(length) + 1);
    length = ::listxattr(from.c_str(), names.data(), names.size());
    if (length < 0) return fail(errno);
    // Names lie end to end, each closed by a zero: "user.a" and "user.bc" start at 0 and 7, and
    // the walk stops at 15.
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

}  // namespace

// An old 0100644 gives 0644, setuid and sticky bits included; a new file under umask 027 gets
// 0640.
mode_t KeptMode(const struct stat* old) { return old ? (old->st_mode & 07777) : (0666u & ~CurrentUmask()); }

bool KeepWhatTheOldFileHad(int fd, const std::string& oldPath, const struct stat* old, mode_t mode,
                           SystemError& error) {
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        error = ErrorFrom(errno, "its owner could not be kept");
        return false;
    }
    // This follows fchown, which can clear the setuid and setgid bits, and precedes the access
    // list, whose mask a later fchmod would change.
    if (::fchmod(fd, mode) != 0) {
        error = ErrorFrom(errno);
        return false;
    }
    return !old || CopyAccessAndAttributes(oldPath, fd, error);
}

}  // namespace quildor::files
