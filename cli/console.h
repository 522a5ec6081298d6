#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command line's edge with its terminal: arguments and messages as
// UTF-8 inside, as the platform's console takes them outside.
namespace console {

// The program itself, given its arguments after its name as UTF-8; its
// exit status. The platform's entry calls it: main on POSIX, wmain on
// Windows, where the C runtime hands on the wide command line.
int Program(const std::vector<std::string>& arguments);
// What the program says and returns when a failure escaped it (to be
// called inside a catch): its sentence, "Out of memory." for exhausted
// memory, and status 1. Allocates nothing where memory ran out.
int Escaped() noexcept;
// Sets the process up for writing to streams that may be closed pipes.
void Prepare();
// Writes text to standard output: 0 once all of it is written, else the
// system's error code (errno, or the Windows error code).
int Out(std::string_view utf8);
// Writes text to standard output as the program's own output (an answer,
// a verdict): true once all of it is written; otherwise it says why on
// standard error, or, where the reader has gone, ends the program as a
// filter ends (EndForClosedPipe).
bool Say(std::string_view utf8);
// Writes text to standard error; there is nowhere to say that this failed.
void Err(std::string_view utf8);
// The system's own words for an error code.
std::string Reason(int systemError);
// Whether writing failed because standard output is a pipe whose reader has
// gone.
bool IsClosedPipe(int systemError);
// Ends the program as a filter ends when its reader has gone, without a
// word: by SIGPIPE on POSIX, so that the shell sees 141; with exit status 1
// on Windows.
[[noreturn]] void EndForClosedPipe();

}  // namespace console
