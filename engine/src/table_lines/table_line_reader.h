#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <string>

#include "files/file_layer.h"

namespace quildor {

// The table's lines as text mode gives them, read in blocks into one buffer
// and handed on in place: CR LF is one line end, a lone CR an ordinary
// character, a Ctrl-Z the end of the data. A line longer than the buffer is
// handed on in pieces, never held whole.
class TableLineReader {
public:
    // Reads FILE, whose full path a read fault names.
    TableLineReader(files::InputFile& file, const std::string& fullPath, std::size_t bufferSize = kBufferSize);

    struct Line {
        std::string_view text;  // without its line end
        bool whole = true;      // false: the beginning of a longer line; NextPiece gives the rest
        bool ended = true;      // whether a line end followed it (known once it is whole)
    };

    // The next line; false at the end of the data. A read fault raises
    // FileFailure with the unknown-error cause and the table's full path.
    bool Next(Line& line);
    // The next piece of a line that Next gave only in part: false when that
    // line has no more, having taken its line end.
    bool NextPiece(std::string_view& piece);
    // The next line when the buffer already holds all of it, without
    // reading more: the lines handed on since the last Next stay valid.
    // False when there is none such.
    bool NextBuffered(Line& line);
    // The bytes read and not yet handed on, for a reader that takes whole
    // lines from them in place (none within a line longer than the buffer):
    // where fewer than `atLeast` are, it reads on first. Skip then passes
    // over those taken. Valid until the next read. A read fault raises
    // FileFailure as Next does.
    std::string_view Unread(std::size_t atLeast);
    void Skip(std::size_t size) noexcept { m_begin += size; }
    // Whether the last line ended with a line end (after NextPiece said no more).
    bool lastEnded() const noexcept { return m_lastEnded; }

    static constexpr std::size_t kBufferSize = 1 << 20;

private:
    // Reads more after the unread bytes; false when the data has ended.
    bool Fill();
    // Takes the next line from the unread bytes, when they hold its end
    // (or the data's).
    bool TakeBuffered(Line& line);

    files::InputFile& m_file;
    const std::string& m_fullPath;
    // Not zero-filled: a small table touches only the pages it fills.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_begin = 0;  // the first unread byte
    std::size_t m_end = 0;    // past the last byte read
    bool m_dataEnded = false;
    bool m_inLongLine = false;
    bool m_lastEnded = true;
};

}  // namespace quildor
