/*
 * Turns an exception into the text to report: a FileFailure gives its own message, exhausted
 * memory or an impossible container length one fixed text, anything else its what(). Only a
 * FileFailure has a system reason; for others it is empty.
 */
#include "quildor/run_failure.h"

#include <new>
#include <stdexcept>

#include "quildor/file_failure.h"
#include "quildor/messages.h"

namespace quildor {

std::string RunFailureText(const std::exception& failure) {
    if (const auto* file = dynamic_cast<const FileFailure*>(&failure)) return file->Message();
    if (dynamic_cast<const std::bad_alloc*>(&failure) || dynamic_cast<const std::length_error*>(&failure)) {
        return text::kOutOfMemory;
    }
    return failure.what();
}

std::string RunFailureText() { return text::kOutOfMemory; }

std::string RunFailureReason(const std::exception& failure) {
    if (const auto* file = dynamic_cast<const FileFailure*>(&failure)) return file->systemReason();
    return {};
}

}  // namespace quildor
