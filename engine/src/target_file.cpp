/*
 * Carries the output to a new file that Commit puts in place, or to standard output, where it can
 * first be held in a scratch file. All Write calls come before Commit. A failure in either goes
 * through Fail, which discards what there is and throws FileFailure, so callers have no result to
 * test.
 */
#include "target_file.h"

#include <vector>

#include "mathcad_table_impl.h"
#include "quildor/file_failure.h"

namespace quildor {

TargetFile::TargetFile(files::NewFile file, std::string fullPath)
    : m_file(std::move(file)), m_fullPath(std::move(fullPath)) {}

std::optional<TargetFile> TargetFile::Open(const std::string& name, const MathcadTable& table) {
    files::SystemError error;
    std::optional<files::NewFile> file = files::NewFile::Create(name, table.impl().protectedFile, error);
    if (!file) return std::nullopt;
    return TargetFile(std::move(*file), files::AbsolutePath(name));
}

TargetFile TargetFile::OpenStandardOutput(bool holdUntilCommit) {
    TargetFile target(files::NewFile::StandardOutput(), "standard output");
    if (holdUntilCommit) {
        files::SystemError error;
        // While m_held is set, Write fills the scratch file and standard output gets nothing
        // before Commit; Discard can then still drop it all.
        target.m_held = files::ScratchFile::Create(error);
        if (!target.m_held) target.Fail(error);
    }
    return target;
}

void TargetFile::Fail(const files::SystemError& error) {
    Discard();
    throw FileFailure(FileFailure::Cause::DiskFull, m_fullPath, error.code, error.reason);
}

void TargetFile::Write(const char* data, std::size_t size) {
    files::SystemError error;
    const bool written = m_held ? m_held->Write(data, size, error) : m_file.Write(data, size, error);
    if (!written) Fail(error);
}

void TargetFile::Commit() {
    files::SystemError error;
    if (m_held) {
        // The run will write after all: the kept bytes go out now.
        if (!m_held->Rewind(error)) Fail(error);
        std::vector<char> block(1 << 20);
        for (;;) {
            const std::optional<std::size_t> got = m_held->Read(block.data(), block.size(), error);
            // No value is a failed read, zero the end of the held bytes; the failure must be ruled
            // out before *got is used.
            if (!got) Fail(error);
            if (*got == 0) break;
            if (!m_file.Write(block.data(), *got, error)) Fail(error);
        }
        m_held.reset();
    }
    if (!m_file.Commit(error)) Fail(error);
}

void TargetFile::Discard() {
    m_held.reset();
    m_file.Discard();
}

}  // namespace quildor
