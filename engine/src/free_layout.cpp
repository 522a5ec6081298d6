#include "free_layout.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "digit_words.h"
#include "fixed_columns.h"
#include "free_layout_packed.h"
#include "quildor/decimal_reader.h"
#include "vector_instructions.h"

namespace quildor::free_layout {
namespace {

using fixed::Level;
constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kBlock = 64;
constexpr std::size_t kWords = kMaxLineLength / kBlock + 1;  // and one of blanks past the end

// One bit a character of a 64-byte block: set for a blank (space, tab,
// newline, vertical tab, form feed, CR), as digits::IsSpace has it.
std::uint64_t BlankBitsScalar(const char* block) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlock; ++i) bits |= std::uint64_t{digits::IsSpace(block[i])} << i;
    return bits;
}

#if defined(QUILDOR_X86)
__attribute__((target("sse2"))) inline std::uint64_t BlankBitsSse2(const char* block) {
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < kBlock; at += 16) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        const __m128i control = _mm_sub_epi8(text, _mm_set1_epi8('\t'));  // tab to CR: 0 to 4
        const __m128i isControl = _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control);
        const __m128i isBlank = _mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8(' ')), isControl);
        bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(isBlank))) << at;
    }
    return bits;
}

__attribute__((target("avx2"))) inline std::uint64_t BlankBitsAvx2(const char* block) {
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < kBlock; at += 32) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + at));
        const __m256i control = _mm256_sub_epi8(text, _mm256_set1_epi8('\t'));
        const __m256i isControl = _mm256_cmpeq_epi8(_mm256_min_epu8(control, _mm256_set1_epi8(4)), control);
        const __m256i isBlank = _mm256_or_si256(_mm256_cmpeq_epi8(text, _mm256_set1_epi8(' ')), isControl);
        bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(isBlank))) << at;
    }
    return bits;
}

__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t BlankBitsAvx512(const char* block) {
    const __m512i text = _mm512_loadu_si512(block);
    const __mmask64 isControl = _mm512_cmple_epu8_mask(_mm512_sub_epi8(text, _mm512_set1_epi8('\t')), _mm512_set1_epi8(4));
    return isControl | _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(' '));
}
#endif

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

// The blank mask of a whole line, one level's compares for each block; the
// last, partial block is the line's last 64 bytes, shifted, or for a short
// line a padded copy. Bits past the line's end are set.
#define QUILDOR_FILL_BLANKS(BITS)                                                          \
    std::size_t at = 0;                                                                    \
    for (; at + kBlock <= size; at += kBlock) blank[at / kBlock] = BITS(text + at);       \
    if (at < size) {                                                                       \
        const std::size_t rest = size - at;                                                \
        std::uint64_t bits;                                                                \
        if (size >= kBlock) {                                                              \
            bits = BITS(text + size - kBlock) >> (kBlock - rest);                          \
        } else {                                                                           \
            char block[kBlock];                                                            \
            CopyShortLine(text, size, block);                                              \
            bits = BITS(block);                                                            \
        }                                                                                  \
        blank[at / kBlock] = bits | (~std::uint64_t{0} << rest);                           \
    }

using BlankFill = void (*)(const char* text, std::size_t size, std::uint64_t (&blank)[kWords]);

void FillScalar(const char* text, std::size_t size, std::uint64_t (&blank)[kWords]) {
    QUILDOR_FILL_BLANKS(BlankBitsScalar)
}

#if defined(QUILDOR_X86)
__attribute__((target("sse2"))) void FillSse2(const char* text, std::size_t size, std::uint64_t (&blank)[kWords]) {
    QUILDOR_FILL_BLANKS(BlankBitsSse2)
}

__attribute__((target("avx2"))) void FillAvx2(const char* text, std::size_t size, std::uint64_t (&blank)[kWords]) {
    QUILDOR_FILL_BLANKS(BlankBitsAvx2)
}

__attribute__((target("avx512f,avx512bw"))) void FillAvx512(const char* text, std::size_t size,
                                                            std::uint64_t (&blank)[kWords]) {
    QUILDOR_FILL_BLANKS(BlankBitsAvx512)
}
#endif

#undef QUILDOR_FILL_BLANKS

BlankFill FillFor(Level level) {
    switch (level) {
#if defined(QUILDOR_X86)
        case Level::Sse2: return FillSse2;
        case Level::Avx2: return FillAvx2;
        case Level::Avx512: return FillAvx512;
#endif
        default: return FillScalar;
    }
}

