/*
 * Packs findings into a byte string and unpacks them again. AppendRecord writes the line step, the
 * column and the kind byte, then just the fields that kind uses; ReadRecord takes them in the same
 * order, so the two switches must change together. No state is kept here: the caller carries the
 * previous line from one record to the next.
 */
#include "warnings/finding_records.h"

#include <cstdint>

namespace quildor::findings {
namespace {

// The lowest seven bits go first: 300 becomes 0xAC 0x02, and 0 still takes one byte.
void PutNumber(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// False when the bytes end before the number does.
bool GetNumber(const char*& data, const char* end, std::uint64_t& value) {
    value = 0;
    // Shifts run from 0 to 63, so at most ten bytes are taken; a longer run with the high bit set
    // ends in false, not in a shift past the type's width.
    for (unsigned shift = 0; data != end && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(*data++);
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) return true;
    }
    return false;
}

bool GetByte(const char*& data, const char* end, std::uint8_t& value) {
    if (data == end) return false;
    value = static_cast<std::uint8_t>(*data++);
    return true;
}

// A signed value with its sign in the lowest bit, so that small negative
// values take few bytes too.
std::uint64_t Folded(std::int32_t value) {
    // Unsigned, so that the top bit may drop out of the shift: 0, -1, 1, -2 become 0, 1, 2, 3.
    const auto bits = static_cast<std::uint32_t>(value);
    return (bits << 1) ^ (value < 0 ? 0xffffffffu : 0u);
}

std::int32_t Unfolded(std::uint64_t folded) {
    const auto bits = static_cast<std::uint32_t>(folded);
    return static_cast<std::int32_t>((bits >> 1) ^ (0u - (bits & 1u)));
}

}  // namespace

void AppendRecord(std::string& out, std::size_t previousLine, std::size_t line, const Finding& finding) {
    // A further finding in the same line gives a step of 0.
    PutNumber(out, line - previousLine);
    PutNumber(out, finding.column);
    out += static_cast<char>(finding.kind);
    switch (finding.kind) {
        case Kind::Stop:
            out += static_cast<char>(finding.detail);
            out += static_cast<char>(finding.fieldsRead);
            break;
        case Kind::Wide:
            out += static_cast<char>(finding.position);
            out += static_cast<char>(finding.detail);
            PutNumber(out, Folded(finding.value));
            break;
        case Kind::Extra: break;
    }
}

std::size_t ReadRecord(const char* data, const char* end, std::size_t& line, Finding& finding) {
    const char* p = data;
    std::uint64_t step = 0, column = 0, value = 0;
    std::uint8_t kind = 0;
    if (!GetNumber(p, end, step) || !GetNumber(p, end, column) || !GetByte(p, end, kind)) return 0;
    // Finding has no initializers, so the fields this kind does not use are zeroed here.
    finding = {static_cast<std::size_t>(column), static_cast<Kind>(kind), 0, 0, 0, 0};
    switch (finding.kind) {
        case Kind::Stop:
            if (!GetByte(p, end, finding.detail) || !GetByte(p, end, finding.fieldsRead)) return 0;
            break;
        case Kind::Wide:
            if (!GetByte(p, end, finding.position) || !GetByte(p, end, finding.detail) || !GetNumber(p, end, value)) {
                return 0;
            }
            finding.value = Unfolded(value);
            break;
        case Kind::Extra: break;
    }
    // Moved only once the record is whole: after a 0 the caller can read the same bytes again with
    // more behind them.
    line += static_cast<std::size_t>(step);
    return static_cast<std::size_t>(p - data);
}

}  // namespace quildor::findings
