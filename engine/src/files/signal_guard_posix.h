#pragma once

// The POSIX backend's guard against signals: the new file's hidden name
// removed by an ending signal, the steps that give it its names held from
// them, and the file-size signal turned into a failed write.

#include <signal.h>

#include <string>

namespace quildor::files {

// A file that exceeds the file-size limit is a failed write, not the end of
// the process: the new file, standard output and a scratch file alike.
void IgnoreFileSizeSignal();

// Keeps the ending signals waiting while a file is given its names, so that
// none of them ends the process between two of those steps: on this thread
// they stay pending; on any other the handler leaves them for the end of
// the step, when the one that came is acted on.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_saved;
};

namespace named_temporary {

// Arms the handlers for NAME in FOLDER, or, when armed, only gives the file
// its new name. Called while signals are held.
void Arm(int folder, const std::string& name);
void Disarm();

}  // namespace named_temporary

}  // namespace quildor::files
