#include "quildor/output_line_list.h"

#include <cstring>

#include "background_task.h"
#include "quildor/rebar_format.h"

namespace quildor {

OutputLineList::OutputLineList(Sink sink, std::size_t capacity)
    : m_sink(std::move(sink)),
      m_buffer(std::make_unique_for_overwrite<char[]>(capacity < 256 ? 256 : capacity)),
      m_capacity(capacity < 256 ? 256 : capacity),
      m_writer(std::make_unique<BackgroundTask>()) {}

OutputLineList::~OutputLineList() = default;

// The lines before `keepFrom` go to the sink in the background; the rest
// moves to the front of the other buffer, which becomes the current one.
void OutputLineList::Flush(std::size_t keepFrom) {
    m_writer->Wait();
    if (!m_spare) m_spare = std::make_unique_for_overwrite<char[]>(m_capacity);
    std::memcpy(m_spare.get(), m_buffer.get() + keepFrom, m_used - keepFrom);
    std::swap(m_buffer, m_spare);
    if (keepFrom > 0) {
        m_writer->Start([this, data = m_spare.get(), keepFrom] { m_sink(data, keepFrom); });
    }
    m_used -= keepFrom;
    m_current -= keepFrom;
}

char* OutputLineList::Reserve(std::size_t size) {
    if (m_used + size > m_capacity) {
        // All before the current line goes on; the current line stays.
        Flush(m_current);
        if (m_used + size > m_capacity) {
            // Both buffers grow; the other one once the sink is done with it.
            m_writer->Wait();
            auto larger = std::make_unique_for_overwrite<char[]>(m_used + size);
            std::memcpy(larger.get(), m_buffer.get(), m_used);
            m_buffer = std::move(larger);
            m_capacity = m_used + size;
            m_spare = std::make_unique_for_overwrite<char[]>(m_capacity);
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
    m_writer->Wait();
    if (m_used > 0) m_sink(m_buffer.get(), m_used);
    m_used = 0;
    m_current = 0;
}

}  // namespace quildor
