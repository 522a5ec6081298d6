#pragma once

// The warnings' switches for tests, in one place: no program sets them.

#include <cstddef>
#include <optional>

namespace quildor {

namespace testing {
// Makes collectors made from now on move their records to the scratch file
// once they hold `bytes` (and read them back in blocks as small), or once
// they hold the usual amount again with nothing.
void SpillWarningsAt(std::optional<std::size_t> bytes);
}  // namespace testing

}  // namespace quildor
