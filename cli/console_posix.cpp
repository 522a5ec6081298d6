#include <csignal>
#include <cstdio>

#include "console.h"

namespace console {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void Prepare() {
    // A closed pipe on standard output is a failed write, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
}

void Out(std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

void Err(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stderr); }

}  // namespace console
