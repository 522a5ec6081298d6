#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "files/file_layer.h"

namespace quildor {

// The lines of a file that a check compares, read in blocks. Each line
// comes with its line end as the file holds it (LF, CR LF, or none at the
// end); of a very long line only the first kKeptBytes are kept, which is
// more than any line a run writes.
class TargetLines {
public:
    static constexpr std::size_t kKeptBytes = 4096;

    explicit TargetLines(files::InputFile file);

    // False at the end, and after a read fault (then failed() says so).
    bool Next(std::string& line);
    bool failed() const noexcept { return m_failed; }
    const files::SystemError& error() const noexcept { return m_error; }

private:
    bool Fill();

    files::InputFile m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
    bool m_failed = false;
    files::SystemError m_error;
};

}  // namespace quildor
