#include "tasks/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quildor {
namespace {

// Work handed over many times, as the run hands groups of lines to its
// helpers and batches of output to the writer: each piece is done once,
// and what it did is seen by the thread that waited for it.
TEST(BackgroundTask, EveryPieceOfWorkIsDoneOnceAndSeenByWhoeverWaits) {
    constexpr int kTasks = 3;
    constexpr int kRounds = 5000;
    std::vector<std::unique_ptr<BackgroundTask>> tasks;
    for (int t = 0; t < kTasks; ++t) tasks.push_back(std::make_unique<BackgroundTask>());
    std::vector<long> done(kTasks, 0);  // plain: only the lock orders them
    for (int round = 0; round < kRounds; ++round) {
        for (int t = 0; t < kTasks; ++t) tasks[t]->Start([&done, t] { ++done[t]; });
        for (int t = 0; t < kTasks; ++t) {
            tasks[t]->Wait();
            ASSERT_EQ(done[t], round + 1) << "task " << t;
        }
    }
}

TEST(BackgroundTask, AFailureIsThrownByWaitAndTheTaskGoesOn) {
    BackgroundTask task;
    task.Start([] { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(task.Wait(), std::runtime_error);
    int ran = 0;
    task.Start([&ran] { ran = 1; });
    EXPECT_NO_THROW(task.Wait());
    EXPECT_EQ(ran, 1);
    EXPECT_NO_THROW(task.Wait()) << "no work: Wait returns at once";
}

TEST(BackgroundTask, IsBusyUntilTheWorkEnds) {
    BackgroundTask task;
    EXPECT_FALSE(task.Busy());
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    task.Start([&] {
        begun = true;
        while (!release) std::this_thread::yield();
    });
    while (!begun) std::this_thread::yield();
    EXPECT_TRUE(task.Busy());
    release = true;
    task.Wait();
    EXPECT_FALSE(task.Busy());
}

TEST(BackgroundTask, EndingTheTaskWaitsForTheWorkUnderWay) {
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::thread releaser;
    {
        BackgroundTask task;
        task.Start([&] {
            begun = true;
            while (!release) std::this_thread::yield();
            finished = true;
        });
        while (!begun) std::this_thread::yield();
        releaser = std::thread([&] { release = true; });
    }
    EXPECT_TRUE(finished);
    releaser.join();
}

}  // namespace
}  // namespace quildor
