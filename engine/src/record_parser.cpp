#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "digit_words.h"
#include "fixed_columns.h"
#include "quildor/decimal_reader.h"
#include "quildor/mathcad_table.h"
#include "quildor/record_parser.h"
#include "number_by_number.h"

namespace quildor {
namespace {

using digits::IsSpace;
constexpr std::size_t kNone = std::string_view::npos;

#if defined(__SSE2__)
// The fast path for lines of numbers between blanks. The items of the line
// are found from a mask of its blanks, and each is read on its own, so that
// the reads need not wait for one another. As soon as an item does not read
// as a number that ends at a blank, it gives up and the line is read one
// number after the other, as always. Where both read a line, they give the
// same record: each number starts after blanks and ends at one, just where
// the reader below would find it.
constexpr std::size_t kQuickLineLimit = 256;
constexpr std::size_t kQuickItemReach = 18;  // bytes ReadPlainItem may look at

// Reads a plain number at `p`: a sign, fewer than eight digits, a point and
// fewer than eight digits; false for anything else or one not followed by a blank.
bool ReadPlainItem(const char* p, double& value) {
    using namespace digits;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    const std::uint64_t word = LoadWord(p);
    const unsigned wholeDigits = DigitRun(word);
    if (wholeDigits == 8) return false;
    const char* q = p + wholeDigits;
    const std::uint64_t whole = wholeDigits ? DigitsValue(word, wholeDigits) : 0;
    double result;
    if (*q == '.') {
        const std::uint64_t fractionWord = LoadWord(++q);
        const unsigned fractionDigits = DigitRun(fractionWord);
        if (fractionDigits == 8 || wholeDigits + fractionDigits == 0) return false;
        q += fractionDigits;
        const std::uint64_t fraction = fractionDigits ? DigitsValue(fractionWord, fractionDigits) : 0;
        result = static_cast<double>(whole * kExactWholePowersOfTen[fractionDigits] + fraction) /
                 kExactPowersOfTen[fractionDigits];
    } else {
        if (wholeDigits == 0) return false;
        result = static_cast<double>(whole);
    }
    if (!IsSpace(*q)) return false;
    value = negative ? -result : result;
    return true;
}

// Reads the line's items as numbers; false when one of its first sixteen is
// not a plain number. `starts` receives where each begins, `extra` where a
// seventeenth item begins (or kNone).
bool ReadPlainLine(std::string_view line, double (&values)[kRecordFieldCount],
                   std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra) {
    const std::size_t size = line.size();
    if (size > kQuickLineLimit) return false;
    const char* const text = line.data();

    // One bit a character: set for a blank (any white space) and past the end.
    std::uint64_t blank[kQuickLineLimit / 64 + 1];
    for (std::uint64_t& word : blank) word = ~std::uint64_t{0};
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4);
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i control = _mm_sub_epi8(chunk, tab);  // tab to CR: 0 to 4
        const __m128i isControl = _mm_cmpeq_epi8(_mm_min_epu8(control, four), control);
        const __m128i isBlank = _mm_or_si128(_mm_cmpeq_epi8(chunk, space), isControl);
        const auto bits = static_cast<std::uint64_t>(_mm_movemask_epi8(isBlank));
        const std::size_t shift = at % 64;
        blank[at / 64] = (blank[at / 64] & ~(std::uint64_t{0xFFFF} << shift)) | (bits << shift);
    }
    for (; at < size; ++at) {
        if (!IsSpace(text[at])) blank[at / 64] &= ~(std::uint64_t{1} << (at % 64));
    }

    std::size_t field = 0;
    extra = kNone;
    std::uint64_t blankBefore = 1;  // the line starts after a blank
    for (std::size_t word = 0; word * 64 < size && extra == kNone; ++word) {
        std::uint64_t begins = ~blank[word] & ((blank[word] << 1) | blankBefore);
        blankBefore = blank[word] >> 63;
        for (; begins != 0; begins &= begins - 1) {
            const std::size_t start = word * 64 + static_cast<std::size_t>(std::countr_zero(begins));
            if (field == kRecordFieldCount) {
                extra = start;
                break;
            }
            starts[field] = start;
            double& value = values[field++];
            if (start + kQuickItemReach <= size && ReadPlainItem(text + start, value)) continue;
            // Near the line's end, or anything but a plain number.
            const char* next = ReadDecimal(text + start, text + size, value);
            if (next == nullptr || (next != text + size && !IsSpace(*next))) return false;
        }
    }
    fields = field;
    for (; field < kRecordFieldCount; ++field) values[field] = 0;
    return true;
}
#endif

