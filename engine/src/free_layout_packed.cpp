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

QUILDOR_PACKED_TARGET inline __m512i Load(const std::uint8_t* table) {
    return _mm512_load_si512(reinterpret_cast<const void*>(table));
}

QUILDOR_PACKED_TARGET inline __mmask64 Blanks(__m512i text) {
    const __mmask64 control = _mm512_cmple_epu8_mask(_mm512_sub_epi8(text, _mm512_set1_epi8('\t')), _mm512_set1_epi8(4));
    return control | _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(' '));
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

}  // namespace

bool MachineHas() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("popcnt");
}

QUILDOR_PACKED_TARGET bool Read(const char* text, std::size_t size, double (&values)[kRecordFieldCount],
                                std::size_t (&starts)[kRecordFieldCount], std::size_t& fields, std::size_t& extra) {
    // Masked loads: nothing past the line is touched; its place reads as blanks.
    const __mmask64 lowValid = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    const __mmask64 highValid = size >= 128 ? ~std::uint64_t{0} : size <= 64 ? 0 : (std::uint64_t{1} << (size - 64)) - 1;
    const __m512i low = _mm512_maskz_loadu_epi8(lowValid, text);
    const __m512i high = _mm512_maskz_loadu_epi8(highValid, text + 64);
    const std::uint64_t lowBlank = Blanks(low) | ~lowValid;
    const std::uint64_t highBlank = Blanks(high) | ~highValid;
    // Where items begin, and their last characters.
    const std::uint64_t lowBegins = ~lowBlank & ((lowBlank << 1) | 1);
    const std::uint64_t highBegins = ~highBlank & ((highBlank << 1) | (lowBlank >> 63));
    const std::uint64_t lowLasts = ~lowBlank & ((lowBlank >> 1) | (highBlank << 63));
    const std::uint64_t highLasts = ~highBlank & ((highBlank >> 1) | (std::uint64_t{1} << 63));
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

#else

bool MachineHas() { return false; }

bool Read(const char*, std::size_t, double (&)[kRecordFieldCount], std::size_t (&)[kRecordFieldCount], std::size_t&,
          std::size_t&) {
    return false;
}

#endif

}  // namespace quildor::free_layout::packed
