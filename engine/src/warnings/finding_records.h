#pragma once

#include <cstddef>
#include <string>

#include "warnings/table_findings.h"

// Findings that wait to be written, a few bytes each: every record holds
// its line as the step from the record before it, then the finding's
// column, kind and what its message says, numbers in base-128 digits
// (seven bits a byte, the high bit set on all but the last).
namespace quildor::findings {

// The longest record.
inline constexpr std::size_t kMaxRecordLength = 32;

// Appends the record of `finding` in `line` to `out`; `previousLine` is the
// line of the record before it, 0 for the first.
void AppendRecord(std::string& out, std::size_t previousLine, std::size_t line, const Finding& finding);

// Reads the record at `data`, before `end`: its length, or 0 when the bytes
// there do not hold a whole one. `line` comes in as the previous record's
// line and leaves as this one's.
std::size_t ReadRecord(const char* data, const char* end, std::size_t& line, Finding& finding);

}  // namespace quildor::findings
