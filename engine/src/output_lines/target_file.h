#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/file_layer.h"

namespace quildor {

// The rebar input file being written, byte for byte as the file holds it.
// The user's file keeps what it held until the whole output is written complete
// on disk in a new file, which then takes its place in one step; a run that
// fails or is killed on the way leaves the target as it was and no other
// file behind.
class TargetFile {
public:
    // Prepares to replace the file named `name` (relative to the current
    // directory). Nothing, with the system's reason in `error`, when it
    // cannot be written: a folder, a read-only file, a device or a pipe, a
    // missing folder, the open table (`table`) under any of its names.
    static std::optional<TargetFile> Open(const std::string& name, const files::ProtectedFile& table,
                                          files::SystemError& error);
    // Writes to standard output instead: as the bytes come, or, when the run
    // may yet decide to write nothing, kept in a scratch file until Commit.
    static TargetFile OpenStandardOutput(bool holdUntilCommit);

    // A failure raises FileFailure with the disk-full cause and the target's
    // full path; the target is then as it was.
    void Write(const char* data, std::size_t size);
    // Puts the new file in the target's place. A failure to put the content
    // on disk raises FileFailure as Write does; a failure to replace the
    // target, with the unknown-error cause. Once the file is in place,
    // nothing is raised: true where the folder's entry was not confirmed on
    // disk, with the system's reason in `notDurable` as far as its capacity
    // takes it.
    bool Commit(std::string& notDurable);
    // Drops what was written; the target stays as it was.
    void Discard();

private:
    TargetFile(files::NewFile file, std::string fullPath);
    [[noreturn]] void Fail(const files::SystemError& error);
    [[noreturn]] void FailInScratch(const files::SystemError& error);

    files::NewFile m_file;
    std::optional<files::ScratchFile> m_held;  // standard output's bytes, until Commit
    std::uint64_t m_heldBytes = 0;
    std::string m_fullPath;  // for messages: the name as given, made absolute
};

}  // namespace quildor
