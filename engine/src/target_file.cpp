#include "target_file.h"

#include <cstring>
#include <vector>

#include "mathcad_table_impl.h"
#include "quildor/file_failure.h"

namespace quildor {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

}  // namespace

TargetFile::TargetFile(files::NewFile file, std::string fullPath)
    : m_file(std::move(file)), m_fullPath(std::move(fullPath)) {}

std::optional<TargetFile> TargetFile::Open(const std::string& name, const MathcadTable& table) {
    files::SystemError error;
    std::optional<files::NewFile> file = files::NewFile::Create(name, table.impl().protectedFile, error);
    if (!file) return std::nullopt;
    return TargetFile(std::move(*file), files::AbsolutePath(name));
}

TargetFile TargetFile::OpenStandardOutput() {
    return TargetFile(files::NewFile::StandardOutput(), "standard output");
}

void TargetFile::Fail(const files::SystemError& error) {
    m_file.Discard();
    throw FileFailure(FileFailure::Cause::DiskFull, m_fullPath, error.code, error.reason);
}

void TargetFile::Write(const OutputLineList& lines) {
    std::vector<char> staging(kWriteChunk + 2);
    std::size_t used = 0;
    files::SystemError error;
    const auto flush = [&] {
        if (!m_file.Write(staging.data(), used, error)) Fail(error);
        used = 0;
    };
    for (const std::string& block : lines.blocks()) {
        const char* p = block.data();
        const char* const end = p + block.size();
        while (p != end) {
            const std::size_t room = kWriteChunk - used;
            const std::size_t span = std::min<std::size_t>(room, static_cast<std::size_t>(end - p));
            const void* newline = std::memchr(p, '\n', span);
            const std::size_t plain =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - p) : span;
            std::memcpy(staging.data() + used, p, plain);
            used += plain;
            p += plain;
            if (newline) {
                staging[used++] = '\r';
                staging[used++] = '\n';
                ++p;
            }
            if (used >= kWriteChunk) flush();
        }
    }
    flush();
}

void TargetFile::Commit() {
    files::SystemError error;
    if (!m_file.Commit(error)) Fail(error);
}

}  // namespace quildor
