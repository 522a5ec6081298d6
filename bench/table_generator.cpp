#include "table_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quildor::bench {
namespace {

constexpr int kColumnWidth = 8;
constexpr int kColumns = 16;
constexpr std::size_t kLineLength = kColumnWidth * kColumns;  // without the line end

// A small, fast and reproducible random source (xorshift64*).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed ? seed : 1) {}
    std::uint64_t Next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1DULL;
    }
    // Uniform in low..high, both included.
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // True about `percent` times in a hundred.
    bool Chance(int percent) { return Between(0, 99) < percent; }

private:
    std::uint64_t m_state;
};

// Writes `text` right-aligned into the 8 columns at `out`.
void PutColumn(char* out, const char* text, std::size_t length) {
    std::memset(out, ' ', kColumnWidth - length);
    std::memcpy(out + kColumnWidth - length, text, length);
}

// A whole number as Mathcad prints it in the first two columns: "1", "-1", "101".
void PutInteger(char* out, int value) {
    char text[12];
    char* t = text + sizeof text;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--t = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--t = '-';
    PutColumn(out, t, static_cast<std::size_t>(text + sizeof text - t));
}

// A value 0 <= v < 100 with four significant digits: `digits` (0..9999) with
// the point after `whole` digits (1: "d.ddd", 2: "dd.dd").
void PutFourDigits(char* out, int digits, int whole) {
    char text[5];
    int p = 0;
    const int d[4] = {digits / 1000, digits / 100 % 10, digits / 10 % 10, digits % 10};
    for (int i = 0; i < 4; ++i) {
        if (i == whole) text[p++] = '.';
        text[p++] = static_cast<char>('0' + d[i]);
    }
    PutColumn(out, text, 5);
}

// A whole number 0..99 in four significant digits: "7.000", "12.00".
void PutWhole(char* out, int value) {
    if (value < 10) {
        PutFourDigits(out, value * 1000, 1);
    } else {
        PutFourDigits(out, value * 100, 2);
    }
}

// A measured value 0..99.99 in four significant digits; some are zero.
void PutScaled(char* out, Random& random) {
    if (random.Chance(15)) {
        PutFourDigits(out, 0, 1);  // "0.000": a bar that has no such dimension
    } else if (random.Chance(40)) {
        PutFourDigits(out, random.Between(1000, 9999), 1);  // 1.000 .. 9.999
    } else {
        PutFourDigits(out, random.Between(1000, 9999), 2);  // 10.00 .. 99.99
    }
}

// A unit key from one of the structure's unit ranges: the main box holds most
// bars, the wingwalls fewer, the headwalls and cutoff walls fewest.
int UnitKey(Random& random) {
    const int pick = random.Between(0, 99);
    if (pick < 55) return random.Between(101, 399);
    if (pick < 90) return random.Between(401, 799);
    return random.Between(801, 812);
}

// Fills the 128 columns of one line.
void PutLine(char* out, Random& random, int& unitKey, bool& continuation) {
    continuation = random.Chance(5);
    if (continuation) {
        PutInteger(out, -1);  // the key stays that of the bar it continues
    } else {
        PutInteger(out, random.Between(1, 9));
        unitKey = UnitKey(random);
    }
    PutInteger(out + 1 * kColumnWidth, unitKey);
    PutWhole(out + 2 * kColumnWidth, random.Between(0, 20));  // discarded
    PutWhole(out + 3 * kColumnWidth, random.Between(1, 60));  // whole4
    PutWhole(out + 4 * kColumnWidth, random.Between(1, 12));  // whole2
    PutWhole(out + 5 * kColumnWidth, random.Between(0, 9));   // digitA
    PutWhole(out + 6 * kColumnWidth, random.Between(0, 9));   // digitB
    for (int i = 0; i < 8; ++i) PutScaled(out + (7 + i) * kColumnWidth, random);
    PutWhole(out + 15 * kColumnWidth, random.Between(0, 99));  // whole3
}

// The text of column `column` of a line in Mathcad's layout, without its
// leading blanks.
std::string_view Field(const char* line, int column) {
    std::string_view text(line + column * kColumnWidth, kColumnWidth);
    return text.substr(text.find_first_not_of(' '));
}

