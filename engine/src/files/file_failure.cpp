#include "quildor/file_failure.h"

#include "quildor/messages.h"

namespace quildor {
namespace {

std::string Fill(const char* pattern, const std::string& path) {
    std::string text = pattern;
    const auto at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

}  // namespace

FileFailure::FileFailure(Cause cause, std::string fullPath, int systemError, std::string systemReason)
    : std::runtime_error(Fill(cause == Cause::DiskFull ? text::kDiskFull : text::kUnknownFileError, fullPath)),
      m_cause(cause),
      m_fullPath(std::move(fullPath)),
      m_systemError(systemError),
      m_systemReason(std::move(systemReason)) {}

std::string FileFailure::Message() const { return what(); }

}  // namespace quildor
