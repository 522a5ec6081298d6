#pragma once

#include <cstddef>
#include <string_view>

// How the window is started in a folder that the user points at: on Linux
// the file manager's "Open With" on a folder or on a REINF.PRN, which runs
// "quildor FOLDER"; on Windows Explorer's "Open Quildor here", which runs
// "quildor-here FOLDER". Both take exactly one argument, a folder or a
// REINF.PRN file (whose folder is meant), and refuse anything else in plain
// words. The folder becomes the window's current folder, handed to the
// system as such, never through a shell or a command line.
//
// Header only, for Windows' launcher, which is built on Windows' own calls
// and without the C++ library's heavier parts.
namespace quildor::form {

// What the one argument names, as the system tells it (links followed).
enum class PathKind { Missing, Folder, File, Other };

enum class LaunchVerdict {
    Folder,        // start in the argument, a folder
    TablesFolder,  // start in the folder of the argument, a REINF.PRN file
    Usage,         // not exactly one argument, or an empty one
    NotAFolder,    // neither a folder nor a file named REINF.PRN
};

// The texts of a refused start; the programs put them together as
//   kCannotStartIn PATH kNotAFolder
//   kCannotStartIn PATH ": " the system's reason
//   "Usage: " PROGRAM kUsageExplained
inline constexpr const char* kCannotStartIn = "Quildor cannot be started in ";
inline constexpr const char* kNotAFolder = ": it is neither a folder nor a REINF.PRN file.";
inline constexpr const char* kUsageExplained =
    " FOLDER\n\nStarts Quildor with FOLDER as its current folder, where it reads REINF.PRN. "
    "FOLDER may also be a REINF.PRN file: Quildor then starts in its folder.";

// Exit status of a refused start: 2 for the usage, 1 for the folder.
inline constexpr int kUsageStatus = 2;
inline constexpr int kRefusedStatus = 1;

// Whether `character` ends a folder's part of a path on this system.
template <class Char>
constexpr bool IsSeparator(Char character) {
#if defined(_WIN32)
    return character == Char('\\') || character == Char('/') || character == Char(':');
#else
    return character == Char('/');
#endif
}

// Whether the path's last part is "REINF.PRN", in any case, as Mathcad may
// write it.
template <class Char>
constexpr bool IsTableName(std::basic_string_view<Char> path) {
    constexpr std::string_view name = "reinf.prn";
    if (path.size() < name.size()) return false;
    const std::size_t start = path.size() - name.size();
    if (start > 0 && !IsSeparator(path[start - 1])) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        Char c = path[start + i];
        if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
        if (c != static_cast<Char>(name[i])) return false;
    }
    return true;
}

// The length of the folder part of a path to a file: everything before its
// last separator, the separator kept where the folder is a root ("/",
// "C:\", "C:"). 0 for a bare name, which is in the current folder.
template <class Char>
constexpr std::size_t FolderLength(std::basic_string_view<Char> path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    if (end == 0) return 0;
    if (path[end - 1] == Char(':')) return end;  // "C:REINF.PRN"
    // The separators before the name go, but for a root's own.
    std::size_t folder = end - 1;
    while (folder > 0 && IsSeparator(path[folder - 1]) && path[folder - 1] != Char(':')) --folder;
    if (folder == 0) return 1;                             // "/"
    if (path[folder - 1] == Char(':')) return folder + 1;  // "C:\"
    return folder;
}

// The rule: exactly one argument, not empty, that names a folder or a file
// named REINF.PRN.
constexpr LaunchVerdict JudgeLaunch(int argumentCount, std::size_t argumentLength, PathKind kind, bool namedLikeTable) {
    if (argumentCount != 1 || argumentLength == 0) return LaunchVerdict::Usage;
    if (kind == PathKind::Folder) return LaunchVerdict::Folder;
    if (kind == PathKind::File && namedLikeTable) return LaunchVerdict::TablesFolder;
    return LaunchVerdict::NotAFolder;
}

}  // namespace quildor::form