// Appends one line of `layout`, made from one line in Mathcad's layout.
void AppendLine(std::string& out, Layout layout, const char* line, Random& random) {
    switch (layout) {
        case Layout::Mathcad:
            out.append(line, kLineLength);
            out += "\r\n";
            return;
        case Layout::StrayLetter:
            out.append(line, kLineLength);
            // "   24.00" becomes "  x24.00": the number cannot be read, the
            // rest of the line reads as 0, and the converter warns.
            out[out.size() - kColumnWidth + 2] = 'x';
            out += "\r\n";
            return;
        case Layout::FreeLf:
        case Layout::FreeCrLf:
        case Layout::FreeTabs:
        case Layout::LongMantissas: break;
    }
    const char separator = layout == Layout::FreeTabs ? '\t' : ' ';
    for (int column = 0; column < kColumns; ++column) {
        if (column > 0) out += separator;
        const std::string_view text = Field(line, column);
        out += text;
        if (layout != Layout::LongMantissas) continue;
        // Twenty digits in all: the two keys (whole numbers) get zeros, so
        // that they keep their values; the others get digits at random.
        std::size_t digits = 0;
        for (char c : text) digits += c >= '0' && c <= '9';
        if (text.find('.') == std::string_view::npos) out += '.';
        for (; digits < 20; ++digits) out += column < 2 ? '0' : static_cast<char>('0' + random.Between(0, 9));
    }
    out += layout == Layout::FreeLf ? "\n" : "\r\n";
}

// Writes `text` to the end of `file`, or throws.
void WriteAll(int file, const std::string& path, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(file, text, size);
        if (wrote <= 0) throw std::runtime_error("cannot write " + path);
        text += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

// A new file, written whole and made durable by Finish.
class DurableFile {
public:
    explicit DurableFile(const std::string& path)
        : m_path(path), m_file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (m_file < 0) throw std::runtime_error("cannot create " + path);
    }
    ~DurableFile() {
        if (m_file >= 0) ::close(m_file);
    }
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;
    void Write(const char* text, std::size_t size) { WriteAll(m_file, m_path, text, size); }
    void Finish() {
        const bool synced = ::fsync(m_file) == 0;
        const bool closed = ::close(m_file) == 0;
        m_file = -1;
        if (!synced || !closed) throw std::runtime_error("cannot write " + m_path);
    }

private:
    std::string m_path;
    int m_file;
};

}  // namespace

TableFacts WriteTable(const std::string& path, Layout layout, std::size_t lineCount, std::uint64_t seed) {
    DurableFile file(path);
    constexpr std::size_t kChunk = 1 << 20;
    std::string chunk;
    chunk.reserve(kChunk + 1024);
    char line[kLineLength];
    Random random(seed);
    Random digits(seed ^ 0x9E3779B97F4A7C15ULL);  // apart, so that every layout holds the same bars
    TableFacts facts;
    int unitKey = 101;
    while (facts.lines < lineCount) {
        bool continuation = false;
        PutLine(line, random, unitKey, continuation);
        AppendLine(chunk, layout, line, digits);
        if (continuation) ++facts.continuations;
        ++facts.lines;
        if (chunk.size() >= kChunk || facts.lines == lineCount) {
            file.Write(chunk.data(), chunk.size());
            facts.bytes += chunk.size();
            chunk.clear();
        }
    }
    file.Finish();
    return facts;
}

TableFacts WriteMathcadTable(const std::string& path, std::size_t lineCount, std::uint64_t seed) {
    return WriteTable(path, Layout::Mathcad, lineCount, seed);
}

TableFacts WriteLongLineTable(const std::string& path, std::size_t bytes) {
    DurableFile file(path);
    std::string line = TypicalTableLine();
    line.pop_back();
    std::vector<char> more(1 << 20);
    for (std::size_t i = 0; i < more.size(); i += kColumnWidth) PutWhole(more.data() + i, static_cast<int>(i % 97));
    TableFacts facts;
    facts.lines = 1;
    facts.bytes = line.size();
    file.Write(line.data(), line.size());
    while (facts.bytes + 2 < bytes) {
        const std::size_t now = std::min<std::size_t>(more.size(), bytes - 2 - facts.bytes);
        file.Write(more.data(), now);
        facts.bytes += now;
    }
    file.Write("\r\n", 2);
    facts.bytes += 2;
    file.Finish();
    return facts;
}

std::string TypicalTableLine() {
    return "       1     101   7.000   12.00   5.000   2.000   3.000   1.250   12.50   45.75"
           "   0.000   3.125   99.00   7.500   10.00   24.00\n";
}

}  // namespace quildor::bench