// Reads up to sixteen numbers from the line's start. A field that reads no
// number is 0 and leaves the cursor where it was, so the first character
// that cannot begin a number ends the line.
void ReadNumberByNumber(std::string_view line, double (&values)[kRecordFieldCount], RecordDiagnostics* diagnostics) {
    const char* cursor = line.data();
    const char* const end = line.data() + line.size();
    std::size_t read = 0;
    for (; read < kRecordFieldCount; ++read) {
        const char* next = ReadDecimal(cursor, end, values[read]);
        if (next == nullptr) break;
        if (diagnostics) {
            const char* start = cursor;
            while (IsSpace(*start)) ++start;
            diagnostics->fieldStart[read] = static_cast<std::size_t>(start - line.data());
        }
        cursor = next;
    }
    for (std::size_t i = read; i < kRecordFieldCount; ++i) values[i] = 0;
    if (!diagnostics) return;
    RecordDiagnostics& d = *diagnostics;
    for (std::size_t i = read; i < kRecordFieldCount; ++i) d.fieldStart[i] = kNone;
    d.fieldsRead = read;
    const char* rest = cursor;
    while (rest != end && IsSpace(*rest)) ++rest;
    if (rest != end) {
        const auto offset = static_cast<std::size_t>(rest - line.data());
        double ignored = 0;
        if (read < kRecordFieldCount) {
            d.stopOffset = offset;
            d.stopCharacter = *rest;
        } else if (ReadDecimal(rest, end, ignored) != nullptr) {
            d.extraNumberOffset = offset;
        }
    }
}

ReinforcementRecord RecordOf(const double (&values)[kRecordFieldCount]) {
    ReinforcementRecord record;
    record.lineCode = values[0];
    record.unitKey = values[1];
    record.discarded = values[2];
    record.whole4 = values[3];
    record.whole2 = values[4];
    record.digitA = values[5];
    record.digitB = values[6];
    std::memcpy(record.scaled.data(), values + 7, sizeof(double) * 8);
    record.whole3 = values[15];
    return record;
}

ReinforcementRecord Parse(std::string_view line, RecordDiagnostics* diagnostics) {
    double values[kRecordFieldCount];
    if (diagnostics) {
        diagnostics->stopOffset = kNone;
        diagnostics->stopCharacter = 0;
        diagnostics->extraNumberOffset = kNone;
    }
    // Mathcad's own layout first, then numbers between blanks, then anything.
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.size() == fixed::kLineLength) {
        std::uint8_t starts[fixed::kColumns];
        if (fixed::ReadFixedColumns(text.data(), values, starts)) {
            if (diagnostics) {
                for (std::size_t i = 0; i < kRecordFieldCount; ++i) diagnostics->fieldStart[i] = starts[i];
                diagnostics->fieldsRead = kRecordFieldCount;
            }
            return RecordOf(values);
        }
    }
#if defined(__SSE2__)
    if constexpr (digits::kWordAtATime) {
        std::size_t starts[kRecordFieldCount];
        std::size_t fields = 0;
        std::size_t extra = kNone;
        if (ReadPlainLine(text, values, starts, fields, extra)) {
            if (diagnostics) {
                for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
                    diagnostics->fieldStart[i] = i < fields ? starts[i] : kNone;
                }
                diagnostics->fieldsRead = fields;
                double ignored = 0;
                if (extra != kNone && ReadDecimal(text.data() + extra, text.data() + text.size(), ignored)) {
                    diagnostics->extraNumberOffset = extra;
                }
            }
            return RecordOf(values);
        }
    }
#endif
    ReadNumberByNumber(text, values, diagnostics);
    return RecordOf(values);
}

}  // namespace

ReinforcementRecord ParseReinforcementRecord(std::string_view line) { return Parse(line, nullptr); }

namespace testing {
ReinforcementRecord ParseNumberByNumber(std::string_view line, RecordDiagnostics& diagnostics) {
    double values[kRecordFieldCount];
    diagnostics.stopOffset = kNone;
    diagnostics.stopCharacter = 0;
    diagnostics.extraNumberOffset = kNone;
    ReadNumberByNumber(line, values, &diagnostics);
    return RecordOf(values);
}
}  // namespace testing

ReinforcementRecord ParseReinforcementRecord(std::string_view line, RecordDiagnostics& diagnostics) {
    return Parse(line, &diagnostics);
}

}  // namespace quildor
