#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "tasks/background_task.h"

namespace quildor {

// The lines of one run's output, in the order they are made, each with its
// line end. They go on to the file as soon as they are complete, all but the line
// at the current position: that is always the line added last, and the one
// change to a line already added, the continuation mark, can still reach it.
// A full buffer goes to the sink, and the sink starts the disk on what it
// was given. Written behind, the sink takes each full buffer on a thread of
// its own while the lines after it fill a second one; otherwise on the
// caller's thread, and the same buffer fills again.
class OutputLineList {
public:
    // Where finished lines go, in large runs of whole lines, one call at a
    // time and in order. What it throws comes out of the Reserve, AddLine or
    // Finish that called it, or written behind, of the next one to hand on
    // a buffer or of Finish.
    using Sink = std::function<void(const char* data, std::size_t size)>;

    enum class Writing { OnThisThread, Behind };
    explicit OutputLineList(Sink sink, std::size_t capacity = 1 << 20, Writing writing = Writing::OnThisThread);
    OutputLineList(const OutputLineList&) = delete;
    OutputLineList& operator=(const OutputLineList&) = delete;

    // Adds a line after the current position; it becomes the current one.
    void AddLine(std::string_view line);
    // Room for a line of at most `size` bytes after the current position;
    // Added(length) then makes the first `length` of them the current line.
    char* Reserve(std::size_t size);
    void Added(std::size_t length);
    // Replaces the first character of the line at the current position by
    // "V". Does nothing while the list is empty.
    void MarkCurrentLine();
    // Hands every line, the current one too, to the sink.
    void Finish();

    std::size_t size() const noexcept { return m_lineCount; }
    bool empty() const noexcept { return m_lineCount == 0; }

private:
    // Hands on all before the current line, which moves to the front of the
    // buffer to fill next.
    void HandOn();

    Sink m_sink;
    // Not zero-filled: a small output touches only the pages it fills.
    std::unique_ptr<char[]> m_buffer;
    // Written behind: the buffer the writer has or had last, of the same
    // capacity, made when it is first needed.
    std::unique_ptr<char[]> m_written;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_current = 0;  // where the current line begins in the buffer
    std::size_t m_lineCount = 0;
    // Last, so that it is done with the buffers before they go.
    std::unique_ptr<BackgroundTask> m_writer;
};

}  // namespace quildor
