#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quildor {

// The lines of one run's output, in the order they were made. The current
// position is always the line added last; the only change to a line already
// added is the continuation mark on that line. Lines are kept packed in large
// blocks, so a big table costs little more than its output's size.
class OutputLineList {
public:
    // Adds a line (with its newline) after the current position.
    void AddLine(std::string_view line);
    // Replaces the first character of the line at the current position by "V".
    // Does nothing while the list is empty.
    void MarkCurrentLine();

    std::size_t size() const noexcept { return m_lineCount; }
    bool empty() const noexcept { return m_lineCount == 0; }
    // Bytes held, all lines together.
    std::size_t byteCount() const noexcept { return m_byteCount; }
    // The lines in order, as runs of whole lines back to back.
    const std::vector<std::string>& blocks() const noexcept { return m_blocks; }

private:
    std::vector<std::string> m_blocks;
    std::size_t m_lineCount = 0;
    std::size_t m_byteCount = 0;
    std::size_t m_currentBlock = 0;
    std::size_t m_currentOffset = 0;
};

}  // namespace quildor
