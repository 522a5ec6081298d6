/*
 * Starts a program with fork and exec and collects its exit and output through files in a
 * temporary folder. Files rather than pipes let the program write any amount while nobody reads,
 * and let OutputSoFar look at it during the run. The constructor prepares the files and argument
 * lists, then forks; Wait reaps the child once and keeps the result for later calls. RunProcess
 * joins the two, and the destructor kills and reaps a program that was not waited for.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "process_runner.h"
#include "test_files.h"

namespace quildor::testing {

struct Process::State {
    pid_t pid = -1;
    TempDir capture;
    // Set once the child is reaped. From then on the system may give its pid to another process,
    // so no signal may be sent to it.
    bool ended = false;
    ProcessResult result;
};

Process::Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const ProcessOptions& options)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    const std::string inPath = (s.capture / "in").string();
    const std::string outPath = (s.capture / "out").string();
    const std::string errPath = (s.capture / "err").string();
    // All three files exist before the fork, so OutputSoFar can be called at once.
    WriteFile(inPath, options.input);
    WriteFile(outPath, "");
    WriteFile(errPath, "");

    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // A program of another instruction set, which the system cannot start
    // (a cross build's), starts under the emulator the build's tests run in.
    std::vector<std::string> emulator = CommandFor(program);
    // Drops the program itself, which `pointers` already holds; without an emulator nothing is
    // left.
    emulator.pop_back();
    std::vector<char*> emulated;
    for (auto& a : emulator) emulated.push_back(a.data());
    emulated.insert(emulated.end(), pointers.begin(), pointers.end());
    const std::string folder = options.workingDirectory.string();

    s.pid = ::fork();
    if (s.pid < 0) throw std::runtime_error("fork failed");
    if (s.pid == 0) {
        // _exit skips the exit handlers and buffered output copied from the test. 101 means the
        // folder could not be entered, 102 that the program could not be started.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) _exit(101);
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The program starts as a user's shell would start it.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) ::signal(sig, SIG_DFL);
        // Comes after the defaults so that it wins; an ignored signal stays ignored across exec.
        for (int sig : options.ignoredSignals) ::signal(sig, SIG_IGN);
        // The blocked-signal mask also survives exec, so it is emptied.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const std::string& setting : options.environment) ::putenv(const_cast<char*>(setting.c_str()));
        ::execv(pointers[0], pointers.data());
        // execv returns only on failure; other errors do not try the emulator.
        if (errno == ENOEXEC && !emulator.empty()) ::execv(emulated[0], emulated.data());
        _exit(102);
    }
}

Process::~Process() {
    if (!m_state->ended && m_state->pid > 0) {
        ::kill(m_state->pid, SIGKILL);
        // Reaps the killed child, so no zombie stays behind.
        Wait();
    }
}

long Process::Id() const { return static_cast<long>(m_state->pid); }

std::string Process::OutputSoFar() const { return ReadFile(m_state->capture / "out"); }

void Process::Signal(int signal) {
    if (!m_state->ended) ::kill(m_state->pid, signal);
}

ProcessResult Process::Wait() {
    State& s = *m_state;
    if (s.ended) return s.result;
    int status = 0;
    // A signal caught by the test can interrupt the wait, which then starts again.
    while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {}
    s.ended = true;
    s.result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    s.result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    s.result.out = ReadFile(s.capture / "out");
    s.result.err = ReadFile(s.capture / "err");
    return s.result;
}

ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    Process process(program, arguments, options);
    return process.Wait();
}

}  // namespace quildor::testing
