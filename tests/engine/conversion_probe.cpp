// Runs one conversion in the current folder as the command line does, with
// the means to hold it at a table line that looks wrong (a stray letter,
// say) or at a step of putting the new file in place, while a test looks at
// the folder or ends the process.
//   conversion_probe [--named] [--pause-at LINE] [--pause-in-commit STEP] [--thread] TARGET
// --named: as on a file system that has no unnamed files.
// --pause-in-commit: holds at that step (see files::testing::OnCommitStep)
//   until a file "continue" appears in the current folder.
// --thread: a second thread runs meanwhile, doing nothing, with no signal
//   held, so that a signal sent to the process may land there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "files/file_layer.h"
#include "files/test_seam.h"
#include "quildor/conversion_run.h"
#include "quildor/run_failure.h"

namespace {

class Shell : public quildor::ConversionShell {
public:
    void RefreshFormValues() override {}
    void ShowMessage(const std::string& text, quildor::MessageIcon) override { std::cerr << text << '\n'; }
    void CloseMainWindow() override {}
};

class PauseAt : public quildor::TableObserver {
public:
    explicit PauseAt(std::size_t line) : m_line(line) {}
    void OnSuspectLine(std::size_t lineNumber, const quildor::ReinforcementRecord&, bool,
                       const quildor::RecordDiagnostics&, std::uint32_t) override {
        if (lineNumber != m_line) return;
        std::fputs("paused\n", stdout);
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }

private:
    std::size_t m_line;
};

std::string g_pauseStep;

void PauseInCommit(const char* step) {
    if (g_pauseStep != step) return;
    std::printf("paused at %s\n", step);
    std::fflush(stdout);
    while (!std::filesystem::exists("continue")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t pauseAt = 0;
    std::string target = "reinf.inp";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--named") == 0) {
            quildor::files::testing::RefuseUnnamedFiles(true);
        } else if (std::strcmp(argv[i], "--pause-at") == 0 && i + 1 < argc) {
            pauseAt = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--pause-in-commit") == 0 && i + 1 < argc) {
            g_pauseStep = argv[++i];
            quildor::files::testing::OnCommitStep(PauseInCommit);
        } else if (std::strcmp(argv[i], "--thread") == 0) {
            std::thread([] {
                for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
            }).detach();
        } else {
            target = argv[i];
        }
    }
    const std::string workDir = quildor::files::CurrentDirectory().value_or(".");
    const std::string description = "probe";
    Shell shell;
    PauseAt observer(pauseAt);
    quildor::ConversionOptions options;
    if (pauseAt > 0) options.observer = &observer;
    try {
        const auto outcome = quildor::RunConversion({workDir, description, target}, shell, options);
        return outcome == quildor::ConversionOutcome::Completed ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << quildor::RunFailureText(failure) << '\n';
        return 1;
    }
}