// Whether a level's blank mask is the scalar one on every byte value, in
// every position of a block: the self-check before a level is trusted.
bool AgreesWithTheScalarMask(Level level) {
    const BlankFill fill = FillFor(level);
    char text[4 * kBlock];
    for (std::size_t shift = 0; shift < 4; ++shift) {
        for (std::size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<char>((i * 37 + shift * 101) % 256);
        std::uint64_t got[kWords];
        std::uint64_t expected[kWords];
        fill(text, sizeof text, got);
        FillScalar(text, sizeof text, expected);
        if (std::memcmp(got, expected, 4 * sizeof(std::uint64_t)) != 0) return false;
    }
    return true;
}

// The blank mask for the level the fixed-column reader runs at, or the
// best one below it that passed its self-check.
BlankFill ChosenFill() {
    static const std::array<bool, 4> trusted = [] {
        std::array<bool, 4> levels{};
        for (Level level : {Level::None, Level::Sse2, Level::Avx2, Level::Avx512}) {
            levels[static_cast<std::size_t>(level)] =
                level == Level::None || (fixed::LevelAvailable(level) && AgreesWithTheScalarMask(level));
        }
        return levels;
    }();
    auto level = static_cast<std::size_t>(fixed::ActiveLevel());
    while (!trusted[level]) --level;
    return FillFor(static_cast<Level>(level));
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

// One bit for each of the line's fields whose item is too long for a column.
unsigned LongItems(const Items& items, std::size_t fields) {
    unsigned tooLong = 0;
    for (std::size_t i = 0; i < fields; ++i) tooLong |= unsigned{items.end[i] - items.begin[i] > kColumnItem} << i;
    return tooLong;
}

// Mathcad's layout made from the line's items: each of up to seven
// characters right-aligned in its column of eight, the eight bytes that end
// it loaded and those before the item made blanks; "0" for the others.
void SetColumns(const char* text, const Items& items, std::size_t fields, unsigned tooLong,
                char (&columns)[fixed::kLineLength]) {
    for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
        std::uint64_t column = kZeroColumn;
        if (i < fields && (tooLong >> i & 1) == 0) {
            // Lines have at least eight characters: a first item ending
            // before the eighth is shifted into place.
            const std::size_t end = items.end[i];
            const std::uint64_t word =
                end >= 8 ? digits::LoadWord(text + end - 8) : digits::LoadWord(text) << (8 * (8 - end));
            const std::uint64_t item = ~std::uint64_t{0} << (8 * (8 - (end - items.begin[i])));
            column = (word & item) | (kBlanks & ~item);
        }
        std::memcpy(columns + i * fixed::kColumnWidth, &column, sizeof column);
    }
}

// Reads item `i` on its own: true when it is a number that ends where the
// item ends.
bool ReadItem(const char* text, std::size_t size, const Items& items, std::size_t i, double& value) {
    return ReadDecimal(text + items.begin[i], text + size, value) == text + items.end[i];
}

// Reads the line's items found from its blank mask: the path for every
// level, and what the byte-permute path must agree with.
Outcome ReadItems(const char* text, std::size_t size, double (&values)[kRecordFieldCount],
                  std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra) {
    std::uint64_t blank[kWords];
    ChosenFill()(text, size, blank);
    blank[(size - 1) / kBlock + 1] = ~std::uint64_t{0};
    Items items;
    FindItems(blank, size, items);
    fields = items.count < kRecordFieldCount ? items.count : kRecordFieldCount;
    extra = items.count > kRecordFieldCount ? items.begin[kRecordFieldCount] : kNone;
    std::memcpy(starts, items.begin, sizeof starts);

    const unsigned tooLong = LongItems(items, fields);
    if (tooLong != (1u << fields) - 1) {
        char columns[fixed::kLineLength];
        SetColumns(text, items, fields, tooLong, columns);
        std::uint8_t columnStarts[fixed::kColumns];
        if (fixed::ReadFixedColumns(columns, values, columnStarts)) {
            for (unsigned rest = tooLong; rest != 0; rest &= rest - 1) {
                const auto i = static_cast<std::size_t>(std::countr_zero(rest));
                if (!ReadItem(text, size, items, i, values[i])) return Outcome::Refused;
            }
            return Outcome::Columns;
        }
    }
    for (std::size_t i = 0; i < fields; ++i) {
        if (!ReadItem(text, size, items, i, values[i])) return Outcome::Refused;
    }
    for (std::size_t i = fields; i < kRecordFieldCount; ++i) values[i] = 0;
    return Outcome::OneByOne;
}

// Lines the packed path, in either form, must read as ReadItems does, before it is
// trusted: items across the 64-byte edge, blanks before and after, tabs, a
// CR, fewer fields and more, the longest line it takes.
constexpr std::string_view kPackedSamples[] = {
    "1 101 7.000 12.00 5.000 1.000 0 10.50 2.250 0.333 0.01250 -1.250 3.000 0 0 14.90",
    "\t-1\t999\t-0.0001\t9999999\t-999999\t.000001\t5.\t-.500\t1234.5\t-123.45\t0.00001\t9.99999\t-0.000"
    "\t-0.\t1000000\t0.500\r",
    "   12   804   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000  ",
    "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
    "      3.5      -2",
    "12345678",
    "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 4",
};

constexpr bool PackedCanTake(std::span<const std::string_view> lines) {
    for (std::string_view line : lines) {
        if (line.size() < 8 || line.size() > packed::kMaxLineLength) return false;
    }
    return true;
}
static_assert(PackedCanTake(kPackedSamples));

using PackedRead = bool (*)(const char* text, std::size_t size, double (&values)[kRecordFieldCount],
                            std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra);

PackedRead PackedReadOf(PackedForm form) {
    switch (form) {
        case PackedForm::BytePermutes: return packed::Read;
        case PackedForm::WordPermutes: return packed::ReadWithWordPermutes;
        case PackedForm::None: break;
    }
    return nullptr;
}

bool MachineHasForm(PackedForm form) {
    switch (form) {
        case PackedForm::BytePermutes: return packed::MachineHas();
        case PackedForm::WordPermutes: return packed::MachineHasWordPermutes();
        case PackedForm::None: break;
    }
    return true;
}

bool SameReading(PackedRead packedRead, std::string_view line) {
    double expected[kRecordFieldCount], got[kRecordFieldCount];
    std::size_t expectedStarts[kRecordFieldCount], gotStarts[kRecordFieldCount];
    std::size_t expectedFields = 0, gotFields = 0, expectedExtra = 0, gotExtra = 0;
    const Outcome outcome = ReadItems(line.data(), line.size(), expected, expectedStarts, expectedFields, expectedExtra);
    const bool read = packedRead(line.data(), line.size(), got, gotStarts, gotFields, gotExtra);
    if (!read) return outcome != Outcome::Columns;  // it may refuse only what needs more than columns
    return outcome == Outcome::Columns && gotFields == expectedFields && gotExtra == expectedExtra &&
           std::memcmp(got, expected, sizeof got) == 0 &&
           std::memcmp(gotStarts, expectedStarts, gotFields * sizeof gotStarts[0]) == 0;
}

// Whether each form is on this machine and reads the samples as
// ReadItems does: the self-check before a form is trusted.
bool PackedTrusted(PackedForm form) {
    static const std::array<bool, 3> trusted = [] {
        std::array<bool, 3> forms{};
        for (PackedForm each : {PackedForm::WordPermutes, PackedForm::BytePermutes}) {
            bool same = MachineHasForm(each);
            for (std::string_view line : kPackedSamples) same = same && SameReading(PackedReadOf(each), line);
            forms[static_cast<std::size_t>(each)] = same;
        }
        return forms;
    }();
    return trusted[static_cast<std::size_t>(form)];
}

std::atomic<PackedForm> g_packedMost{PackedForm::BytePermutes};

}  // namespace

