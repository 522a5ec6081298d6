#include "quildor/output_line_list.h"

namespace quildor {
namespace {

// Lines go into blocks of this size; a longer line gets a block of its own.
constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

void OutputLineList::AddLine(std::string_view line) {
    if (m_blocks.empty() || m_blocks.back().size() + line.size() > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(line.size() > kBlockSize ? line.size() : kBlockSize);
    }
    std::string& block = m_blocks.back();
    m_currentBlock = m_blocks.size() - 1;
    m_currentOffset = block.size();
    block.append(line);
    ++m_lineCount;
    m_byteCount += line.size();
}

void OutputLineList::MarkCurrentLine() {
    if (m_lineCount == 0) return;
    std::string& block = m_blocks[m_currentBlock];
    if (m_currentOffset < block.size()) block[m_currentOffset] = 'V';
}

}  // namespace quildor
