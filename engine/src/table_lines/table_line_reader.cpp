/*
 * Cuts a file into lines inside one buffer, whose unread bytes lie from m_begin up to m_end.
 * TakeBuffered hands out a view of the next line there, and Next calls Fill for more when it finds
 * none; Fill moves the bytes, so earlier views end with it. A line that fills the buffer sets
 * m_inLongLine, and NextPiece must then be called until it returns false before Next is called
 * again.
 */
#include "table_lines/table_line_reader.h"

#include <cstring>

#include "quildor/file_failure.h"
#include "simd/find_byte.h"

namespace quildor {
namespace {

constexpr char kCtrlZ = 26;

}  // namespace

// Two bytes at least: a CR held back would fill a buffer of one and leave no room for the LF after
// it.
TableLineReader::TableLineReader(files::InputFile& file, const std::string& fullPath, std::size_t bufferSize)
    : m_file(file),
      m_fullPath(fullPath),
      m_buffer(std::make_unique_for_overwrite<char[]>(bufferSize < 2 ? 2 : bufferSize)),
      m_size(bufferSize < 2 ? 2 : bufferSize) {}

// False only once the data has ended. True may still mean that nothing was added: the buffer is
// full, or the first byte read is a Ctrl-Z.
bool TableLineReader::Fill() {
    if (m_dataEnded) return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end == m_size) return true;  // full: the caller takes a piece first
    files::SystemError error;
    const std::optional<std::size_t> got = m_file.Read(m_buffer.get() + m_end, m_size - m_end, error);
    if (!got) throw FileFailure(FileFailure::Cause::Unknown, m_fullPath, error.code, error.reason);
    if (*got == 0) {
        m_dataEnded = true;
        return false;
    }
    // A Ctrl-Z ends the data: nothing after it is read.
    const char* const block = m_buffer.get() + m_end;
    if (const char* z = FindByte(block, block + *got, kCtrlZ)) {
        m_end = static_cast<std::size_t>(z - m_buffer.get());
        m_dataEnded = true;
        return true;
    }
    m_end += *got;
    return true;
}

bool TableLineReader::TakeBuffered(Line& line) {
    if (m_begin >= m_end) return false;
    const char* const base = m_buffer.get();
    if (const char* found = FindByte(base + m_begin, base + m_end, '\n')) {
        const auto newline = static_cast<std::size_t>(found - base);
        std::size_t length = newline - m_begin;
        // The length test keeps an empty line from looking at the byte before its own start.
        if (length > 0 && base[newline - 1] == '\r') --length;  // CR LF is one line end
        line = {std::string_view(base + m_begin, length), true, true};
        m_begin = newline + 1;
        return true;
    }
    if (m_dataEnded) {
        // A last line without a line end.
        line = {std::string_view(base + m_begin, m_end - m_begin), true, false};
        m_begin = m_end;
        return true;
    }
    return false;
}

bool TableLineReader::Next(Line& line) {
    for (;;) {
        if (TakeBuffered(line)) return true;
        // TakeBuffered found no line end, and with m_begin at 0 Fill can free no room. In a buffer
        // of eight, 1234567 and a CR give 1234567 and leave m_begin at 7.
        if (m_begin == 0 && m_end == m_size) {
            // Longer than the buffer: its beginning now, the rest in pieces.
            // A CR at the very end may be half of a line end: it waits.
            const char* const base = m_buffer.get();
            std::size_t length = m_end;
            if (base[length - 1] == '\r') --length;
            line = {std::string_view(base, length), false, false};
            m_begin = length;
            m_inLongLine = true;
            return true;
        }
        // Where the data ends with bytes left over, another round lets TakeBuffered give them as
        // the last line.
        if (!Fill() && m_begin == m_end) return false;
    }
}

// Fills at most once, so fewer than `atLeast` bytes may come back, and leaves m_begin where it is.
std::string_view TableLineReader::Unread(std::size_t atLeast) {
    if (m_inLongLine) return {};
    if (m_end - m_begin < atLeast) Fill();
    return std::string_view(m_buffer.get() + m_begin, m_end - m_begin);
}

// Never calls Fill, so views handed out before stay valid.
bool TableLineReader::NextBuffered(Line& line) { return !m_inLongLine && TakeBuffered(line); }

bool TableLineReader::NextPiece(std::string_view& piece) {
    if (!m_inLongLine) return false;
    for (;;) {
        const char* const base = m_buffer.get();
        if (m_begin < m_end) {
            if (const char* found = FindByte(base + m_begin, base + m_end, '\n')) {
                const auto newline = static_cast<std::size_t>(found - base);
                std::size_t length = newline - m_begin;
                // A CR held back earlier meets its LF here; the two alone give an empty last
                // piece.
                if (length > 0 && base[newline - 1] == '\r') --length;
                piece = std::string_view(base + m_begin, length);
                m_begin = newline + 1;
                m_inLongLine = false;
                m_lastEnded = true;
                return true;
            }
            if (m_dataEnded) {
                piece = std::string_view(base + m_begin, m_end - m_begin);
                m_begin = m_end;
                m_inLongLine = false;
                m_lastEnded = false;
                return true;
            }
            // All that is read, but a CR at the end: it may be half of a line end.
            std::size_t length = m_end - m_begin;
            if (base[m_end - 1] == '\r') --length;
            if (length > 0) {
                piece = std::string_view(base + m_begin, length);
                m_begin += length;
                return true;
            }
        }
        // The data ended right after the piece before, so an empty one closes the line.
        if (!Fill() && m_begin == m_end) {
            piece = {};
            m_inLongLine = false;
            m_lastEnded = false;
            return true;
        }
    }
}

}  // namespace quildor
