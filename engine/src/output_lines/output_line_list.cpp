#include "output_lines/output_line_list.h"

#include <cstring>

#include "quildor/rebar_format.h"

namespace quildor {

namespace {
constexpr std::size_t kSmallestCapacity = 256;
}  // namespace

OutputLineList::OutputLineList(Sink sink, std::size_t capacity)
    : m_sink(std::move(sink)), m_capacity(capacity < kSmallestCapacity ? kSmallestCapacity : capacity) {
    m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
}

char* OutputLineList::Reserve(std::size_t size) {
    if (m_used + size > m_capacity) {
        // All before the current line goes on; the current line moves to
        // the front, within reach of the mark.
        if (m_current > 0) m_sink(m_buffer.get(), m_current);
        std::memmove(m_buffer.get(), m_buffer.get() + m_current, m_used - m_current);
        m_used -= m_current;
        m_current = 0;
        if (m_used + size > m_capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(m_used + size);
            std::memcpy(larger.get(), m_buffer.get(), m_used);
            m_buffer = std::move(larger);
            m_capacity = m_used + size;
        }
    }
    return m_buffer.get() + m_used;
}

void OutputLineList::Added(std::size_t length) {
    m_current = m_used;
    m_used += length;
    ++m_lineCount;
}

void OutputLineList::AddLine(std::string_view line) {
    std::memcpy(Reserve(line.size()), line.data(), line.size());
    Added(line.size());
}

void OutputLineList::MarkCurrentLine() {
    if (m_lineCount > 0 && m_current < m_used) MarkContinuation(m_buffer.get() + m_current);
}

void OutputLineList::Finish() {
    if (m_used > 0) m_sink(m_buffer.get(), m_used);
    m_used = 0;
    m_current = 0;
}

}  // namespace quildor
