#include "check_command.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "console.h"
#include "quildor/file_failure.h"
#include "quildor/messages.h"
#include "quildor/run_failure.h"
#include "quildor/table_warnings.h"
#include "quildor/target_check.h"

namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The warnings of one folder's table, named by the folder as it was given,
// so that those of several folders can be told apart.
class FolderWarnings : public quildor::TableWarningCollector {
public:
    FolderWarnings(bool strict, std::string prefix) : TableWarningCollector(strict), m_prefix(std::move(prefix)) {}
    void OnTableOpened(const std::string& fileName) override {
        TableWarningCollector::OnTableOpened(m_prefix + fileName);
    }

private:
    std::string m_prefix;
};

// A file's line as a terminal can show it: control characters as "?".
std::string Shown(const std::string& line) {
    std::string shown = line;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

// The verdict on one target: the line that begins with its label, and for
// a difference where only one target is checked, the two lines and what
// differs, indented below it.
std::string Verdict(const std::string& label, const quildor::CheckResult& result, bool detailed) {
    using quildor::CheckOutcome;
    switch (result.outcome) {
        case CheckOutcome::Current: return label + ": current\n";
        case CheckOutcome::TargetNameMissing: return label + ": " + quildor::text::kTargetNameMissing + "\n";
        case CheckOutcome::TableNotFound:
            return label + ": " + quildor::text::kTableNotFound + ": " + result.reasonPath + ": " + result.reason +
                   "\n";
        case CheckOutcome::TargetNotRead:
            return label + ": cannot be read: " + result.reasonPath + ": " + result.reason + "\n";
        case CheckOutcome::Differs: break;
    }
    const quildor::TargetDifference& d = result.difference;
    std::string text = label + ": differs at line " + std::to_string(d.line) + "\n";
    if (!detailed) return text;
    const auto line = [](quildor::LineKind kind, const std::string& content) {
        if (kind == quildor::LineKind::None) return std::string("(no line)");
        std::string shown(1, '|');
        shown.append(Shown(content)).push_back('|');
        return shown;
    };
    text += "  a run writes: " + line(d.expectedKind, d.expected) + "\n";
    text += "  the file has: " + line(d.foundKind, d.found) + "\n";
    text += "  " + d.what + "\n";
    return text;
}

// What follows one folder's verdict on standard error: its table's
// warnings, and why --strict fails it.
void SayWarnings(FolderWarnings& warnings, bool declined) {
    warnings.ForEachFormatted([](std::string_view lines) { console::Err(lines); });
    if (declined) {
        const std::size_t count = warnings.count();
        console::Err("quildor-convert: " + warnings.tableName() + ": " + std::to_string(count) +
                     (count == 1 ? " warning" : " warnings") + " with --strict; a run would write nothing\n");
    }
}

struct Folder {
    std::string label;        // what the verdict line begins with
    std::string workDir;      // absolute
    std::string target;       // as the check opens it
    std::string tablePrefix;  // before the table's name in its warnings
};

// One folder's check: true when its target is current (and --strict has
// nothing against its table). A failure to read the table is its verdict.
bool CheckFolder(const CommandLine& command, const Folder& folder, bool detailed, bool& outputFailed) {
    FolderWarnings warnings(command.strict, folder.tablePrefix);
    quildor::CheckResult result;
    try {
        const std::string* description = command.descriptionGiven ? &command.description : nullptr;
        result = quildor::CheckTarget({folder.workDir, description, folder.target}, &warnings);
    } catch (const std::exception& failure) {
        std::string text = folder.label + ": " + quildor::RunFailureText(failure);
        if (const std::string reason = quildor::RunFailureReason(failure); !reason.empty()) text += " " + reason;
        outputFailed = outputFailed || !console::Say(text + "\n");
        return false;
    }
    outputFailed = outputFailed || !console::Say(Verdict(folder.label, result, detailed));
    SayWarnings(warnings, result.declined);
    return result.outcome == quildor::CheckOutcome::Current && !result.declined;
}

}  // namespace

int RunCheck(const CommandLine& command) {
    console::Prepare();
    const bool several = command.workDirs.size() > 1;
    bool allCurrent = true;
    bool outputFailed = false;
    try {
        if (!several) {
            // One folder: the target is named as a run names it, from the
            // current folder.
            const Folder folder{command.target, AbsoluteWorkDir(command.workDir), command.target, ""};
            allCurrent = CheckFolder(command, folder, true, outputFailed);
        }
        for (std::size_t i = 0; several && i < command.workDirs.size(); ++i) {
            const std::string& dir = command.workDirs[i];
            const std::string workDir = AbsoluteWorkDir(dir);
            const bool endsInSeparator = !dir.empty() && (dir.back() == '/' || dir.back() == kSeparator);
            const std::string prefix = endsInSeparator ? dir : dir + kSeparator;
            const Folder folder{dir, workDir, workDir + kSeparator + command.target, prefix};
            allCurrent = CheckFolder(command, folder, false, outputFailed) && allCurrent;
        }
    } catch (const std::bad_alloc&) {
        console::Err(quildor::text::kOutOfMemory);
        console::Err("\n");
        return 1;
    }
    return allCurrent && !outputFailed ? 0 : 1;
}
