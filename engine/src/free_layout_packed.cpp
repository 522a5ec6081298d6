#include "free_layout_packed.h"

#include <cstdint>
#include <string_view>

#include "fixed_columns.h"

#include "fixed_columns_kernels.h"

#if defined(__x86_64__) || defined(_M_X64)
#define QUILDOR_PACKED_X86 1
#endif

namespace quildor::free_layout::packed {

#if defined(QUILDOR_PACKED_X86)
namespace {

// Byte tables: 0 to 127; for each byte of eight columns, its column (then
// the next eight's); and its place in the column.
struct Tables {
    alignas(64) std::uint8_t index[128];
    alignas(64) std::uint8_t column[128];
    alignas(64) std::uint8_t place[64];
};

constexpr Tables MakeTables() {
    Tables tables{};
    for (int i = 0; i < 128; ++i) {
        tables.index[i] = static_cast<std::uint8_t>(i);
        tables.column[i] = static_cast<std::uint8_t>(i / 8);
    }
    for (int i = 0; i < 64; ++i) tables.place[i] = static_cast<std::uint8_t>(i % 8);
    return tables;
}

constexpr Tables kTables = MakeTables();

#define QUILDOR_PACKED_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")))
#define QUILDOR_WORDS_TARGET __attribute__((target("avx512f,avx512bw,popcnt")))

QUILDOR_PACKED_TARGET inline __m512i Load(const std::uint8_t* table) {
    return _mm512_load_si512(reinterpret_cast<const void*>(table));
}

QUILDOR_WORDS_TARGET inline __mmask64 Blanks(__m512i text) {
    const __mmask64 control = _mm512_cmple_epu8_mask(_mm512_sub_epi8(text, _mm512_set1_epi8('\t')), _mm512_set1_epi8(4));
    return control | _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(' '));
}

// A line of up to 128 characters in two registers, and where its items
// begin and where their last characters are, a bit for each character.
struct LineMasks {
    __m512i low, high;
    std::uint64_t lowBegins, highBegins, lowLasts, highLasts;
};

QUILDOR_WORDS_TARGET inline LineMasks MasksOf(const char* text, std::size_t size) {
    // Masked loads: nothing past the line is touched; its place reads as blanks.
    const __mmask64 lowValid = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    const __mmask64 highValid = size >= 128 ? ~std::uint64_t{0} : size <= 64 ? 0 : (std::uint64_t{1} << (size - 64)) - 1;
    LineMasks line;
    line.low = _mm512_maskz_loadu_epi8(lowValid, text);
    line.high = _mm512_maskz_loadu_epi8(highValid, text + 64);
    const std::uint64_t lowBlank = Blanks(line.low) | ~lowValid;
    const std::uint64_t highBlank = Blanks(line.high) | ~highValid;
    line.lowBegins = ~lowBlank & ((lowBlank << 1) | 1);
    line.highBegins = ~highBlank & ((highBlank << 1) | (lowBlank >> 63));
    line.lowLasts = ~lowBlank & ((lowBlank >> 1) | (highBlank << 63));
    line.highLasts = ~highBlank & ((highBlank >> 1) | (std::uint64_t{1} << 63));
    return line;
}

// The first 64 of the positions in `low` (the first `lowCount` of them)
// followed by those in `high`.
QUILDOR_PACKED_TARGET inline __m512i Join(__m512i low, __m512i high, std::uint64_t lowCount) {
    const __m512i index = Load(kTables.index);
    const __mmask64 fromHigh = ~((std::uint64_t{1} << lowCount) - 1);
    const __m512i picks = _mm512_mask_add_epi8(index, fromHigh, index, _mm512_set1_epi8(static_cast<char>(64 - lowCount)));
    return _mm512_permutex2var_epi8(low, picks, high);
}

// Eight columns: each byte the line's character at its column's item end
// less seven plus its place, where that is within the item; a blank
// elsewhere, and "       0" for a column past the last field.
QUILDOR_PACKED_TARGET inline __m512i Columns(__m512i low, __m512i high, __m512i begins, __m512i lasts,
                                             const std::uint8_t* columnTable, std::size_t fields) {
    const __m512i column = Load(columnTable);
    const __m512i source = _mm512_sub_epi8(_mm512_add_epi8(_mm512_permutexvar_epi8(column, lasts), Load(kTables.place)),
                                           _mm512_set1_epi8(7));
    const __mmask64 inItem = _mm512_cmpge_epi8_mask(source, _mm512_permutexvar_epi8(column, begins));
    const __mmask64 inFields = _mm512_cmplt_epu8_mask(column, _mm512_set1_epi8(static_cast<char>(fields)));
    const __m512i text = _mm512_permutex2var_epi8(low, source, high);
    const __m512i columns = _mm512_mask_blend_epi8(inItem & inFields, _mm512_set1_epi8(' '), text);
    constexpr std::uint64_t kLastPlaces = 0x8080808080808080ULL;
    return _mm512_mask_mov_epi8(columns, ~inFields & kLastPlaces, _mm512_set1_epi8('0'));
}

// The positions of the set bits of a line's two mask words, in order, 32
// bits each: the first sixteen in `first`, the seventeenth (or npos) in
// `seventeenth`; returns how many there are, counted up to 17 at least.
// Each sixteen bits are compressed out of a register of positions.
QUILDOR_WORDS_TARGET inline std::size_t Positions(std::uint64_t low, std::uint64_t high, std::size_t size,
                                                    __m512i& first, std::size_t& seventeenth) {
    std::uint32_t found[2 * kRecordFieldCount];  // the last store may start at the sixteenth
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::size_t count = 0;
    for (std::size_t chunk = 0; chunk * 16 < size && count <= kRecordFieldCount; ++chunk) {
        const auto bits = static_cast<__mmask16>((chunk < 4 ? low : high) >> (16 * (chunk % 4)));
        const __m512i at = _mm512_add_epi32(iota, _mm512_set1_epi32(static_cast<int>(16 * chunk)));
        _mm512_storeu_si512(reinterpret_cast<void*>(found + count), _mm512_maskz_compress_epi32(bits, at));
        count += static_cast<std::size_t>(_mm_popcnt_u32(bits));
    }
    // Lines have eight characters at least: the first store was made.
    first = _mm512_loadu_si512(reinterpret_cast<const void*>(found));
    seventeenth = count > kRecordFieldCount ? found[kRecordFieldCount] : std::string_view::npos;
    return count;
}

// Each 64-bit lane's low byte in all eight of its bytes.
QUILDOR_WORDS_TARGET inline __m512i SpreadLowBytes(__m512i lanes) {
    // pshufb picks within each sixteen bytes: byte 0 for the first eight, byte 8 for the rest.
    constexpr long long kEight = 0x0808080808080808LL;
    return _mm512_shuffle_epi8(lanes, _mm512_set_epi64(kEight, 0, kEight, 0, kEight, 0, kEight, 0));
}

// The bytes of the line (in `low` and `high`) at the positions in `source`
// (0 to 127 each), from two permutes of 16-bit words: one for the bytes at
// even places, one for those at odd places, each then shifted to its byte.
QUILDOR_WORDS_TARGET inline __m512i PickBytes(__m512i low, __m512i high, __m512i source) {
    const __m512i words = _mm512_and_si512(_mm512_srli_epi16(source, 1), _mm512_set1_epi8(0x7F));
    const __m512i even = _mm512_permutex2var_epi16(low, _mm512_and_si512(words, _mm512_set1_epi16(0x00FF)), high);
    const __m512i odd = _mm512_permutex2var_epi16(low, _mm512_srli_epi16(words, 8), high);
    const __mmask32 evenFromHigh = _mm512_test_epi16_mask(source, _mm512_set1_epi16(0x0001));
    const __mmask32 oddFromLow = ~_mm512_test_epi16_mask(source, _mm512_set1_epi16(0x0100));
    const __m512i evenBytes = _mm512_mask_srli_epi16(even, evenFromHigh, even, 8);
    const __m512i oddBytes = _mm512_mask_slli_epi16(odd, oddFromLow, odd, 8);
    return _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAULL, evenBytes, oddBytes);
}

