// The left files of the POSIX backend: locks, identity checks and the
// removal of the files that ended runs left for the same target.
#include "files/left_files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_layer_posix.h"
#include "files/replace_policy.h"

namespace quildor::files {

int OpenLock(int fd) {
    // Opening through /proc gives a new open file description, even for a file with no name. flock
    // belongs to the description, so this lock is independent of fd.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int lock = Retrying([&] { return ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
    // Where that open fails, a duplicate shares fd's description, which still keeps the lock once
    // fd is closed.
    if (lock < 0) lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0 && Retrying([&] { return ::flock(lock, LOCK_EX | LOCK_NB); }) != 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}

bool NameIsFile(int folder, const std::string& name, int fd) {
    struct stat named, open;
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void RemoveLeftFilesOf(int folder, const std::string& target) {
    // A fresh open of the folder, because closedir closes its descriptor and the caller still
    // needs its own.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!policy::IsLeftFileOf(entry->d_name, target, false)) continue;
        // O_NONBLOCK keeps a FIFO of such a name from hanging the open.
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat info;
        // The lock comes before the name check: a run may have renamed its file since the listing,
        // and the name may now be another file's.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            NameIsFile(folder, entry->d_name, fd)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace quildor::files
