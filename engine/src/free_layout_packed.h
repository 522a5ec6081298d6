#pragma once

// The quickest path for lines of numbers between blanks, on processors with
// AVX-512's byte permutes and byte compression (VBMI and VBMI2): a line of
// up to 128 characters is held in two registers, the positions where its
// items begin and end are compressed out of the blank mask into bytes, and
// the items are permuted straight into Mathcad's eight-character columns,
// with no position ever leaving the vector registers. The columns are then
// converted in the registers by the fixed-column reader's AVX-512 kernel.
//
// On processors with AVX-512 but without those two (F and BW only), a
// second form does the same with what they have: the positions compressed
// sixteen at a time as 32-bit numbers, and the columns' bytes picked by
// two permutes of 16-bit words, one for the bytes at even places and one
// for those at odd places.

#include <cstddef>

#include "quildor/reinforcement_record.h"

namespace quildor::free_layout::packed {

inline constexpr std::size_t kMaxLineLength = 128;

// Whether this machine has the instructions.
bool MachineHas();

// Reads a line of 8 to kMaxLineLength characters whose first sixteen items
// are all numbers of up to seven characters in the fixed-column reader's
// grammar, with the outputs of free_layout::Read; false, with nothing
// promised about them, for any other line. Only where MachineHas().
bool Read(const char* text, std::size_t size, double (&values)[kRecordFieldCount],
          std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra);

// Whether this machine has AVX-512 F and BW, which the second form needs.
bool MachineHasWordPermutes();

// The second form: the same lines, the same outputs. Only where
// MachineHasWordPermutes().
bool ReadWithWordPermutes(const char* text, std::size_t size, double (&values)[kRecordFieldCount],
                          std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra);

}  // namespace quildor::free_layout::packed
