#include "output_lines/output_line_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quildor {
namespace {

std::string Line(int i) { return " line " + std::to_string(i) + std::string(i % 50, '-') + "\r\n"; }

// A full buffer goes to the sink and the next lines fill it again; the
// file gets every line, in order.
TEST(OutputLineList, FullBuffersGoToTheSinkInOrder) {
    std::string written;
    int calls = 0;
    OutputLineList lines(
        [&](const char* data, std::size_t size) {
            written.append(data, size);
            ++calls;
        },
        256);
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        lines.AddLine(Line(i));
        expected += Line(i);
    }
    lines.Finish();
    EXPECT_EQ(written, expected);
    EXPECT_GT(calls, 1);
}

// What the sink throws comes out of the list; nothing after the failed block reaches the sink.
TEST(OutputLineList, AFailureOfTheSinkComesOutOfTheList) {
    int calls = 0;
    OutputLineList lines(
        [&](const char*, std::size_t) {
            if (++calls == 2) throw std::runtime_error("disk full");
        },
        256);
    EXPECT_THROW(
        {
            for (int i = 0; i < 300; ++i) lines.AddLine(Line(i));
            lines.Finish();
        },
        std::runtime_error);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quildor