// Eight columns, fields `from` to `from + 7` (their begins and lasts in
// 32-bit lanes): each byte the line's character at its column's item end
// less seven plus its place, where that is within the item; a blank
// elsewhere, and "       0" for a column past the last field.
QUILDOR_WORDS_TARGET inline __m512i PickedColumns(__m512i low, __m512i high, __m256i begins, __m256i lasts,
                                                   unsigned from, std::size_t fields) {
    const __m512i last = SpreadLowBytes(_mm512_cvtepu32_epi64(lasts));
    const __m512i begin = SpreadLowBytes(_mm512_cvtepu32_epi64(begins));
    const __m512i place = _mm512_set1_epi64(0x0706050403020100LL);
    const __m512i source = _mm512_sub_epi8(_mm512_add_epi8(last, place), _mm512_set1_epi8(7));
    const __mmask64 inItem = _mm512_cmpge_epi8_mask(source, begin);
    const __m512i column = _mm512_set_epi64(0x0707070707070707LL, 0x0606060606060606LL, 0x0505050505050505LL,
                                            0x0404040404040404LL, 0x0303030303030303LL, 0x0202020202020202LL,
                                            0x0101010101010101LL, 0);
    const auto fieldsHere = static_cast<char>(fields > from ? fields - from : 0);
    const __mmask64 inFields = _mm512_cmplt_epu8_mask(column, _mm512_set1_epi8(fieldsHere));
    const __m512i columns = _mm512_mask_blend_epi8(inItem & inFields, _mm512_set1_epi8(' '), PickBytes(low, high, source));
    constexpr std::uint64_t kLastPlaces = 0x8080808080808080ULL;
    return _mm512_mask_mov_epi8(columns, ~inFields & kLastPlaces, _mm512_set1_epi8('0'));
}

}  // namespace

