#include "output_line_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "quildor/output_line_list.h"
#include "quildor/rebar_format.h"

namespace quildor {
namespace {

// Texts, data lines and marks in a random order, as the run gives them,
// through the queue (small batches, a small list) and straight into a list:
// the same bytes.
TEST(OutputLineQueue, MakesTheLinesAsTheListWouldInTheSameOrder) {
    for (const std::size_t batch : {1, 3, 64}) {
        std::mt19937 random(static_cast<unsigned>(batch));
        std::string queued, direct;
        OutputLineQueue queue([&](const char* data, std::size_t size) { queued.append(data, size); }, batch, 256);
        OutputLineList list([&](const char* data, std::size_t size) { direct.append(data, size); }, 256);
        for (int i = 0; i < 3000; ++i) {
            switch (random() % 5) {
                case 0: {
                    const std::string text = "U " + std::to_string(i) + "\r\n";
                    queue.AddLine(text);
                    list.AddLine(text);
                    break;
                }
                case 1:
                    queue.MarkCurrentLine();
                    list.MarkCurrentLine();
                    break;
                default: {
                    ReinforcementRecord record;
                    record.lineCode = static_cast<double>(random() % 120) - 10;
                    record.unitKey = static_cast<double>(random() % 2000);
                    record.scaled[3] = static_cast<double>(random() % 2000000) / 1000 - 1000;
                    queue.AddDataLine(record);
                    char* out = list.Reserve(kMaxDataLineLength + 1);
                    std::uint32_t overflowing = 0;
                    list.Added(FormatDataLine(record, out, overflowing));
                }
            }
        }
        queue.Finish();
        list.Finish();
        EXPECT_EQ(queued, direct) << "batch " << batch;
    }
}

// What the sink throws while the lines are made comes out of the queue.
TEST(OutputLineQueue, AFailureOfTheSinkComesOutOfTheQueue) {
    OutputLineQueue queue([](const char*, std::size_t) { throw std::runtime_error("disk full"); }, 16, 256);
    EXPECT_THROW(
        {
            for (int i = 0; i < 1000; ++i) queue.AddDataLine(ReinforcementRecord{});
            queue.Finish();
        },
        std::runtime_error);
}

}  // namespace
}  // namespace quildor
