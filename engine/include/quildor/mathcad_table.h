#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quildor/reinforcement_record.h"

namespace quildor {

// The Mathcad table, open for reading. It reads the file in text mode as the
// table has always been read: CR LF is one newline, a lone CR is an ordinary
// character, and a Ctrl-Z ends the data.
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
    const Impl& impl() const noexcept { return *m_impl; }
    Impl& impl() noexcept { return *m_impl; }

private:
    friend std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir, std::string* whyNot);
    friend bool ReadTableLine(MathcadTable& table, std::string& line);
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
// `whyNot`, where given, receives the system's reason when the table cannot
// be opened under its own name.
std::optional<MathcadTable> OpenMathcadTable(const std::string& workDir, std::string* whyNot = nullptr);

// The next table line: one whole physical line, its newline included when it
// has one, held whole (the conversion itself never holds a long line). False
// at the end of the data. A read fault raises FileFailure with the
// unknown-error cause and the table's full path.
bool ReadTableLine(MathcadTable& table, std::string& line);

// Where parsing a line stopped, for tools that tell the user about it.
struct RecordDiagnostics {
    // Offsets into the line of each field's number, or npos for a field that
    // read none.
    std::size_t fieldStart[kRecordFieldCount];
    // Fields read as numbers (0..16).
    std::size_t fieldsRead = 0;
    // Offset of a character that stopped the line before its sixteenth
    // number (not white space, not the line's end), or npos; and that
    // character.
    std::size_t stopOffset = std::string_view::npos;
    char stopCharacter = 0;
    // Offset of a seventeenth number, or npos.
    std::size_t extraNumberOffset = std::string_view::npos;
};

// The record of one table line. Never fails: fields that read no number are
// 0, and the first character that cannot begin a number ends the line.
ReinforcementRecord ParseReinforcementRecord(std::string_view line);
ReinforcementRecord ParseReinforcementRecord(std::string_view line,
                                             RecordDiagnostics& diagnostics);

}  // namespace quildor
