#pragma once

// What a replacement keeps of the file it replaces on POSIX systems: its
// permissions, owner and group, access list and users' extended attributes.

#include <sys/stat.h>

#include <string>

#include "files/file_layer.h"

namespace quildor::files {

// The permissions of the new file: the old file's (`old`, where there is an
// old file), or those a new file gets under the process's umask.
mode_t KeptMode(const struct stat* old);

// The replacement keeps the old file's owner, group, permissions, access
// list and extended attributes (`old`, where there is an old file), or it is
// not made: a file its owner could no longer read, or others could read now,
// is no success.
bool KeepWhatTheOldFileHad(int fd, const std::string& oldPath, const struct stat* old, mode_t mode, SystemError& error);

}  // namespace quildor::files