bool MachineHasWordPermutes() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt");
}

QUILDOR_WORDS_TARGET bool ReadWithWordPermutes(const char* text, std::size_t size,
                                               double (&values)[kRecordFieldCount],
                                               std::size_t (&starts)[kRecordFieldCount], std::size_t& fields,
                                               std::size_t& extra) {
    const LineMasks line = MasksOf(text, size);
    const __m512i low = line.low, high = line.high;
    const std::uint64_t lowBegins = line.lowBegins, highBegins = line.highBegins;
    const std::uint64_t lowLasts = line.lowLasts, highLasts = line.highLasts;
    __m512i begins, lasts;
    std::size_t noMore = 0;
    const std::size_t count = Positions(lowBegins, highBegins, size, begins, extra);
    Positions(lowLasts, highLasts, size, lasts, noMore);
    fields = count < kRecordFieldCount ? count : kRecordFieldCount;
    const auto inFields = static_cast<__mmask16>((1u << fields) - 1);
    // Items of eight characters or more do not fit a column.
    if (_mm512_mask_cmpge_epu32_mask(inFields, _mm512_sub_epi32(lasts, begins), _mm512_set1_epi32(7)) != 0) return false;

    std::uint8_t columnStarts[fixed::kColumns];
    using fixed::kernels::ColumnsHaveTheLayout;
    using fixed::kernels::ConvertEightColumnsAvx512;
    const __m256i firstBegins = _mm512_castsi512_si256(begins), firstLasts = _mm512_castsi512_si256(lasts);
    const __m256i lastBegins = _mm512_extracti64x4_epi64(begins, 1), lastLasts = _mm512_extracti64x4_epi64(lasts, 1);
    const auto first = ConvertEightColumnsAvx512(PickedColumns(low, high, firstBegins, firstLasts, 0, fields), 0, values,
                                                 columnStarts);
    const auto second = ConvertEightColumnsAvx512(PickedColumns(low, high, lastBegins, lastLasts, 8, fields), 64,
                                                  values + 8, columnStarts + 8);
    if (!ColumnsHaveTheLayout(first) || !ColumnsHaveTheLayout(second)) return false;

    _mm512_storeu_si512(reinterpret_cast<void*>(starts), _mm512_cvtepu32_epi64(firstBegins));
    _mm512_storeu_si512(reinterpret_cast<void*>(starts + 8), _mm512_cvtepu32_epi64(lastBegins));
    return true;
}

