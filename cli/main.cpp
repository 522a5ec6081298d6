#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "quildor/conversion_run.h"
#include "quildor/file_failure.h"
#include "quildor/run_failure.h"
#include "quildor/table_warnings.h"
#include "stream_shell.h"

namespace {

std::string AbsoluteDirectory(const std::string& directory) {
    std::error_code error;
    const auto path = directory.empty() ? std::filesystem::current_path(error)
                                        : std::filesystem::absolute(directory, error);
    return error ? directory : path.string();
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
        case CommandLine::Action::Help: std::cout << kUsage; return 0;
        case CommandLine::Action::Version: std::cout << "quildor-convert " QUILDOR_VERSION "\n"; return 0;
        case CommandLine::Action::UsageError:
            std::cerr << "quildor-convert: " << command.error << '\n' << kUsage;
            return 2;
        case CommandLine::Action::Convert: break;
    }
    // A closed pipe on standard output is a failed write, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string workDir = AbsoluteDirectory(command.workDir);
    StreamShell shell;
    quildor::TableWarningCollector warnings(command.strict);
    quildor::ConversionOptions options;
    options.observer = &warnings;
    options.toStandardOutput = command.target == "-";

    quildor::ConversionOutcome outcome;
    try {
        outcome = quildor::RunConversion({workDir, command.description, command.target}, shell,
                                         options);
    } catch (const std::exception& failure) {
        // The window's text, then what the system said, for scripts to tell
        // a full disk from a refused write.
        std::cerr << quildor::RunFailureText(failure) << '\n';
        const std::string reason = quildor::RunFailureReason(failure);
        if (const auto* file = dynamic_cast<const quildor::FileFailure*>(&failure); file && !reason.empty()) {
            std::cerr << "quildor-convert: " << file->fullPath() << ": " << reason << '\n';
        }
        return 1;
    } catch (...) {
        std::cerr << quildor::RunFailureText() << '\n';
        return 1;
    }
    for (const quildor::TableWarning& warning : warnings.warnings()) {
        std::cerr << quildor::FormatTableWarning(warnings.tableName(), warning) << '\n';
    }
    if (outcome == quildor::ConversionOutcome::Withheld) {
        std::cerr << "quildor-convert: " << warnings.warnings().size()
                  << (warnings.warnings().size() == 1 ? " warning" : " warnings")
                  << " with --strict; nothing written\n";
    }
    return outcome == quildor::ConversionOutcome::Completed ? 0 : 1;
}
