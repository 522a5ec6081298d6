#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace quildor {

// The lines of one run's output, in the order they are made, each with its
// line end. They go on to the file as soon as they are complete, all but the line
// at the current position: that is always the line added last, and the one
// change to a line already added, the continuation mark, can still reach it.
// A full buffer goes to the sink, on the caller's thread, and the lines
// after it fill the same buffer again: the sink starts the disk on what it
// was given, so the run needs no thread of its own for it.
class OutputLineList {
public:
    // Where finished lines go, in large runs of whole lines. What it throws
    // comes out of the Reserve, AddLine or Finish that called it.
    using Sink = std::function<void(const char* data, std::size_t size)>;

    explicit OutputLineList(Sink sink, std::size_t capacity = 1 << 20);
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
    Sink m_sink;
    // Not zero-filled: a small output touches only the pages it fills.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_current = 0;  // where the current line begins in the buffer
    std::size_t m_lineCount = 0;
};

}  // namespace quildor
