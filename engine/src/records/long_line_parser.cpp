#include "records/long_line_parser.h"

#include <algorithm>
#include <cstring>

#include "numbers/decimal_reader.h"
#include "numbers/digit_words.h"

namespace quildor {
namespace {

using digits::IsDigit;
using digits::IsExponentLetter;
using digits::IsSpace;

// Significant digits kept of a number: more than any double needs to round
// correctly (767), the rest standing as one sticky digit.
constexpr std::size_t kKeptDigits = 800;

}  // namespace

LongLineParser::LongLineParser() {
    for (std::size_t& start : m_diagnostics.fieldStart) start = std::string_view::npos;
    m_digits.reserve(kKeptDigits + 1);
}

void LongLineParser::Feed(std::string_view piece) {
    for (const char c : piece) {
        if (m_done) return;
        Take(c);
        ++m_offset;
    }
}

void LongLineParser::StopAt(std::size_t offset, char c) {
    if (m_fields < kRecordFieldCount) {
        m_diagnostics.stopOffset = offset;
        m_diagnostics.stopCharacter = c;
    }
    m_done = true;
}

void LongLineParser::StartNumber(char c) {
    m_numberStart = m_offset;
    m_numberFirst = c;
    m_negative = c == '-';
    m_seenPoint = false;
    m_digits.clear();
    m_sticky = false;
    m_wholeDigits = 0;
    m_leadingZeros = 0;
    m_exponent = 0;
    m_negativeExponent = false;
    if (c == '-' || c == '+') {
        m_phase = Phase::AfterSign;
    } else if (c == '.') {
        m_seenPoint = true;
        m_phase = Phase::AfterPoint;
    } else {
        m_phase = Phase::Mantissa;
        Take(c);
    }
}

void LongLineParser::EndNumber() {
    // The same decimal, short: "0." and the digits kept, then the exponent
    // that puts the point where it stood.
    double value = 0;
    std::string text = m_negative ? "-" : "";
    if (m_digits.empty()) {
        text += "0";
    } else {
        std::int64_t exponent = m_wholeDigits - m_leadingZeros + (m_negativeExponent ? -m_exponent : m_exponent);
        exponent = std::clamp<std::int64_t>(exponent, -100000, 100000);
        text += "0.";
        text += m_digits;
        if (m_sticky) text += '1';
        text += 'e';
        text += std::to_string(exponent);
    }
    ReadDecimal(text.data(), text.data() + text.size(), value);
    m_values[m_fields] = value;
    m_diagnostics.fieldStart[m_fields] = m_numberStart;
    ++m_fields;
    m_phase = Phase::Blanks;
}

void LongLineParser::Take(char c) {
    switch (m_phase) {
        case Phase::Blanks: TakeBetweenNumbers(c); return;
        case Phase::ExtraAfterSign:
        case Phase::ExtraAfterPoint: TakeAfterLastNumber(c); return;
        case Phase::AfterSign:
        case Phase::AfterSignPoint:
        case Phase::AfterPoint: TakeBeforeDigits(c); return;
        case Phase::Mantissa: TakeMantissa(c); return;
        case Phase::ExponentLetter:
        case Phase::ExponentSign:
        case Phase::ExponentDigits: TakeExponent(c); return;
    }
}

void LongLineParser::TakeBetweenNumbers(char c) {
    if (IsSpace(c)) return;
    if (m_fields == kRecordFieldCount) {
        // What follows the sixteenth number: is it a seventeenth?
        if (IsDigit(c)) {
            m_diagnostics.extraNumberOffset = m_offset;
            m_done = true;
        } else if (c == '-' || c == '+' || c == '.') {
            m_numberStart = m_offset;
            m_phase = c == '.' ? Phase::ExtraAfterPoint : Phase::ExtraAfterSign;
        } else {
            m_done = true;
        }
        return;
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
        StartNumber(c);
    } else {
        StopAt(m_offset, c);
    }
}

// After the sixteenth number, a sign or a point that may begin a
// seventeenth: a digit makes it one, and either way the record is complete.
void LongLineParser::TakeAfterLastNumber(char c) {
    if (IsDigit(c)) m_diagnostics.extraNumberOffset = m_numberStart;
    if (m_phase == Phase::ExtraAfterSign && c == '.') {
        m_phase = Phase::ExtraAfterPoint;
        return;
    }
    m_done = true;
}

// After a sign or a point that began a number: a digit must follow.
void LongLineParser::TakeBeforeDigits(char c) {
    if (m_phase == Phase::AfterSign && c == '.') {
        m_seenPoint = true;
        m_phase = Phase::AfterSignPoint;
        return;
    }
    if (!IsDigit(c)) {
        // No number starts here: the sign or the point stops the line.
        StopAt(m_numberStart, m_numberFirst);
        return;
    }
    m_phase = Phase::Mantissa;
    TakeMantissa(c);
}

void LongLineParser::TakeMantissa(char c) {
    if (IsDigit(c)) {
        if (m_digits.empty() && c == '0') {
            if (m_seenPoint) ++m_leadingZeros;
            return;
        }
        if (m_digits.size() < kKeptDigits) {
            m_digits.push_back(c);
        } else if (c != '0') {
            m_sticky = true;
        }
        if (!m_seenPoint) ++m_wholeDigits;
        return;
    }
    if (c == '.' && !m_seenPoint) {
        m_seenPoint = true;
        return;
    }
    if (IsExponentLetter(c)) {
        m_letterOffset = m_offset;
        m_letter = c;
        m_phase = Phase::ExponentLetter;
        return;
    }
    EndNumber();
    Take(c);  // the character that ended it begins what follows
}

void LongLineParser::TakeExponent(char c) {
    if (m_phase == Phase::ExponentLetter && (c == '-' || c == '+')) {
        m_negativeExponent = c == '-';
        m_phase = Phase::ExponentSign;
        return;
    }
    if (m_phase != Phase::ExponentDigits) {
        if (!IsDigit(c)) {
            EndBeforeLetter();
            return;
        }
        m_phase = Phase::ExponentDigits;
    }
    if (IsDigit(c)) {
        if (m_exponent < 1'000'000'000) m_exponent = m_exponent * 10 + (c - '0');
        return;
    }
    EndNumber();
    Take(c);
}

// A letter with no exponent after it: the number ended before the letter,
// which cannot begin a number and stops the line.
void LongLineParser::EndBeforeLetter() {
    m_exponent = 0;
    m_negativeExponent = false;
    EndNumber();
    StopAt(m_letterOffset, m_letter);
}

void LongLineParser::Finish(ReinforcementRecord& record, RecordDiagnostics& diagnostics) {
    if (!m_done) {
        switch (m_phase) {
            case Phase::Mantissa:
            case Phase::ExponentDigits: EndNumber(); break;
            case Phase::ExponentLetter:
            case Phase::ExponentSign: EndBeforeLetter(); break;
            case Phase::AfterSign:
            case Phase::AfterSignPoint:
            case Phase::AfterPoint: StopAt(m_numberStart, m_numberFirst); break;
            default: break;
        }
        m_done = true;
    }
    record = ReinforcementRecord{};
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) RecordField(record, i) = m_values[i];
    m_diagnostics.fieldsRead = m_fields;
    diagnostics = m_diagnostics;
}

}  // namespace quildor
