#include "records/free_layout.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "numbers/decimal_reader.h"
#include "numbers/digit_words.h"
#include "records/fixed_columns.h"
#include "simd/kernels.h"

namespace quildor::free_layout {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kBlock = 64;
constexpr std::size_t kWords = kMaxLineLength / kBlock + 1;  // and one of blanks past the end

// A line shorter than a block (but of eight characters at least), copied
// into one with blanks after it: copies of fixed sizes, overlapping.
inline void CopyShortLine(const char* text, std::size_t size, char (&block)[kBlock]) {
    std::memset(block, ' ', kBlock);
    const std::size_t piece = size >= 32 ? 32 : size >= 16 ? 16 : 8;
    if (piece == 32) {
        std::memcpy(block, text, 32);
        std::memcpy(block + size - 32, text + size - 32, 32);
    } else if (piece == 16) {
        std::memcpy(block, text, 16);
        std::memcpy(block + size - 16, text + size - 16, 16);
    } else {
        std::memcpy(block, text, 8);
        std::memcpy(block + size - 8, text + size - 8, 8);
    }
}

// The blank mask of a whole line, a block at a time; the last, partial
// block is the line's last 64 bytes, shifted, or for a short line a padded
// copy. Bits past the line's end are set.
void FillBlanks(simd::BlankMask mask, const char* text, std::size_t size, std::uint64_t (&blank)[kWords]) {
    std::size_t at = 0;
    for (; at + kBlock <= size; at += kBlock) blank[at / kBlock] = mask(text + at);
    if (at < size) {
        const std::size_t rest = size - at;
        std::uint64_t bits;
        if (size >= kBlock) {
            bits = mask(text + size - kBlock) >> (kBlock - rest);
        } else {
            char block[kBlock];
            CopyShortLine(text, size, block);
            bits = mask(block);
        }
        blank[at / kBlock] = bits | (~std::uint64_t{0} << rest);
    }
}

// The items of the line, from its blank mask: where the first seventeen
// begin and the first sixteen end (with room for positions written past
// them).
constexpr std::size_t kPositions = kRecordFieldCount + 1 + kBlock / 2 + 4;
struct Items {
    std::size_t count = 0;  // up to 17
    std::size_t ends = 0;
    std::size_t begin[kPositions];
    std::size_t end[kPositions];
};

// The count of set bits without the POPCNT instruction, which not every
// x86-64 processor has (std::popcount would call the runtime's routine).
inline std::size_t BitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    return static_cast<std::size_t>((((bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL) * 0x0101010101010101ULL) >> 56);
}

// The position of the lowest set bit, which it then clears; with none, 63
// (the top bit keeps the count clear of the case of no bit at all).
inline std::size_t TakeLowest(std::uint64_t& bits) {
    const auto position = static_cast<std::size_t>(std::countr_zero(bits | std::uint64_t{1} << 63));
    bits &= bits - 1;
    return position;
}

// Appends the positions of one word's beginnings and endings of items, four
// of each at a time whatever their count, so that the count costs a branch
// only once in four and the two run side by side; positions written past
// the count are of no account.
inline void AppendPositions(std::uint64_t begins, std::uint64_t endings, std::size_t base, Items& items) {
    const std::size_t beginCount = BitCount(begins);
    const std::size_t endCount = BitCount(endings);
    const std::size_t most = beginCount > endCount ? beginCount : endCount;
    std::size_t* begin = items.begin + items.count;
    std::size_t* end = items.end + items.ends;
    for (std::size_t done = 0; done < most; done += 4) {
        for (std::size_t i = done; i < done + 4; ++i) {
            begin[i] = base + TakeLowest(begins);
            end[i] = base + 1 + TakeLowest(endings);
        }
    }
    items.count += beginCount;
    items.ends += endCount;
}

void FindItems(const std::uint64_t (&blank)[kWords], std::size_t size, Items& items) {
    std::uint64_t blankBefore = 1;  // the line starts after a blank
    for (std::size_t word = 0; word * kBlock < size && items.count <= kRecordFieldCount; ++word) {
        const std::uint64_t bits = blank[word];
        const std::uint64_t begins = ~bits & ((bits << 1) | blankBefore);
        const std::uint64_t endings = ~bits & ((bits >> 1) | (blank[word + 1] << 63));
        blankBefore = bits >> 63;
        AppendPositions(begins, endings, word * kBlock, items);
    }
    if (items.count > kRecordFieldCount + 1) items.count = kRecordFieldCount + 1;
}

constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
constexpr std::uint64_t kZeroColumn = 0x3020202020202020ULL;  // "       0"
constexpr std::size_t kColumnItem = fixed::kColumnWidth - 1;  // the longest item a column takes

// Mathcad's layout made from the line's items: each of up to seven
// characters right-aligned in its column of eight, the eight bytes that end
// it loaded and those before the item made blanks; "0" for the others.
// Returns a bit for each of the fields whose item is too long for a column.
unsigned SetColumns(const char* text, const Items& items, std::size_t fields, char (&columns)[fixed::kLineLength + 1]) {
    unsigned tooLong = 0;
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
        std::uint64_t column = kZeroColumn;
        if (i < fields) {
            const std::size_t length = items.end[i] - items.begin[i];
            const bool isLong = length > kColumnItem;
            tooLong |= unsigned{isLong} << i;
            if (!isLong) {
                // Lines have at least eight characters: a first item ending
                // before the eighth is shifted into place.
                const std::size_t end = items.end[i];
                const std::uint64_t word =
                    end >= 8 ? digits::LoadWord(text + end - 8) : digits::LoadWord(text) << (8 * (8 - end));
                const std::uint64_t item = ~std::uint64_t{0} << (8 * (8 - length));
                column = (word & item) | (kBlanks & ~item);
            }
        }
        std::memcpy(columns + i * fixed::kColumnWidth, &column, sizeof column);
    }
    return tooLong;
}

