#pragma once

// What the parts of the POSIX backend share: the system's words for an
// error, calls made again when a signal cuts them short, writes of all the
// bytes, a file's facts and the error that says a refusal.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "files/file_layer.h"
#include "files/replace_policy.h"

namespace quildor::files {

inline SystemError ErrorFrom(int code) { return {code, std::strerror(code)}; }
inline SystemError ErrorFrom(int code, const std::string& what) { return {code, what + ": " + std::strerror(code)}; }

int Retrying(auto call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// All of the bytes, however many calls it takes.
bool WriteAll(int fd, const char* data, std::size_t size, SystemError& error);
// Up to `size` bytes; 0 at the end; nothing on a read fault.
std::optional<std::size_t> ReadSome(int fd, char* data, std::size_t size, SystemError& error);

FileFacts FactsFrom(const struct stat& info);

// Opens PATH for reading with FLAGS (O_RDONLY and the like), without moving
// its access time where asked and granted (O_NOATIME); -1 with errno.
int OpenForReading(const std::string& path, int flags, AccessTime accessTime);

SystemError RefusalError(policy::Refusal refusal);

}  // namespace quildor::files
