#pragma once

// What the parts of the POSIX backend share: the system's words for an
// error, calls made again when a signal cuts them short, writes of all the
// bytes, a file's facts and the error that says a refusal.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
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

FileFacts FactsFrom(const struct stat& info);

SystemError RefusalError(policy::Refusal refusal);

}  // namespace quildor::files
