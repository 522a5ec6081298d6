#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command line's edge with its terminal: arguments and messages as
// UTF-8 inside, as the platform's console takes them outside.
namespace console {

// The program's arguments after its name, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);
// Sets the process up for writing to streams that may be closed pipes.
void Prepare();
// Writes text to standard output or standard error.
void Out(std::string_view utf8);
void Err(std::string_view utf8);

}  // namespace console
