/*
 * Runs work on one thread that is kept for later work, and counts the processors the process may
 * use. m_work is both the job and the sign of being busy: Start fills it, Run empties it when the
 * job is done, and Wait sleeps until then and passes on a failure. These fields change only under
 * m_mutex.
 */
#include "tasks/background_task.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

#include <system_error>
#include <utility>

namespace quildor {

std::size_t ProcessorsAllowed() {
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
    std::size_t count = 0;
    // Each round clears the lowest bit set, so a mask of binary 1011 takes three rounds and gives
    // 3.
    for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<std::size_t>(count) : 1;
#endif
}

BackgroundTask::~BackgroundTask() {
    {
        std::lock_guard<TaskLock> lock(m_mutex);
        // Set under the lock, so Run cannot miss it between testing its condition and going to
        // sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundTask::Start(std::function<void()> work) {
    {
        std::lock_guard<TaskLock> lock(m_mutex);
        m_work = std::move(work);
    }
    if (m_thread.joinable()) {
        m_changed.notify_all();
        return;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the work is done here and now.
        std::function<void()> now;
        {
            std::lock_guard<TaskLock> lock(m_mutex);
            now = std::exchange(m_work, nullptr);
        }
        // Here an exception leaves Start itself instead of waiting for Wait.
        now();
    }
}

void BackgroundTask::Wait() {
    std::unique_lock<TaskLock> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_work; });
    // Taken out as it is thrown, so a second Wait does not throw it again.
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

bool BackgroundTask::Busy() {
    std::lock_guard<TaskLock> lock(m_mutex);
    return static_cast<bool>(m_work);
}

void BackgroundTask::Run() {
    std::unique_lock<TaskLock> lock(m_mutex);
    for (;;) {
        // Work started is done before the task stops.
        m_changed.wait(lock, [this] { return m_work || m_stopping; });
        if (!m_work) return;
        // The lock is free during the work, so Busy can answer meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_work();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // Stored under the same lock and before the wake-up, so a Wait that sees the work gone
        // also sees its failure.
        m_failure = failure;
        m_work = nullptr;
        m_changed.notify_all();
    }
}

}  // namespace quildor
