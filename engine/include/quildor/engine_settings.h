#pragma once

#include <string>
#include <vector>

namespace quildor {

// What is wrong with the environment variables that set how the engine
// works (QUILDOR_SIMD, the vector kernels' level; QUILDOR_PARSE_HELPERS,
// the threads that parse a large table), for tests, the benchmark and bug
// reports: a sentence for each that is set and not right for this machine,
// none when all are. A run left to itself does not take a wrong value.
std::vector<std::string> EngineSettingsProblems();

}  // namespace quildor
