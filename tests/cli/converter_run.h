#pragma once

// quildor-convert, the built program, run in a folder of the test's own:
// the converter's tests' one way to start it.

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"

namespace quildor::testing {

inline ProcessResult Convert(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                             ProcessOptions options = {}) {
    options.workingDirectory = folder;
    return RunProcess(QUILDOR_CONVERT, arguments, options);
}

}  // namespace quildor::testing
