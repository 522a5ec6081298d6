#pragma once

#include <optional>
#include <string>

#include "file_layer.h"
#include "quildor/output_line_list.h"

namespace quildor {

class MathcadTable;

// The rebar input file being written. The user's file keeps what it held
// until the whole output stands complete on disk in a new file, which then
// takes its place in one step; a run that fails or is killed on the way
// leaves the target as it was and no other file behind.
class TargetFile {
public:
    // Prepares to replace the file named `name` (relative to the current
    // directory). Nothing when it cannot be written: a folder, a read-only
    // file, a missing folder, the open table under any of its names.
    static std::optional<TargetFile> Open(const std::string& name, const MathcadTable& table);
    // Writes straight to standard output instead.
    static TargetFile OpenStandardOutput();

    // Writes every line in text mode, each newline stored as CR LF. A failure
    // raises FileFailure with the disk-full cause and the target's full path.
    void Write(const OutputLineList& lines);
    // Puts the new file in the target's place; failures as Write.
    void Commit();

private:
    TargetFile(files::NewFile file, std::string fullPath);
    [[noreturn]] void Fail(const files::SystemError& error);

    files::NewFile m_file;
    std::string m_fullPath;  // for messages: the name as given, made absolute
};

}  // namespace quildor
