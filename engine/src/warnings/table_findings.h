#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quildor/record_parser.h"
#include "quildor/reinforcement_record.h"

// What a suspect table line holds, found without making a text of it, and
// the texts made of it: one place for both, for the warnings that are kept
// as they are and for those that are only written out.
namespace quildor::findings {

enum class Kind : std::uint8_t {
    Stop,   // reading stopped at a character that cannot begin a number
    Wide,   // a value printed wider than its columns
    Extra,  // a seventeenth number
};

// Everything its message says, so that it can wait without its line.
// Without initializers: a line's array of them is filled, never cleared.
struct Finding {
    std::size_t column;  // from 1, in bytes
    Kind kind;
    std::uint8_t position;    // Wide: the field
    std::uint8_t detail;      // Stop: the character, as a byte; Wide: the field's columns
    std::uint8_t fieldsRead;  // Stop: the numbers read before it
    std::int32_t value;       // Wide: the value as printed
};

// At most one stop or one seventeenth number, and every printed field; the
// first `count` items hold them.
struct LineFindings {
    Finding items[kRecordFieldCount + 1];
    std::size_t count = 0;
};

// A line's findings in column order. `overflowing`: the positions printed
// wider than their columns that the line itself gave (bit n for position n).
LineFindings FindingsOf(const ReinforcementRecord& printed, const RecordDiagnostics& diagnostics,
                        std::uint32_t overflowing);

// Room for the longest message.
inline constexpr std::size_t kMaxMessageLength = 128;

// The finding's message into `out` (kMaxMessageLength bytes); its length.
std::size_t PutMessage(char* out, const Finding& finding);

// Appends "NAME:LINE:COLUMN: message", without a line end.
void AppendWarning(std::string& out, std::string_view tableName, std::size_t line, std::size_t column,
                   std::string_view message);

}  // namespace quildor::findings
