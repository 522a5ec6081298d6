#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quildor {

// The Mathcad table, open for reading. It reads the file in text mode as the
// table has always been read: CR LF is one newline, a lone CR is an ordinary
// character, and a Ctrl-Z ends the data.
// How the table is read: as a run reads it, or, for a check that changes
// nothing, leaving its access time as it was where the system lets a
// reader say so.
enum class TableReading { ForARun, LeavingItsTimes };

class MathcadTable {
public:
    MathcadTable(MathcadTable&&) noexcept;
    MathcadTable& operator=(MathcadTable&&) noexcept;
    ~MathcadTable();

    // The path the table was opened under, made absolute.
    const std::string& fullPath() const noexcept;
    // Its name in its folder as found there ("REINF.PRN", "reinf.prn", ...).
    const std::string& fileName() const noexcept;
    // Closes it; later reads report the end of the data.
    void Close();

    struct Impl;

private:
    friend std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir, struct TableNotOpened* whyNot,
                                                        TableReading reading);
    friend bool ReadTableLine(MathcadTable& table, struct TableLine& line);
    friend bool ReadTableLinePiece(MathcadTable& table, std::string_view& piece);
    friend bool ReadBufferedTableLine(MathcadTable& table, struct TableLine& line);
    friend struct MathcadTableAccess;
    explicit MathcadTable(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The table's path in a stored directory, as the form shows it and as the
// run looks for it first: the directory, the platform's separator and
// "reinf.prn", with no separator added or taken away.
std::string MathcadTablePath(const std::string& workDir);

// Opens the table of the stored directory for reading; nothing when it is
// missing, unreadable, not a regular file or not there at all: to the caller
// these are one. The exact name "reinf.prn" is the table if it opens; else
// the first name in name order that matches it ignoring case (Mathcad writes
// REINF.PRN) and opens as a readable regular file.
// Why the table could not be opened: the name that is there, or the table's
// own name when none is, made absolute, and the system's reason.
struct TableNotOpened {
    std::string path;
    std::string reason;
};
// `whyNot`, where given, is filled in when the table cannot be opened.
std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir, TableNotOpened* whyNot = nullptr,
                                             TableReading reading = TableReading::ForARun);

// The next table line as the reader holds it, without a copy: the text of a
// whole line, or of a line longer than the reader's buffer its first piece,
// the rest coming from ReadTableLinePiece. This is how the run reads.
struct TableLine {
    std::string_view text;  // without its line end; valid until the next read
    bool whole = true;      // false: ReadTableLinePiece gives the rest
    bool ended = true;      // whether a line end followed it (once whole)
};
// False at the end of the data. A read fault raises FileFailure with the
// unknown-error cause and the table's full path.
bool ReadTableLine(MathcadTable& table, TableLine& line);
// The next table line when the reader holds all of it already, without
// reading more, so that the lines given since the last ReadTableLine stay
// valid: for handing a group of lines on at once. False when there is none
// such; ReadTableLine then reads on.
bool ReadBufferedTableLine(MathcadTable& table, TableLine& line);
// The next piece of a line that ReadTableLine gave in part; false when the
// line has no more, its line end taken.
bool ReadTableLinePiece(MathcadTable& table, std::string_view& piece);
// The next table line as text: one whole physical line, its newline
// included when it has one (the run itself never holds a long line whole).
bool ReadTableLine(MathcadTable& table, std::string& line);

}  // namespace quildor
