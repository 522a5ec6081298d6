#pragma once

// What a run may replace and how its new file is named: the rules of the
// file layer that are the same on every platform. The backends find the
// facts and make the calls; these functions decide.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_layer.h"

namespace quildor::files::policy {

// Why a target is not written.
enum class Refusal {
    None,
    Folder,      // a folder, or a name that ends in a separator
    ReadOnly,    // nobody may write it (the read-only attribute on Windows)
    NotAFile,    // a device, a pipe, a socket: nothing that can be replaced
    TheTable,    // the open table, however it is reached
    DeviceName,  // a name Windows takes for a device or a file's stream
};

// The target's refusal, from what is found at its path (links followed), its
// name in its folder and that folder's identity.
Refusal RefusalFor(const FileFacts& target, std::string_view name, const std::optional<FileIdentity>& folder,
                   const ProtectedFile& table);

// Whether FACTS are those of the protected table: the same file, or one with
// its file number, size and modification time, as the table looks through a
// second mount of its folder (a bind, overlay or FUSE view), where the
// volume differs.
bool IsTheTable(const FileFacts& facts, const ProtectedFile& table);

// Whether Windows takes the last part of a path for a device (CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9, with any extension) or for a stream of a
// file ("name:stream"). A leading drive ("C:name") is no stream.
bool IsDeviceOrStreamName(std::string_view path);

// A hidden name for the new content while it is written, short enough to
// fit beside any name the file system accepts.
std::string TemporaryName();
// The hidden name of new content written complete for the target TARGET
// (a name in the same folder): the temporary name, "-" and the target's
// name, so that whoever finds it left behind knows whose it is. The plain
// temporary name where that would pass the longest name a folder takes
// (kLongestName, in the units the file system counts).
inline constexpr std::size_t kLongestName = 255;
std::string FinishedName(const std::string& temporary, std::string_view target, std::size_t targetLength);
// Whether a name is one of these, in either form.
bool IsTemporaryName(std::string_view name);
// The target a finished name was written for; empty for the plain form.
std::string_view TargetOfName(std::string_view name);

// Whether NAME is a file that a run writing TARGET (a name in the same
// folder) left there when it was ended before its file took that name: its
// finished name carries TARGET, in any case where the file system matches
// names ignoring case. Once a run has put its own file under TARGET, such
// files are stale and go; no other file is ever touched.
bool IsLeftFileOf(std::string_view name, std::string_view target, bool namesIgnoreCase);

}  // namespace quildor::files::policy
