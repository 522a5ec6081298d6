/*
 * Cuts a file into lines through one block buffer. Next copies up to a newline and calls Fill
 * whenever the unread bytes run out; the end of the file and a read fault are both remembered, so
 * later calls keep returning false.
 */
#include "target_lines.h"

#include <algorithm>
#include <cstring>

namespace quildor {
namespace {
constexpr std::size_t kBlock = 64 << 10;
}  // namespace

TargetLines::TargetLines(files::InputFile file)
    : m_file(std::move(file)), m_buffer(std::make_unique_for_overwrite<char[]>(kBlock)) {}

bool TargetLines::Fill() {
    if (m_ended || m_failed) return false;
    const std::optional<std::size_t> got = m_file.Read(m_buffer.get(), kBlock, m_error);
    if (!got) {
        m_failed = true;
        return false;
    }
    m_begin = 0;
    m_end = *got;
    m_ended = *got == 0;
    return !m_ended;
}

bool TargetLines::Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        // A last line without a newline still counts, but one broken off by a read fault does not.
        if (m_begin == m_end && !Fill()) return any && !m_failed;
        any = true;
        const char* start = m_buffer.get() + m_begin;
        const std::size_t left = m_end - m_begin;
        const void* newline = std::memchr(start, '\n', left);
        const std::size_t take =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1 : left;
        // Bytes past kKeptBytes are dropped, yet m_begin moves over them, so the next call starts
        // at the next line.
        if (line.size() < kKeptBytes) line.append(start, std::min(take, kKeptBytes - line.size()));
        m_begin += take;
        if (newline) return true;
    }
}

}  // namespace quildor
