/*
 * Finds the table in a work folder, opens it and hands out its text one line at a time.
 * OpenMathcadTable builds the state through OpenAs; ReadTableLine then cuts lines from the buffer
 * and calls Fill when it is used up. The unread bytes are those from position up to length. Once
 * dataEnded is set, by the file's end, a Ctrl-Z or Close, Fill reads no more.
 */
#include "quildor/mathcad_table.h"

#include <algorithm>
#include <cstring>

#include "file_layer.h"
#include "mathcad_table_impl.h"
#include "quildor/file_failure.h"

namespace quildor {
namespace {

constexpr const char* kTableName = "reinf.prn";
constexpr char kCtrlZ = 26;
constexpr std::size_t kReadChunk = 1 << 20;

std::optional<MathcadTable::Impl> OpenAs(const std::string& workDir, const std::string& name) {
    const std::string path = workDir + files::PathSeparator() + name;
    std::optional<files::InputFile> file = files::InputFile::Open(path);
    if (!file) return std::nullopt;
    MathcadTable::Impl impl(std::move(*file));
    impl.fullPath = files::AbsolutePath(path);
    impl.fileName = files::StoredName(path);
    // Asked of impl.file, because `file` was moved from above.
    impl.protectedFile = {impl.file.Identity(), files::IdentityOf(workDir), kTableName};
    return impl;
}

}  // namespace

bool MathcadTable::Impl::Fill() {
    if (dataEnded) return false;
    if (buffer.empty()) buffer.resize(kReadChunk);
    files::SystemError error;
    const std::optional<std::size_t> got = file.Read(buffer.data(), buffer.size(), error);
    // A failed read throws, so that false can only mean the end of the data.
    if (!got) throw FileFailure(FileFailure::Cause::Unknown, fullPath, error.code, error.reason);
    position = 0;
    length = *got;
    if (length == 0) {
        dataEnded = true;
        return false;
    }
    // Text stops at the first Ctrl-Z: of "12\n", Ctrl-Z, "34", length becomes 3 and the 34 is
    // never handed out.
    if (const void* z = std::memchr(buffer.data(), kCtrlZ, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(z) - buffer.data());
        dataEnded = true;
    }
    return length != 0;
}

MathcadTable::MathcadTable(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MathcadTable::MathcadTable(MathcadTable&&) noexcept = default;
MathcadTable& MathcadTable::operator=(MathcadTable&&) noexcept = default;
MathcadTable::~MathcadTable() = default;

const std::string& MathcadTable::fullPath() const noexcept { return m_impl->fullPath; }
const std::string& MathcadTable::fileName() const noexcept { return m_impl->fileName; }

void MathcadTable::Close() {
    m_impl->file.Close();
    m_impl->dataEnded = true;
    // Equal positions send the next ReadTableLine to Fill, which returns false on dataEnded before
    // touching the closed file.
    m_impl->position = m_impl->length = 0;
}

std::string MathcadTablePath(const std::string& workDir) {
    return workDir + files::PathSeparator() + kTableName;
}

std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir) {
    std::optional<MathcadTable::Impl> opened = OpenAs(workDir, kTableName);
    if (!opened) {
        // Mathcad may have written the name in capitals.
        std::vector<std::string> names = files::FolderNames(workDir);
        // Sorted, so that among several spellings the choice does not hang on the folder's order:
        // REINF.PRN comes before Reinf.prn.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name == kTableName || !files::SameNameIgnoringCase(name, kTableName)) continue;
            if ((opened = OpenAs(workDir, name))) break;
        }
    }
    if (!opened) return std::nullopt;
    return MathcadTable(std::make_unique<MathcadTable::Impl>(std::move(*opened)));
}

bool ReadTableLine(MathcadTable& table, std::string& line) {
    MathcadTable::Impl& in = *table.m_impl;
    line.clear();
    for (;;) {
        // A last line without a newline is still returned, with none added; the call after it
        // gives false.
        if (in.position == in.length && !in.Fill()) return !line.empty();
        const char* begin = in.buffer.data() + in.position;
        const std::size_t available = in.length - in.position;
        const void* found = std::memchr(begin, '\n', available);
        if (found == nullptr) {
            // The line goes on in the next chunk. Gathering it here also lets a CR that ends one
            // chunk meet the LF that begins the next.
            line.append(begin, available);
            in.position = in.length;
            continue;
        }
        const auto taken = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
        line.append(begin, taken);
        in.position += taken + 1;
        // Text mode: CR LF is one newline; a CR on its own stays as it is.
        if (!line.empty() && line.back() == '\r') {
            line.back() = '\n';
        } else {
            line.push_back('\n');
        }
        return true;
    }
}

}  // namespace quildor
