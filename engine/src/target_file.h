#pragma once

#include <optional>
#include <string>

#include "quildor/output_line_list.h"

namespace quildor {

class MathcadTable;

// The rebar input file being written. The user's file keeps what it held
// until the whole output stands complete and closed in a new file beside it,
// which then takes its place in one step; a run that fails on the way
// removes the new file and leaves the target as it was.
class TargetFile {
public:
    // Prepares to replace the file named `name` (relative to the current
    // directory). Nothing when it cannot be written: a folder, a file with no
    // write permission, a missing folder, the open table under any name.
    static std::optional<TargetFile> Open(const std::string& name, const MathcadTable& table);
    // Writes straight to standard output instead.
    static TargetFile OpenStandardOutput();

    TargetFile(TargetFile&& other) noexcept;
    TargetFile& operator=(TargetFile&&) = delete;
    ~TargetFile();

    // Writes every line in text mode, each newline stored as CR LF. A failure
    // raises FileFailure with the disk-full cause and the target's full path.
    void Write(const OutputLineList& lines);
    // Closes the new file and puts it in the target's place; failures as Write.
    void Commit();

private:
    TargetFile() = default;
    [[noreturn]] void Fail(int error);

    int m_fd = -1;
    bool m_direct = false;      // writing into the target itself (a device, standard output)
    std::string m_fullPath;     // for messages: the name as given, made absolute
    std::string m_finalPath;    // the file that gets replaced (a link's target)
    std::string m_tempPath;     // the new file beside it
    unsigned m_mode = 0666;
    bool m_keepOwner = false;
    unsigned m_uid = 0, m_gid = 0;
};

}  // namespace quildor
