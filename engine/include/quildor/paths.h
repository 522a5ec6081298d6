#pragma once

#include <string>

namespace quildor {

// The process's current directory, or `fallback` when it cannot be read.
std::string CurrentDirectoryOr(const std::string& fallback);
// A path made absolute against the current directory, in the platform's form.
std::string MakeAbsolute(const std::string& path);

}  // namespace quildor
