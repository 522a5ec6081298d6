/*
 * Finds the table reinf.prn in a work folder, in whatever capitals, and hands out its text line by
 * line. OpenMathcadTable tries names through OpenAs until one opens and puts the resulting Impl
 * behind the table's pointer; the read functions share the one reader that Lines() builds at first
 * use. A line too long for its buffer comes with `whole` false, and ReadTableLinePiece must fetch
 * the rest before the next line is read.
 */
#include "quildor/mathcad_table.h"

#include <algorithm>

#include "files/file_layer.h"
#include "quildor/file_failure.h"
#include "table_lines/mathcad_table_impl.h"
#include "table_lines/table_line_reader.h"

namespace quildor {
namespace {

constexpr const char* kTableName = "reinf.prn";

std::optional<MathcadTable::Impl> OpenAs(const std::string& workDir, const std::string& name, TableReading reading,
                                         files::SystemError* error = nullptr) {
    const std::string path = workDir + files::PathSeparator() + name;
    const files::AccessTime accessTime =
        reading == TableReading::LeavingItsTimes ? files::AccessTime::Kept : files::AccessTime::Moved;
    std::optional<files::InputFile> file = files::InputFile::Open(path, error, accessTime);
    if (!file) return std::nullopt;
    MathcadTable::Impl impl(std::move(*file));
    impl.fullPath = files::AbsolutePath(path);
    impl.fileName = files::StoredName(path);
    impl.protectedFile = {impl.file.Facts(), files::IdentityOf(workDir), kTableName};
    return impl;
}

}  // namespace

MathcadTable::Impl::Impl(files::InputFile opened) : file(std::move(opened)) {}
MathcadTable::Impl::Impl(Impl&&) noexcept = default;
MathcadTable::Impl& MathcadTable::Impl::operator=(Impl&&) noexcept = default;
MathcadTable::Impl::~Impl() = default;

// The reader is handed `file` and `fullPath` by reference, so it is built only once the Impl has
// its place on the heap; moving the MathcadTable then moves just the pointer.
TableLineReader& MathcadTable::Impl::Lines() {
    if (!reader) {
        // No larger than the table needs, so that a small one starts fast.
        const std::uint64_t tableSize = file.Facts().size;
        // The byte beyond the table's size keeps a table that is one line without a line end from
        // filling the buffer, which Next would take for a longer line. A table of 100 bytes gets
        // 4096.
        const std::size_t size = tableSize < TableLineReader::kBufferSize
                                     ? std::max<std::size_t>(static_cast<std::size_t>(tableSize) + 1, 4096)
                                     : TableLineReader::kBufferSize;
        reader = std::make_unique<TableLineReader>(file, fullPath, size);
    }
    return *reader;
}

MathcadTable::MathcadTable(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MathcadTable::MathcadTable(MathcadTable&&) noexcept = default;
MathcadTable& MathcadTable::operator=(MathcadTable&&) noexcept = default;
MathcadTable::~MathcadTable() = default;

const std::string& MathcadTable::fullPath() const noexcept { return m_impl->fullPath; }
const std::string& MathcadTable::fileName() const noexcept { return m_impl->fileName; }

// The buffer goes with the reader, so text read before is no longer valid; the paths stay, and
// ReadTableLine returns false from here on.
void MathcadTable::Close() {
    m_impl->file.Close();
    m_impl->reader.reset();
}

std::string MathcadTablePath(const std::string& workDir) { return workDir + files::PathSeparator() + kTableName; }

std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir, TableNotOpened* whyNot, TableReading reading) {
    files::SystemError error;
    std::string failedName = kTableName;
    std::optional<MathcadTable::Impl> opened = OpenAs(workDir, kTableName, reading, &error);
    if (!opened) {
        // Mathcad may have written the name in capitals. Where the table's
        // own name is not there, the reason is that of the first name that is.
        bool ownNameMissing = files::IsMissingFileError(error);
        std::vector<std::string> names = files::FolderNames(workDir);
        // Sorted, so that which of several spellings is tried first does not depend on the
        // folder's own order.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name == kTableName || !files::SameNameIgnoringCase(name, kTableName)) continue;
            files::SystemError nameError;
            if ((opened = OpenAs(workDir, name, reading, &nameError))) break;
            // If reinf.prn is there but does not open, its own reason is kept, though REINF.PRN is
            // still tried; if it is missing, the first other spelling that fails gives the reason.
            if (ownNameMissing) {
                error = std::move(nameError);
                failedName = name;
                ownNameMissing = false;
            }
        }
    }
    if (!opened) {
        if (whyNot) {
            whyNot->path = files::AbsolutePath(workDir + files::PathSeparator() + failedName);
            whyNot->reason = error.reason;
        }
        return std::nullopt;
    }
    return MathcadTable(std::make_unique<MathcadTable::Impl>(std::move(*opened)));
}

bool ReadTableLine(MathcadTable& table, TableLine& line) {
    if (!table.m_impl->file.IsOpen()) return false;
    TableLineReader::Line next;
    if (!table.m_impl->Lines().Next(next)) return false;
    line = {next.text, next.whole, next.ended};
    return true;
}

// False need not mean the end of the table: the buffer may hold no complete line, and
// ReadTableLine then reads on.
bool ReadBufferedTableLine(MathcadTable& table, TableLine& line) {
    if (!table.m_impl->file.IsOpen()) return false;
    TableLineReader::Line next;
    if (!table.m_impl->Lines().NextBuffered(next)) return false;
    line = {next.text, next.whole, next.ended};
    return true;
}

bool ReadTableLinePiece(MathcadTable& table, std::string_view& piece) { return table.m_impl->Lines().NextPiece(piece); }

// Either line end becomes a single LF, and a last line without one gets none. `line` is emptied
// even when the result is false.
bool ReadTableLine(MathcadTable& table, std::string& line) {
    line.clear();
    TableLine next;
    if (!ReadTableLine(table, next)) return false;
    line.assign(next.text);
    bool ended = next.ended;
    if (!next.whole) {
        std::string_view piece;
        while (ReadTableLinePiece(table, piece)) line.append(piece);
        // A long line's beginning has `ended` false; only its last piece settles it.
        ended = MathcadTableAccess::Of(table).Lines().lastEnded();
    }
    if (ended) line.push_back('\n');
    return true;
}

}  // namespace quildor
