#include "output_lines/output_line_list.h"

#include <cstring>

#include "quildor/rebar_format.h"

namespace quildor {

namespace {
constexpr std::size_t kSmallestCapacity = 256;
}  // namespace

OutputLineList::OutputLineList(Sink sink, std::size_t capacity, Writing writing)
    : m_sink(std::move(sink)), m_capacity(capacity < kSmallestCapacity ? kSmallestCapacity : capacity) {
    m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
    if (writing == Writing::Behind) m_writer = std::make_unique<BackgroundTask>();
}

void OutputLineList::HandOn() {
    const std::size_t rest = m_used - m_current;
    if (!m_writer) {
        if (m_current > 0) m_sink(m_buffer.get(), m_current);
        std::memmove(m_buffer.get(), m_buffer.get() + m_current, rest);
    } else if (m_current > 0) {
        // The buffer written before is free again once the writer is done
        // with it; this one goes to the writer.
        m_writer->Wait();
        if (!m_written) m_written = std::make_unique_for_overwrite<char[]>(m_capacity);
        std::memcpy(m_written.get(), m_buffer.get() + m_current, rest);
        m_buffer.swap(m_written);
        m_writer->Start([this, full = m_written.get(), size = m_current] { m_sink(full, size); });
    }
    m_used = rest;
    m_current = 0;
}

char* OutputLineList::Reserve(std::size_t size) {
    if (m_used + size > m_capacity) {
        // All before the current line goes on; the current line moves to
        // the front, within reach of the mark.
        HandOn();
        if (m_used + size > m_capacity) {
            // Both buffers as large, the writer done with its own.
            if (m_writer) m_writer->Wait();
            auto larger = std::make_unique_for_overwrite<char[]>(m_used + size);
            std::memcpy(larger.get(), m_buffer.get(), m_used);
            m_buffer = std::move(larger);
            m_written.reset();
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
    if (m_writer) m_writer->Wait();
    if (m_used > 0) m_sink(m_buffer.get(), m_used);
    m_used = 0;
    m_current = 0;
}

}  // namespace quildor
