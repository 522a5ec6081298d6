#include "tasks/task_lock.h"

#include <windows.h>

namespace quildor {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK Slim(void*& word) { return reinterpret_cast<PSRWLOCK>(&word); }

}  // namespace

void TaskLock::lock() { AcquireSRWLockExclusive(Slim(m_lock)); }

void TaskLock::unlock() { ReleaseSRWLockExclusive(Slim(m_lock)); }

void TaskCondition::notify_all() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&m_condition)); }

void TaskCondition::Sleep(TaskLock& lock) {
    // Without a time limit it returns only when woken (or spuriously,
    // which the caller's loop allows for).
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&m_condition), Slim(lock.m_lock), INFINITE, 0);
}

}  // namespace quildor
