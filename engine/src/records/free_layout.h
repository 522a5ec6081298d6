#pragma once

// The fast path for lines of numbers between blanks, in any layout but
// Mathcad's fixed columns: one space or many, tabs, a CR at the end. The
// blanks are found 64 bytes at a time by the blank mask of the level in use
// (simd/kernels.h), and each number's extent from that mask. Numbers of up
// to seven characters are set right-aligned into eight-character columns
// and converted together by the fixed-column reader; longer ones are read
// one by one. A line of which no number fits a column, or whose columns
// the column reader refuses, and anything the path does not fully
// understand, it leaves to the general reader, which reads such a line
// faster than the path would.

#include <cstddef>
#include <string_view>

#include "quildor/reinforcement_record.h"

namespace quildor::free_layout {

// Lines longer than this are left to the general reader: sixteen numbers
// that fit columns of eight, with a few blanks between them, are shorter;
// a longer line is mostly long numbers, which the general reader reads
// faster than this path would find them first.
inline constexpr std::size_t kMaxLineLength = 192;

// Reads the line's first sixteen numbers, each between blanks (or the line's
// ends), as the general reader would: `starts` receives where each begins
// (npos past the last), `fields` how many there are, `extra` where a seventeenth item begins (or
// npos); fields not read are 0. False, with nothing promised about the
// outputs, when any of the first sixteen items is not a number that ends at
// a blank or the line's end, or none fits a column, or the column reader
// refuses their columns, or the line is shorter than eight characters or
// longer than kMaxLineLength, or at level None.
bool Read(std::string_view line, double (&values)[kRecordFieldCount], std::size_t (&starts)[kRecordFieldCount],
          std::size_t& fields, std::size_t& extra);

}  // namespace quildor::free_layout
