#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"

namespace quildor {

// Reads the record of a table line that comes in pieces, as the record
// parser reads a whole line: the same numbers, the same diagnostics. It keeps
// no more of the line than one number's first digits, so a line of any
// length costs the same memory; once it is Done, the rest of the line cannot
// change the record and need not be fed.
class LongLineParser {
public:
    LongLineParser();
    void Feed(std::string_view piece);
    bool Done() const noexcept { return m_done; }
    // The line has ended: the record and what was found in it.
    void Finish(ReinforcementRecord& record, RecordDiagnostics& diagnostics);

private:
    enum class Phase {
        Blanks,          // before a number
        AfterSign,       // "-": a digit or a point must follow
        AfterSignPoint,  // "-.": a digit must follow
        AfterPoint,      // ".": a digit must follow
        Mantissa,        // digits, at most one point among them
        ExponentLetter,  // "e": a sign or a digit must follow, or the number ended before it
        ExponentSign,    // "e-": a digit must follow, or the number ended before the letter
        ExponentDigits,
        ExtraAfterSign,   // after the sixteenth number: "-" or "+"
        ExtraAfterPoint,  // after the sixteenth number: "." or "-."
    };

    // One character of the line, by what the phase expects of it.
    void Take(char c);
    void TakeBetweenNumbers(char c);
    void TakeAfterLastNumber(char c);
    void TakeBeforeDigits(char c);
    void TakeMantissa(char c);
    void TakeExponent(char c);
    void EndBeforeLetter();
    void StartNumber(char c);
    void EndNumber();
    void StopAt(std::size_t offset, char c);

    Phase m_phase = Phase::Blanks;
    std::size_t m_offset = 0;  // of the next character in the line
    bool m_done = false;
    double m_values[kRecordFieldCount] = {};
    RecordDiagnostics m_diagnostics;
    std::size_t m_fields = 0;

    // The number being read, kept as a decimal of bounded length that reads
    // to the same double: its first significant digits, and a 1 after them
    // standing for any others that are not all zero.
    std::size_t m_numberStart = 0;
    char m_numberFirst = 0;
    bool m_negative = false;
    bool m_seenPoint = false;
    std::string m_digits;
    bool m_sticky = false;
    std::int64_t m_wholeDigits = 0;   // significant digits before the point
    std::int64_t m_leadingZeros = 0;  // zeros after the point before the first significant digit
    std::int64_t m_exponent = 0;
    bool m_negativeExponent = false;
    std::size_t m_letterOffset = 0;
    char m_letter = 0;
};

}  // namespace quildor
