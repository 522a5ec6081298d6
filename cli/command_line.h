#pragma once

#include <string>
#include <vector>

#include "quildor/limits.h"

// What quildor-convert was asked to do.
struct CommandLine {
    enum class Action { Convert, Check, Help, Version, UsageError };

    Action action = Action::Convert;
    std::string error;                  // for UsageError
    std::string workDir;                // -C; empty: the current directory
    std::vector<std::string> workDirs;  // every -C in order: several only with --check
    std::string description;            // -d
    bool descriptionGiven = false;
    std::string target = quildor::kDefaultTargetFile;
    bool strict = false;  // --strict
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The folder of -C made absolute; the current directory when none is given.
std::string AbsoluteWorkDir(const std::string& directory);

extern const char* const kUsage;
