#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quildor {

class BackgroundTask;

// The lines of one run's output, in the order they are made, each with its
// line end. They go on to the file as soon as they are complete, all but the line
// at the current position: that is always the line added last, and the one
// change to a line already added, the continuation mark, can still reach it.
// A full buffer goes to the sink on a thread of its own while the lines
// after it fill a second one.
class OutputLineList {
public:
    // Where finished lines go, in large runs of whole lines, one run at a
    // time: on a thread of the list's own, or on the one that calls
    // Finish. What it throws comes out of the next Reserve, AddLine or
    // Finish.
    using Sink = std::function<void(const char* data, std::size_t size)>;

    explicit OutputLineList(Sink sink, std::size_t capacity = 1 << 20);
    // Waits for the sink; a failure still under way is dropped.
    ~OutputLineList();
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
    void Flush(std::size_t keepFrom);

    Sink m_sink;
    // Not zero-filled: a small output touches only the pages it fills.
    std::unique_ptr<char[]> m_buffer;
    // The buffer before, while the sink takes it; made at the first flush.
    std::unique_ptr<char[]> m_spare;
    std::size_t m_capacity = 0;  // of either buffer
    std::size_t m_used = 0;
    std::size_t m_current = 0;  // where the current line begins in the buffer
    std::size_t m_lineCount = 0;
    std::unique_ptr<BackgroundTask> m_writer;  // first to go: before the buffers
};

}  // namespace quildor
