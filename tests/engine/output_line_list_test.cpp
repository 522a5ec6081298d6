#include "quildor/output_line_list.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace quildor {
namespace {

std::string Line(int i) { return " line " + std::to_string(i) + std::string(i % 50, '-') + "\r\n"; }

// A full buffer goes to the sink on another thread while the next one
// fills; the file gets every line, in order.
TEST(OutputLineList, FullBuffersGoToTheSinkOnAThreadOfTheirOwn) {
    std::mutex mutex;
    std::string written;
    bool elsewhere = false;
    const std::thread::id self = std::this_thread::get_id();
    OutputLineList lines(
        [&](const char* data, std::size_t size) {
            std::lock_guard<std::mutex> lock(mutex);
            written.append(data, size);
            elsewhere |= std::this_thread::get_id() != self;
        },
        256);
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        lines.AddLine(Line(i));
        expected += Line(i);
    }
    lines.Finish();
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(elsewhere);
}

// What the sink throws on its thread comes out of the list, at the latest
// from Finish; nothing after the failed block reaches the sink.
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