PackedForm PackedInUse() {
    if (fixed::ActiveLevel() != Level::Avx512) return PackedForm::None;
    auto form = static_cast<int>(g_packedMost.load(std::memory_order_relaxed));
    while (form > 0 && !PackedTrusted(static_cast<PackedForm>(form))) --form;
    return static_cast<PackedForm>(form);
}

PackedForm PackedFormOfTheMachine() {
    for (PackedForm form : {PackedForm::BytePermutes, PackedForm::WordPermutes}) {
        if (MachineHasForm(form)) return form;
    }
    return PackedForm::None;
}

const char* PackedFormName(PackedForm form) {
    switch (form) {
        case PackedForm::BytePermutes: return "byte permutes";
        case PackedForm::WordPermutes: return "word permutes";
        case PackedForm::None: break;
    }
    return "none";
}

Outcome Read(std::string_view line, double (&values)[kRecordFieldCount], std::size_t (&starts)[kRecordFieldCount],
             std::size_t& fields, std::size_t& extra) {
    const std::size_t size = line.size();
    if (!digits::kWordAtATime || size < 8 || size > kMaxLineLength) return Outcome::Refused;
    if (size <= packed::kMaxLineLength) {
        const PackedRead read = PackedReadOf(PackedInUse());
        if (read && read(line.data(), size, values, starts, fields, extra)) return Outcome::Packed;
    }
    return ReadItems(line.data(), size, values, starts, fields, extra);
}

namespace testing {
void UsePacked(PackedForm most) { g_packedMost.store(most, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace quildor::free_layout