bool MachineHas() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("popcnt");
}

QUILDOR_PACKED_TARGET bool Read(const char* text, std::size_t size, double (&values)[kRecordFieldCount],
                                std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra) {
    const LineMasks line = MasksOf(text, size);
    const __m512i low = line.low, high = line.high;
    const std::uint64_t lowBegins = line.lowBegins, highBegins = line.highBegins;
    const std::uint64_t lowLasts = line.lowLasts, highLasts = line.highLasts;
    const __m512i index = Load(kTables.index);
    const __m512i highIndex = Load(kTables.index + 64);
    const auto lowCount = static_cast<std::uint64_t>(_mm_popcnt_u64(lowBegins));
    const std::uint64_t count = lowCount + static_cast<std::uint64_t>(_mm_popcnt_u64(highBegins));
    const __m512i begins = Join(_mm512_maskz_compress_epi8(lowBegins, index),
                                _mm512_maskz_compress_epi8(highBegins, highIndex), lowCount);
    const __m512i lasts = Join(_mm512_maskz_compress_epi8(lowLasts, index),
                               _mm512_maskz_compress_epi8(highLasts, highIndex),
                               static_cast<std::uint64_t>(_mm_popcnt_u64(lowLasts)));
    fields = count < kRecordFieldCount ? count : kRecordFieldCount;
    // Items of eight characters or more do not fit a column.
    const __mmask64 tooLong = _mm512_cmpge_epu8_mask(_mm512_sub_epi8(lasts, begins), _mm512_set1_epi8(7));
    if ((tooLong & ((std::uint64_t{1} << fields) - 1)) != 0) return false;

    // The columns converted in place, by the fixed-column reader's own kernel.
    std::uint8_t columnStarts[fixed::kColumns];
    using fixed::kernels::ColumnsHaveTheLayout;
    using fixed::kernels::ConvertEightColumnsAvx512;
    const auto first = ConvertEightColumnsAvx512(Columns(low, high, begins, lasts, kTables.column, fields), 0, values,
                                                 columnStarts);
    const auto second = ConvertEightColumnsAvx512(Columns(low, high, begins, lasts, kTables.column + 64, fields), 64,
                                                  values + 8, columnStarts + 8);
    if (!ColumnsHaveTheLayout(first) || !ColumnsHaveTheLayout(second)) return false;

    const __m128i firstBegins = _mm512_castsi512_si128(begins);
    _mm512_storeu_si512(reinterpret_cast<void*>(starts), _mm512_cvtepu8_epi64(firstBegins));
    _mm512_storeu_si512(reinterpret_cast<void*>(starts + 8), _mm512_cvtepu8_epi64(_mm_srli_si128(firstBegins, 8)));
    extra = count > kRecordFieldCount
                ? static_cast<std::size_t>(_mm_cvtsi128_si32(_mm512_extracti32x4_epi32(begins, 1)) & 0xFF)
                : std::string_view::npos;
    return true;
}

#undef QUILDOR_PACKED_TARGET
#undef QUILDOR_WORDS_TARGET

#else

bool MachineHas() { return false; }
bool MachineHasWordPermutes() { return false; }

bool ReadWithWordPermutes(const char*, std::size_t, double (&)[kRecordFieldCount],
                          std::size_t (&)[kRecordFieldCount], std::size_t&, std::size_t&) {
    return false;
}

bool Read(const char*, std::size_t, double (&)[kRecordFieldCount], std::size_t (&)[kRecordFieldCount], std::size_t&,
          std::size_t&) {
    return false;
}

#endif

}  // namespace quildor::free_layout::packed
