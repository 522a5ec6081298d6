#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "check_command.h"
#include "command_line.h"
#include "console.h"
#include "quildor/conversion_run.h"
#include "quildor/engine_settings.h"
#include "quildor/file_failure.h"
#include "quildor/messages.h"
#include "quildor/run_failure.h"
#include "quildor/table_warnings.h"
#include "quildor_version.h"
#include "stream_shell.h"

namespace {

// What the system said about a file, on the line after the window's text,
// so that scripts can tell a full disk from a refused write.
void SayReason(const std::string& path, const std::string& reason) {
    if (!reason.empty()) console::Err("quildor-convert: " + path + ": " + reason + "\n");
}

void ReportFailure(const std::exception& failure) {
    console::Err(quildor::RunFailureText(failure) + "\n");
    if (const auto* file = dynamic_cast<const quildor::FileFailure*>(&failure)) {
        SayReason(file->fullPath(), quildor::RunFailureReason(failure));
    }
}

// What follows the run's own text: the system's reason, the table's
// warnings, and why --strict wrote nothing.
void SayAfterTheRun(quildor::ConversionOutcome outcome, const quildor::RunDetails& details,
                    quildor::TableWarningCollector& warnings) {
    SayReason(details.reasonPath, details.reason);
    if (details.notDurable) {
        SayReason(
            "warning: " + details.reasonPath,
            "the file is in place, but the system did not confirm that it is on disk: " + details.notDurableReason);
    }
    warnings.ForEachFormatted([](std::string_view lines) { console::Err(lines); });
    if (outcome == quildor::ConversionOutcome::Withheld) {
        const std::size_t count = warnings.count();
        console::Err("quildor-convert: " + std::to_string(count) + (count == 1 ? " warning" : " warnings") +
                     " with --strict; nothing written\n");
    }
}

// A setting of the engine's for tests and bug reports that is wrong would
// measure or report something else than was asked: it is said, one line
// for each, and the run refused as a usage error.
bool SettingsRefused() {
    const std::vector<std::string> problems = quildor::EngineSettingsProblems();
    for (const std::string& problem : problems) console::Err("quildor-convert: " + problem + "\n");
    return !problems.empty();
}

int Convert(const CommandLine& command) {
    console::Prepare();
    const std::string workDir = AbsoluteWorkDir(command.workDir);
    StreamShell shell;
    quildor::TableWarningCollector warnings(command.strict);
    quildor::ConversionOptions options;
    options.observer = &warnings;
    options.toStandardOutput = command.target == "-";
    quildor::RunDetails details;
    options.details = &details;

    quildor::ConversionOutcome outcome;
    try {
        outcome = quildor::RunConversion({workDir, command.description, command.target}, shell, options);
    } catch (const quildor::FileFailure& failure) {
        // Whoever read the bytes has had enough of them: as for a filter,
        // that is no failure to speak of.
        if (failure.fullPath() == "standard output" && console::IsClosedPipe(failure.systemError())) {
            console::EndForClosedPipe();
        }
        ReportFailure(failure);
        return 1;
    } catch (const std::exception& failure) {
        ReportFailure(failure);
        return 1;
    } catch (...) {
        console::Err(quildor::RunFailureText() + "\n");
        return 1;
    }
    const int status = outcome == quildor::ConversionOutcome::Completed ? 0 : 1;
    try {
        SayAfterTheRun(outcome, details, warnings);
    } catch (const std::bad_alloc&) {
        // The run has ended as it says above; only what follows is cut short.
        console::Err("quildor-convert: out of memory; not every line about the run is shown\n");
    }
    return status;
}

// Writes the answer to --help or --version. It is the program's output as
// much as a converted file is, so one that cannot be written fails the run.
int Answer(std::string_view text) { return console::Say(text) ? 0 : 1; }

}  // namespace

bool console::Say(std::string_view text) {
    const int error = console::Out(text);
    if (error == 0) return true;
    if (console::IsClosedPipe(error)) console::EndForClosedPipe();
    console::Err("quildor-convert: standard output: " + console::Reason(error) + "\n");
    return false;
}

int console::Escaped() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
    } catch (const std::exception& failure) {
        try {
            ReportFailure(failure);
            return 1;
        } catch (...) {}
    } catch (...) {}
    console::Err(quildor::text::kOutOfMemory);
    console::Err("\n");
    return 1;
}

int console::Program(const std::vector<std::string>& arguments) {
    const CommandLine command = ParseCommandLine(arguments);
    switch (command.action) {
        case CommandLine::Action::Help: return Answer(kUsage);
        case CommandLine::Action::Version: return Answer("quildor-convert " QUILDOR_VERSION_TEXT "\n");
        case CommandLine::Action::UsageError:
            console::Err("quildor-convert: " + command.error + "\n" + kUsage);
            return 2;
        case CommandLine::Action::Check:
        case CommandLine::Action::Convert: break;
    }
    if (SettingsRefused()) return 2;
    return command.action == CommandLine::Action::Check ? RunCheck(command) : Convert(command);
}
