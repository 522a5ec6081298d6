/*
 * Carries output bytes to a new file or to standard output, in the latter case optionally through
 * a scratch file. Write sends them to the scratch file while one is held, else straight to
 * `m_file`; Commit copies held bytes across and then commits `m_file`. Failures while writing or
 * committing drop everything through Discard before FileFailure is thrown.
 */
#include "output_lines/target_file.h"

#include <algorithm>
#include <vector>

#include "quildor/file_failure.h"

namespace quildor {
namespace {

constexpr const char* kMadeMeanwhile =
    "another program created this file while the conversion ran; it is left as that program wrote it, "
    "and nothing was written";

}  // namespace

TargetFile::TargetFile(files::NewFile file, std::string fullPath)
    : m_file(std::move(file)), m_fullPath(std::move(fullPath)) {}

std::optional<TargetFile> TargetFile::Open(const std::string& name, const files::ProtectedFile& table,
                                           files::SystemError& error) {
    std::optional<files::NewFile> file = files::NewFile::Create(name, table, error);
    if (!file) return std::nullopt;
    return TargetFile(std::move(*file), files::AbsolutePath(name));
}

TargetFile TargetFile::OpenStandardOutput(bool holdUntilCommit) {
    TargetFile target(files::NewFile::StandardOutput(), "standard output");
    if (holdUntilCommit) {
        files::SystemError error;
        target.m_held = files::ScratchFile::Create(error);
        // Without the scratch file the bytes would go out before Commit, so the run ends here
        // instead of writing straight through.
        if (!target.m_held) target.FailInScratch(error);
    }
    return target;
}

void TargetFile::Fail(const files::SystemError& error) {
    Discard();
    throw FileFailure(FileFailure::Cause::DiskFull, m_fullPath, error.code, error.reason);
}

// The scratch file's folder is named: standard output did not fail.
void TargetFile::FailInScratch(const files::SystemError& error) {
    Discard();
    throw FileFailure(FileFailure::Cause::DiskFull, files::ScratchFile::Folder(), error.code, error.reason);
}

void TargetFile::Write(const char* data, std::size_t size) {
    files::SystemError error;
    if (m_held) {
        if (!m_held->Write(data, size, error)) FailInScratch(error);
        // Counted only after the write succeeded, since Commit expects to read exactly this many
        // bytes back.
        m_heldBytes += size;
        return;
    }
    if (!m_file.Write(data, size, error)) Fail(error);
}

bool TargetFile::Commit(std::string& notDurable) {
    files::SystemError error;
    if (m_held) {
        // The run will write after all: the kept bytes go out now, as many
        // as were kept; nothing is read past them.
        if (!m_held->Rewind(error)) FailInScratch(error);
        // The block is at most 1 MiB: 2,500,000 held bytes go out as 1,048,576 twice and then
        // 402,848 when reads come back full. With nothing held the block is empty and the loop
        // does not run.
        std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(m_heldBytes, 1 << 20)));
        for (std::uint64_t left = m_heldBytes; left > 0;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
            const std::optional<std::size_t> got = m_held->Read(block.data(), want, error);
            if (!got) FailInScratch(error);
            // A read of nothing would leave `left` unchanged and the loop would never end.
            if (*got == 0) FailInScratch({0, "the scratch file ended early"});
            // From here a failure belongs to the target, so Fail names its path instead of the
            // scratch folder.
            if (!m_file.Write(block.data(), *got, error)) Fail(error);
            // A read may return less than asked; only what arrived is taken off.
            left -= *got;
        }
        m_held.reset();
    }
    switch (m_file.Commit(error)) {
        case files::NewFile::Committed::Yes: return false;
        // The file is already in place, so this is reported through the return value; a reason
        // longer than the caller's capacity is cut to fit.
        case files::NewFile::Committed::YesNotDurable:
            // Into the room the caller made: nothing is allocated.
            notDurable.assign(error.reason, 0, std::min(error.reason.size(), notDurable.capacity()));
            return true;
        // Fail does not return, so control cannot run on into the next case.
        case files::NewFile::Committed::ContentFailed: Fail(error);
        case files::NewFile::Committed::NotReplaced:
            Discard();
            // A new target that another program made while the run wrote
            // is that program's: it is not replaced.
            if (files::IsNameTakenError(error)) error.reason = kMadeMeanwhile;
            throw FileFailure(FileFailure::Cause::Unknown, m_fullPath, error.code, error.reason);
    }
    return false;
}

void TargetFile::Discard() {
    m_held.reset();
    m_file.Discard();
}

}  // namespace quildor
