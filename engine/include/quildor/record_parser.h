#pragma once

#include <cstddef>
#include <string_view>

#include "quildor/reinforcement_record.h"

// The record parser: one table line's text into its sixteen numbers.
namespace quildor {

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

// The record of one table line, and what the reading found on the way.
// Never fails: fields that read no number are 0, and the first character
// that cannot begin a number ends the line.
ReinforcementRecord ParseReinforcementRecord(std::string_view line, RecordDiagnostics& diagnostics);

}  // namespace quildor
