#pragma once

// Runs one piece of work at a time on a thread of its own, so that the run
// goes on meanwhile: a share of a group of lines to parse, or a full buffer
// of output to hand to the file and start on its way to the disk.

#include <cstddef>
#include <exception>
#include <functional>
#include <thread>

#include "tasks/task_lock.h"

namespace quildor {

// The processors this process may run on (taskset, a job's limits), not
// all the machine has; at least one.
std::size_t ProcessorsAllowed();

class BackgroundTask {
public:
    BackgroundTask() = default;
    // Waits for the work under way; a failure it met is dropped.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Starts `work`; what it reads and writes stays the task's until Wait
    // returns. The work started before must have been waited for (or be
    // no longer Busy, when it cannot fail).
    void Start(std::function<void()> work);
    // Returns when the work started last is done, or at once if there is
    // none; what the work threw is thrown here.
    void Wait();
    // Whether the work started last is still under way.
    bool Busy();

private:
    void Run();

    TaskLock m_mutex;
    TaskCondition m_changed;
    std::function<void()> m_work;  // empty while there is none
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // started with the first work
};

}  // namespace quildor
