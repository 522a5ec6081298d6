#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "console.h"

namespace console {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void Prepare() {
    // A closed pipe on standard output is a failed write, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
}

int Out(std::string_view utf8) {
    while (!utf8.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void Err(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stderr); }

std::string Reason(int systemError) { return std::strerror(systemError); }

}  // namespace console
