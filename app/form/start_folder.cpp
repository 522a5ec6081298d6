/*
 * Turns the program's arguments into a new current folder, or into a refusal with its text and
 * exit status. EnterStartFolder gathers the facts about the argument and JudgeLaunch decides on
 * them; the current folder is changed only after an accepted verdict. A default StartOutcome means
 * that the start goes ahead.
 */
#include "start_folder.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quildor::form {

PathKind KindOfPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // The error-code overload reports failure through the type instead of throwing: a path whose
    // status cannot be read has type none and counts as Missing.
    if (status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::none)
        return PathKind::Missing;
    if (std::filesystem::is_directory(status)) return PathKind::Folder;
    if (std::filesystem::is_regular_file(status)) return PathKind::File;
    return PathKind::Other;
}

StartOutcome EnterStartFolder(const std::vector<std::string>& arguments, const std::string& program) {
    if (arguments.empty()) return {};
    const std::string& argument = arguments.front();
    const PathKind kind = arguments.size() == 1 ? KindOfPath(argument) : PathKind::Missing;
    const LaunchVerdict verdict =
        JudgeLaunch(static_cast<int>(arguments.size()), argument.size(), kind, IsTableName(std::string_view(argument)));
    switch (verdict) {
        case LaunchVerdict::Usage: return {false, "Usage: " + program + kUsageExplained, kUsageStatus};
        case LaunchVerdict::NotAFolder: return {false, kCannotStartIn + argument + kNotAFolder, kRefusedStatus};
        case LaunchVerdict::Folder:
        case LaunchVerdict::TablesFolder: break;
    }
    std::string folder = argument;
    if (verdict == LaunchVerdict::TablesFolder) {
        const std::size_t length = FolderLength(std::string_view(argument));
        // "/data/REINF.PRN" has folder length 5 and gives "/data"; a bare "REINF.PRN" has 0, and
        // "." then names the folder it is already in.
        folder = length == 0 ? std::string(".") : argument.substr(0, length);
    }
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) return {false, kCannotStartIn + folder + ": " + error.message(), kRefusedStatus};
    return {};
}

}  // namespace quildor::form
