#pragma once

// The kernels, written once over a width (widths.h): the column reader of
// Mathcad's layout, W::kBytes characters (W::kBytes / 8 columns) at a time,
// each column's characters classified into masks and its digits converted
// in the registers; the layout line reader, the same over a block of such
// lines with each line's end checked; and the blank mask of a block of
// numbers between blanks. Included by each width's own file, which builds
// it for that width.

#include <cstddef>
#include <cstdint>

#include "simd/widths.h"

namespace quildor::simd {
namespace {

constexpr std::size_t kColumns = 16;
constexpr std::uint64_t kColumnStarts = 0x0101010101010101ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Which characters of eight columns (64 in line order, one bit each) are
// blanks, digits, points and minus signs.
struct ColumnMasks {
    std::uint64_t blank = 0;
    std::uint64_t digit = 0;
    std::uint64_t point = 0;
    std::uint64_t minus = 0;
};

// One byte of the result for each of the eight columns, not zero where the
// column breaks the layout: every column is blanks, then an optional minus
// sign, then digits with at most one point among them, at least one digit,
// and begins with a blank.
[[gnu::always_inline]] inline std::uint64_t ColumnsOutOfLayout(const ColumnMasks& m) {
    std::uint64_t out = ~(m.blank | m.digit | m.point | m.minus);  // nothing else
    out |= ~m.blank & kColumnStarts;                               // a blank first
    out |= m.blank & ~(m.blank << 1) & ~kColumnStarts;             // blanks only in front
    const std::uint64_t firstOfNumber = ~m.blank & (m.blank << 1);
    out |= m.minus & ~firstOfNumber;  // a sign only first
    // At most one point a column.
    std::uint64_t points = m.point - ((m.point >> 1) & 0x5555555555555555ULL);
    points = (points & 0x3333333333333333ULL) + ((points >> 2) & 0x3333333333333333ULL);
    points = (points + (points >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    out |= points & ~kLowBits;
    // At least one digit a column.
    const std::uint64_t anyDigit = (((m.digit & ~kHighBits) + ~kHighBits) | m.digit) & kHighBits;
    return out | (anyDigit ^ kHighBits);
}

// One bit for each byte of `word` that is not zero: bit i for byte i.
unsigned NonZeroBytes(std::uint64_t word) {
    const std::uint64_t high = (((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

// Which columns the general reader reads as the layout's numbers: those in
// the layout that the next column, or the line's end, ends with a blank
// (a column that does not begin with one would run on the number before).
std::uint16_t ColumnsRead(const ColumnMasks (&masks)[2]) {
    const std::uint64_t low = ColumnsOutOfLayout(masks[0]);
    const std::uint64_t high = ColumnsOutOfLayout(masks[1]);
    if ((low | high) == 0) return 0xFFFF;
    const std::uint64_t runOn = ~masks[1].blank & kColumnStarts;
    const unsigned out =
        NonZeroBytes(low | (~masks[0].blank & kColumnStarts) >> 8 | runOn << 56) | NonZeroBytes(high | runOn >> 8) << 8;
    return static_cast<std::uint16_t>(~out);
}

constexpr std::uint64_t kDoubleExponent = 0x4330000000000000ULL;  // 2^52: a whole number's bits below it
constexpr double kTwoToThe52 = 4503599627370496.0;

// The digits of each 64-bit lane (one column) as one whole number: pairs,
// then fours, then the eight.
template <typename W>
typename W::V EightDigits(typename W::V digits) {
    const auto pairs = W::AddWords(W::MulLowWords(W::And(digits, W::Words(0x00FF)), W::Words(10)),
                                   W::template ShiftRightWords<8>(digits));
    const auto quads = W::MulAddWords(pairs, W::Doublewords(0x00010064));
    return W::AddQuadwords(W::MulLowDoublewords(quads, W::Quadwords(10000)),
                           W::template ShiftRightQuadwords<32>(quads));
}

// Each column's value is a quotient: its digits as one whole number,
// signed, over a power of ten. The digits after the point move up one
// character, onto the point, so that a column with a point gains a last
// digit 0; the power of ten counts the characters from the point on, the
// point included (none for a column without one). A whole number below
// 10^8 and a power of ten up to 10^7 are exact, so the one division rounds
// as the general reader does. Where a column's number begins (kStarts),
// the count of its blanks tells, since they are in front. All is worked
// out before the layout is checked, and is kept only if it holds.
template <typename W, bool kStarts>
void ReadChunksOf(const char* line, double* values, std::uint8_t* starts, ColumnMasks (&masks)[2]) {
    using V = typename W::V;
    constexpr std::size_t kLanes = W::kBytes / 8;  // columns a chunk
    const V ones = W::Bytes(1);
    for (std::size_t chunk = 0; chunk < kColumns / kLanes; ++chunk) {
        const V text = W::Load(line + chunk * W::kBytes);
        const V value = W::SubBytes(text, W::Bytes('0'));
        const V isDigit = W::EqualBytes(W::MinBytes(value, W::Bytes(9)), value);
        const V isPoint = W::EqualBytes(text, W::Bytes('.'));
        const V isBlank = W::EqualBytes(text, W::Bytes(' '));
        const V isMinus = W::EqualBytes(text, W::Bytes('-'));
        const std::size_t at = chunk * W::kBytes;
        ColumnMasks& m = masks[at / 64];
        m.blank |= std::uint64_t{W::ByteMask(isBlank)} << (at % 64);
        m.digit |= std::uint64_t{W::ByteMask(isDigit)} << (at % 64);
        m.point |= std::uint64_t{W::ByteMask(isPoint)} << (at % 64);
        m.minus |= std::uint64_t{W::ByteMask(isMinus)} << (at % 64);
        // The point and the characters after it; the digits after it moved
        // up a character, onto the point.
        V fromPoint = W::Or(isPoint, W::template ShiftLeftQuadwords<8>(isPoint));
        fromPoint = W::Or(fromPoint, W::template ShiftLeftQuadwords<16>(fromPoint));
        fromPoint = W::Or(fromPoint, W::template ShiftLeftQuadwords<32>(fromPoint));
        const V digits = W::And(value, isDigit);
        const V after = W::AndNot(isPoint, fromPoint);
        const V moved = W::Or(W::AndNot(fromPoint, digits), W::template ShiftRightQuadwords<8>(W::And(after, digits)));
        const V whole = EightDigits<W>(moved);
        // Counts a column: the characters from its point on, its minus
        // signs.
        const V decimals = W::SumOfBytes(W::And(fromPoint, ones));
        const V sign = W::template ShiftLeftQuadwords<63>(W::SumOfBytes(W::And(isMinus, ones)));
        const auto number =
            W::SubDoubles(W::AsDoubles(W::Or(whole, W::Quadwords(kDoubleExponent))), W::SetDoubles(kTwoToThe52));
        W::StoreDoubles(values + chunk * kLanes,
                        W::DivDoubles(W::XorDoubles(number, W::AsDoubles(sign)), W::PowersOfTen(decimals)));
        if constexpr (kStarts) {
            const V blanks = W::SumOfBytes(W::And(isBlank, ones));
            const V columnOffsets = W::Load(kColumnOffsets);
            std::uint64_t begins[kLanes];
            W::StoreLanes(
                begins,
                W::AddQuadwords(blanks, W::AddQuadwords(columnOffsets, W::Quadwords(static_cast<std::int64_t>(at)))));
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                starts[chunk * kLanes + lane] = static_cast<std::uint8_t>(begins[lane]);
        }
    }
}

template <typename W>
std::uint16_t ReadColumnsOf(const char* line, double* values, std::uint8_t* starts) {
    ColumnMasks masks[2];
    ReadChunksOf<W, true>(line, values, starts, masks);
    return ColumnsRead(masks);
}

constexpr std::size_t kLineLength = kColumns * 8;

// Lines in Mathcad's layout one after another from the start of `text`, as
// far as they go: kLineLength characters, every column in the layout, then
// LF or CR LF. Each line's sixteen values into `values`, for at most `most`
// lines; where each line ends, its line end taken, into `ends`. The first
// line that is not one, or that `text` does not hold with its line end,
// stops it.
template <typename W>
std::size_t LayoutLinesOf(const char* text, std::size_t size, double* values, std::uint32_t* ends, std::size_t most) {
    std::size_t at = 0;
    std::size_t lines = 0;
    while (lines < most && size - at > kLineLength) {
        const char* const line = text + at;
        std::size_t length = kLineLength + 1;
        if (line[kLineLength] != '\n') {
            if (line[kLineLength] != '\r' || size - at == kLineLength + 1 || line[kLineLength + 1] != '\n') break;
            length = kLineLength + 2;
        }
        ColumnMasks masks[2];
        ReadChunksOf<W, false>(line, values + lines * kColumns, nullptr, masks);
        if ((ColumnsOutOfLayout(masks[0]) | ColumnsOutOfLayout(masks[1])) != 0) break;
        at += length;
        ends[lines++] = static_cast<std::uint32_t>(at);
    }
    return lines;
}

// A block of 64 bytes: the blanks compared at once, the controls from tab
// to CR as one range.
template <typename W>
std::uint64_t BlankMaskOf(const char* block) {
    using V = typename W::V;
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < 64; at += W::kBytes) {
        const V text = W::Load(block + at);
        const V control = W::SubBytes(text, W::Bytes('\t'));  // tab to CR: 0 to 4
        const V isControl = W::EqualBytes(W::MinBytes(control, W::Bytes(4)), control);
        const V isBlank = W::Or(W::EqualBytes(text, W::Bytes(' ')), isControl);
        bits |= std::uint64_t{W::ByteMask(isBlank)} << at;
    }
    return bits;
}

}  // namespace
}  // namespace quildor::simd
