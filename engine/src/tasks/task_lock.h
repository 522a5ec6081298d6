#pragma once

// The lock and the wake-up a BackgroundTask and the run hand work over
// with: once for each group of table lines a helper parses, and on Windows
// for each flush that starts the disk on the output.
//
// On Linux the C++ library's std::mutex and std::condition_variable serve;
// they wait in the kernel only when they must. MinGW-w64's library builds
// them from semaphores and events, so that every wake-up is a call into
// the kernel even when nobody waits (under Wine, a round trip to its
// server: some 3,900 of them for a million lines of free layout). The
// Windows build therefore takes the system's slim reader/writer lock and
// condition variable, which stay in the process when nobody waits.

#include <mutex>

#if defined(_WIN32)
namespace quildor {

// SRWLOCK, exclusive only: a BasicLockable for std::unique_lock.
class TaskLock {
public:
    TaskLock() = default;
    TaskLock(const TaskLock&) = delete;
    TaskLock& operator=(const TaskLock&) = delete;
    void lock();
    void unlock();

private:
    friend class TaskCondition;
    void* m_lock = nullptr;  // SRWLOCK_INIT: the one word an SRWLOCK is
};

// CONDITION_VARIABLE, waited on with a TaskLock held.
class TaskCondition {
public:
    TaskCondition() = default;
    TaskCondition(const TaskCondition&) = delete;
    TaskCondition& operator=(const TaskCondition&) = delete;

    template <class Predicate>
    void wait(std::unique_lock<TaskLock>& lock, Predicate ready) {
        while (!ready()) Sleep(*lock.mutex());
    }
    void notify_all();

private:
    void Sleep(TaskLock& lock);
    void* m_condition = nullptr;  // CONDITION_VARIABLE_INIT, likewise
};

}  // namespace quildor
#else
#include <condition_variable>

namespace quildor {
using TaskLock = std::mutex;
using TaskCondition = std::condition_variable;
}  // namespace quildor
#endif
