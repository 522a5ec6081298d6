#pragma once

#include <stdexcept>
#include <string>

namespace quildor {

// A failure of the file layer while the table is read or the target is
// written or closed. It leaves the conversion run at once; whoever drives the
// run catches it and shows Message() with the stop icon.
class FileFailure : public std::runtime_error {
public:
    enum class Cause {
        Unknown,   // "An unknown error occurred while accessing %1."
        DiskFull,  // "Disk full while accessing %1."
    };

    FileFailure(Cause cause, std::string fullPath, int systemError = 0, std::string systemReason = {});

    Cause cause() const noexcept { return m_cause; }
    const std::string& fullPath() const noexcept { return m_fullPath; }
    // The system's error code that caused it, 0 when none is known.
    int systemError() const noexcept { return m_systemError; }
    // The system's own words for that error, empty when none is known. The
    // window keeps to the program's texts; the command line adds these.
    const std::string& systemReason() const noexcept { return m_systemReason; }
    // The text for the user: the cause's string with %1 filled by the path.
    std::string Message() const;

private:
    Cause m_cause;
    std::string m_fullPath;
    int m_systemError;
    std::string m_systemReason;
};

}  // namespace quildor
