#pragma once

#include <string>

namespace quildor {

// What is wrong with the environment variables that set how the engine
// works (QUILDOR_SIMD, the vector kernels' level; QUILDOR_PARSE_HELPERS,
// the threads that parse a large table), for tests, the benchmark and bug
// reports: empty when each is unset or right for this machine; otherwise
// a sentence for each that is not, one a line. A run left to itself does
// not take a wrong value.
std::string EngineSettingsProblem();

}  // namespace quildor
