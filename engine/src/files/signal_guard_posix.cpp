// The signal guard of the POSIX backend, for the new file while it has a
// hidden name (policy::TemporaryName, policy::FinishedName).
#include "files/signal_guard_posix.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <mutex>

namespace quildor::files {
namespace {

// The signals whose default action ends the process and that can be caught.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
constexpr std::size_t kEndingSignalCount = std::size(kEndingSignals);

}  // namespace

void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(SIGXFSZ, SIG_IGN);
        }
    });
}

// While the new content has a hidden name, an ending signal removes that
// file first, then ends the process as the signal would have. A signal the
// process ignores stays ignored. One at a time: a run writes one file.
// Whatever no handler can catch (SIGKILL, a power cut) leaves the file; the
// next run that puts its own file under the same target's name removes it
// (RemoveLeftFilesOf).
//
// The handler may run on any thread of the process, also while the run's
// own thread gives the file its names: such a step is held (SignalsHeld),
// and a signal that comes meanwhile waits until the step is done. The
// handler touches only atomics, the name set before arming, and calls that
// are safe in a signal handler.
namespace named_temporary {
namespace {

struct sigaction g_previous[kEndingSignalCount];
bool g_installed[kEndingSignalCount];
std::atomic<int> g_armed{0};
std::atomic<int> g_holding{0};   // steps under way that no signal may cut short
std::atomic<int> g_deferred{0};  // a signal that came during one of them
int g_folder = -1;
char g_name[NAME_MAX + 1];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// Removes the file if it is still armed, gives SIGNAL its earlier action
// back and raises it again. Safe in a signal handler.
void EndBySignal(int signal) {
    if (g_armed.exchange(0) != 0) ::unlinkat(g_folder, g_name, 0);
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
        if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
    }
    ::raise(signal);
}

extern "C" void RemoveAndEnd(int signal) {
    const int saved = errno;
    if (g_holding.load() > 0) {
        g_deferred.store(signal);
    } else {
        EndBySignal(signal);
    }
    errno = saved;
}

void RestoreAll() {
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
        if (g_installed[i]) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
}

}  // namespace
}  // namespace named_temporary

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kEndingSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &m_saved);
    named_temporary::g_holding.fetch_add(1);
}

SignalsHeld::~SignalsHeld() {
    if (named_temporary::g_holding.fetch_sub(1) == 1) {
        if (const int signal = named_temporary::g_deferred.exchange(0)) named_temporary::EndBySignal(signal);
    }
    ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}

namespace named_temporary {

void Arm(int folder, const std::string& name) {
    g_folder = folder;
    std::snprintf(g_name, sizeof g_name, "%s", name.c_str());
    if (g_armed.exchange(1) != 0) return;
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
        struct sigaction current {};
        if (::sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        g_installed[i] = ::sigaction(kEndingSignals[i], &action, &g_previous[i]) == 0;
    }
}

void Disarm() {
    SignalsHeld held;
    if (g_armed.exchange(0) == 0) return;
    RestoreAll();
}

}  // namespace named_temporary

}  // namespace quildor::files
