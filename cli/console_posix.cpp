#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"

namespace console {

void Prepare() {
    // A closed pipe on standard output is a failed write, not a sudden end
    // in the middle of the file layer's work; the caller decides what then.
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

bool IsClosedPipe(int systemError) { return systemError == EPIPE; }

void EndForClosedPipe() {
    // Whether the caller ignored SIGPIPE or this program did, the end is
    // the one a filter has under the default action.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    ::raise(SIGPIPE);
    std::_Exit(1);
}

}  // namespace console

int main(int argc, char** argv) {
    try {
        return console::Program(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (...) {
        return console::Escaped();
    }
}