// Reads item `i` on its own: true when it is a number that ends where the
// item ends.
bool ReadItem(const char* text, std::size_t size, const Items& items, std::size_t i, double& value) {
    return ReadDecimal(text + items.begin[i], text + size, value) == text + items.end[i];
}

// Reads the line's items found from its blank mask.
bool ReadItems(simd::BlankMask mask, const char* text, std::size_t size, double (&values)[kRecordFieldCount],
               std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra) {
    std::uint64_t blank[kWords];
    FillBlanks(mask, text, size, blank);
    blank[(size - 1) / kBlock + 1] = ~std::uint64_t{0};
    Items items;
    FindItems(blank, size, items);
    fields = items.count < kRecordFieldCount ? items.count : kRecordFieldCount;
    extra = items.count > kRecordFieldCount ? items.begin[kRecordFieldCount] : kNone;
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) starts[i] = i < fields ? items.begin[i] : kNone;

    char columns[fixed::kLineLength + 1];
    columns[fixed::kLineLength] = '\n';
    if (const unsigned tooLong = SetColumns(text, items, fields, columns); tooLong != (1u << fields) - 1) {
        if (fixed::ReadLayoutLine(columns, sizeof columns, values)) {
            for (unsigned rest = tooLong; rest != 0; rest &= rest - 1) {
                const auto i = static_cast<std::size_t>(std::countr_zero(rest));
                if (!ReadItem(text, size, items, i, values[i])) return false;
            }
            return true;
        }
    }
    // Read one by one, the numbers would cost more than the general
    // reader's reading of them.
    return false;
}

}  // namespace

bool Read(std::string_view line, double (&values)[kRecordFieldCount], std::size_t (&starts)[kRecordFieldCount],
          std::size_t& fields, std::size_t& extra) {
    const std::size_t size = line.size();
    const simd::BlankMask mask = simd::Active().blankMask;
    if (mask == nullptr || !digits::kWordAtATime || size < 8 || size > kMaxLineLength) return false;
    return ReadItems(mask, line.data(), size, values, starts, fields, extra);
}

}  // namespace quildor::free_layout
