#include "output_lines/output_line_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace quildor {
namespace {

std::string Line(int i) { return " line " + std::to_string(i) + std::string(i % 50, '-') + "\r\n"; }

constexpr OutputLineList::Writing kWritings[] = {OutputLineList::Writing::OnThisThread,
                                                 OutputLineList::Writing::Behind};

const char* Name(OutputLineList::Writing writing) {
    return writing == OutputLineList::Writing::Behind ? "behind" : "on this thread";
}

// A full buffer goes to the sink and the next lines fill a buffer again;
// the file gets every line, in order, the continuation mark reaching the
// line before each hand-over, and a line longer than the buffer whole.
// Written behind, the sink takes the full buffers on a thread of its own.
TEST(OutputLineList, FullBuffersGoToTheSinkInOrder) {
    for (const OutputLineList::Writing writing : kWritings) {
        std::string written;
        int calls = 0;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        OutputLineList lines(
            [&](const char* data, std::size_t size) {
                written.append(data, size);
                ++calls;
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
            },
            256, writing);
        std::string expected;
        for (int i = 0; i < 600; ++i) {
            std::string line = Line(i);
            if (i == 300) line = " " + std::string(1000, 'x') + "\r\n";
            lines.AddLine(line);
            if (i % 3 == 2) {
                lines.MarkCurrentLine();
                line[0] = 'V';
            }
            expected += line;
        }
        lines.Finish();
        EXPECT_EQ(written, expected) << Name(writing);
        EXPECT_GT(calls, 1) << Name(writing);
        EXPECT_EQ(elsewhere, writing == OutputLineList::Writing::Behind) << Name(writing);
    }
}

// What the sink throws comes out of the list (written behind, out of the
// next hand-over or Finish); nothing after the failed block reaches the
// sink.
TEST(OutputLineList, AFailureOfTheSinkComesOutOfTheList) {
    for (const OutputLineList::Writing writing : kWritings) {
        int calls = 0;
        OutputLineList lines(
            [&](const char*, std::size_t) {
                if (++calls == 2) throw std::runtime_error("disk full");
            },
            256, writing);
        EXPECT_THROW(
            {
                for (int i = 0; i < 300; ++i) lines.AddLine(Line(i));
                lines.Finish();
            },
            std::runtime_error)
            << Name(writing);
        EXPECT_EQ(calls, 2) << Name(writing);
    }
}

}  // namespace
}  // namespace quildor
