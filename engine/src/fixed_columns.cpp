#include "fixed_columns.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#include "quildor/decimal_reader.h"

#include "fixed_columns_kernels.h"

namespace quildor::fixed {
namespace {

using namespace kernels;

// One bit a character, in line order, for the whole line: columns 0 to 7,
// then 8 to 15.
using LineMasks = ColumnMasks[2];

// Which columns the general reader reads as the layout's numbers: those in
// the layout that the next column, or the line's end, ends with a blank
// (a column that does not begin with one would run on the number before).
// Bit i for column i; kAllColumns for a line in the layout.
[[gnu::always_inline]] inline std::uint16_t ColumnsRead(const LineMasks& masks) {
    const std::uint64_t low = ColumnsOutOfLayout(masks[0]);
    const std::uint64_t high = ColumnsOutOfLayout(masks[1]);
    if ((low | high) == 0) return kAllColumns;
    const std::uint64_t runOn = ~masks[1].blank & kColumnStarts;
    const unsigned out = NonZeroBytes(low | (~masks[0].blank & kColumnStarts) >> 8 | runOn << 56) |
                         NonZeroBytes(high | runOn >> 8) << 8;
    return static_cast<std::uint16_t>(~out);
}

// Every reader below makes each column's value a quotient: the column's
// digits as a whole number with the point left out (the point itself counts
// as a last digit 0 of the part before it, divided out again), signed, over
// the power of ten of its decimals. A whole number below 10^7 and a power of
// ten up to 10^7 are exact, so the one division rounds as the general reader
// does.
// Where a column begins its number, the count of its blanks tells, since
// they are in front. All is worked out before the layout is checked, and
// is kept only if it holds.

#if defined(QUILDOR_X86)

// The digits of each 64-bit lane (one column) as one whole number: pairs,
// then fours, then the eight.
__attribute__((target("sse2"))) inline __m128i EightDigitsSse2(__m128i digits) {
    const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
                                        _mm_srli_epi16(digits, 8));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    return _mm_add_epi64(_mm_mul_epu32(quads, _mm_set1_epi64x(10000)), _mm_srli_epi64(quads, 32));
}

__attribute__((target("avx2"))) inline __m256i EightDigitsAvx2(__m256i digits) {
    const __m256i pairs = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_and_si256(digits, _mm256_set1_epi16(0x00FF)), _mm256_set1_epi16(10)),
        _mm256_srli_epi16(digits, 8));
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    return _mm256_add_epi64(_mm256_mul_epu32(quads, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(quads, 32));
}

alignas(32) constexpr float kPowersOfTenFloats[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// SSE2, sixteen characters (two columns) at a time.
__attribute__((target("sse2"))) std::uint16_t ReadSse2(const char* line, double (&values)[kColumns],
                                                       std::uint8_t (&starts)[kColumns]) {
    LineMasks masks{};
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i columnOffsets = _mm_set_epi64x(8, 0);
    for (int chunk = 0; chunk < 8; ++chunk) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + chunk * 16));
        const __m128i value = _mm_sub_epi8(text, _mm_set1_epi8('0'));
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
        const __m128i isPoint = _mm_cmpeq_epi8(text, _mm_set1_epi8('.'));
        const __m128i isBlank = _mm_cmpeq_epi8(text, _mm_set1_epi8(' '));
        const __m128i isMinus = _mm_cmpeq_epi8(text, _mm_set1_epi8('-'));
        const int shift = (chunk % 4) * 16;
        const int word = chunk / 4;
        masks[word].blank |= static_cast<std::uint64_t>(_mm_movemask_epi8(isBlank)) << shift;
        masks[word].digit |= static_cast<std::uint64_t>(_mm_movemask_epi8(isDigit)) << shift;
        masks[word].point |= static_cast<std::uint64_t>(_mm_movemask_epi8(isPoint)) << shift;
        masks[word].minus |= static_cast<std::uint64_t>(_mm_movemask_epi8(isMinus)) << shift;
        // The digits after the point, and those before it, apart.
        __m128i after = _mm_slli_epi64(isPoint, 8);
        after = _mm_or_si128(after, _mm_slli_epi64(after, 8));
        after = _mm_or_si128(after, _mm_slli_epi64(after, 16));
        after = _mm_or_si128(after, _mm_slli_epi64(after, 32));
        const __m128i digits = _mm_and_si128(value, isDigit);
        const __m128i before = EightDigitsSse2(_mm_andnot_si128(after, digits));
        const __m128i behind = EightDigitsSse2(_mm_and_si128(after, digits));
        // Counts a column: its decimals, points, minus signs, blanks.
        const __m128i decimals = _mm_sad_epu8(_mm_and_si128(after, ones), zero);
        const __m128i noPoint = _mm_cmpeq_epi32(_mm_sad_epu8(_mm_and_si128(isPoint, ones), zero), zero);
        const __m128i sign = _mm_slli_epi64(_mm_sad_epu8(_mm_and_si128(isMinus, ones), zero), 63);
        const __m128i blanks = _mm_sad_epu8(_mm_and_si128(isBlank, ones), zero);
        const __m128i tenth = _mm_srli_epi64(_mm_mul_epu32(before, _mm_set1_epi64x(kByTen)), 35);
        const __m128i whole = _mm_add_epi64(
            _mm_or_si128(_mm_and_si128(noPoint, before), _mm_andnot_si128(noPoint, tenth)), behind);
        const __m128d number = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(whole, _mm_set1_epi64x(kDoubleExponent))),
                                          _mm_set1_pd(kTwoToThe52));
        const __m128d divisor = _mm_loadh_pd(_mm_load_sd(&kPowersOfTenTable[_mm_cvtsi128_si32(decimals) & 7]),
                                             &kPowersOfTenTable[_mm_cvtsi128_si32(_mm_unpackhi_epi64(decimals, decimals)) & 7]);
        _mm_storeu_pd(values + chunk * 2, _mm_div_pd(_mm_xor_pd(number, _mm_castsi128_pd(sign)), divisor));
        const __m128i start = _mm_add_epi64(blanks, _mm_add_epi64(columnOffsets, _mm_set1_epi64x(chunk * 16)));
        starts[chunk * 2] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(start));
        starts[chunk * 2 + 1] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(start, start)));
    }
    return ColumnsRead(masks);
}

// AVX2, thirty-two characters (four columns) at a time.
__attribute__((target("avx2"))) std::uint16_t ReadAvx2(const char* line, double (&values)[kColumns],
                                                       std::uint8_t (&starts)[kColumns]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256 powers = _mm256_load_ps(kPowersOfTenFloats);
    const __m256i columnOffsets = _mm256_set_epi64x(24, 16, 8, 0);
    std::uint64_t blank[4], digit[4], point[4], minus[4];
    alignas(32) std::uint64_t begins[kColumns];
    for (int chunk = 0; chunk < 4; ++chunk) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + chunk * 32));
        const __m256i value = _mm256_sub_epi8(text, _mm256_set1_epi8('0'));
        const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(value, _mm256_set1_epi8(9)), value);
        const __m256i isPoint = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('.'));
        const __m256i isBlank = _mm256_cmpeq_epi8(text, _mm256_set1_epi8(' '));
        const __m256i isMinus = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('-'));
        blank[chunk] = static_cast<std::uint32_t>(_mm256_movemask_epi8(isBlank));
        digit[chunk] = static_cast<std::uint32_t>(_mm256_movemask_epi8(isDigit));
        point[chunk] = static_cast<std::uint32_t>(_mm256_movemask_epi8(isPoint));
        minus[chunk] = static_cast<std::uint32_t>(_mm256_movemask_epi8(isMinus));
        __m256i after = _mm256_slli_epi64(isPoint, 8);
        after = _mm256_or_si256(after, _mm256_slli_epi64(after, 8));
        after = _mm256_or_si256(after, _mm256_slli_epi64(after, 16));
        after = _mm256_or_si256(after, _mm256_slli_epi64(after, 32));
        const __m256i digits = _mm256_and_si256(value, isDigit);
        const __m256i before = EightDigitsAvx2(_mm256_andnot_si256(after, digits));
        const __m256i behind = EightDigitsAvx2(_mm256_and_si256(after, digits));
        const __m256i decimals = _mm256_sad_epu8(_mm256_and_si256(after, ones), zero);
        const __m256i noPoint = _mm256_cmpeq_epi64(_mm256_sad_epu8(_mm256_and_si256(isPoint, ones), zero), zero);
        const __m256i sign = _mm256_slli_epi64(_mm256_sad_epu8(_mm256_and_si256(isMinus, ones), zero), 63);
        const __m256i blanks = _mm256_sad_epu8(_mm256_and_si256(isBlank, ones), zero);
        const __m256i tenth = _mm256_srli_epi64(_mm256_mul_epu32(before, _mm256_set1_epi64x(kByTen)), 35);
        const __m256i whole = _mm256_add_epi64(_mm256_blendv_epi8(tenth, before, noPoint), behind);
        const __m256d number =
            _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(whole, _mm256_set1_epi64x(kDoubleExponent))),
                          _mm256_set1_pd(kTwoToThe52));
        // The powers of ten as exact floats, looked up by the decimals in
        // the low half of each lane, gathered into four and widened.
        const __m256 looked = _mm256_permutevar8x32_ps(powers, decimals);
        const __m128 four = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(looked, _mm256_set_epi32(0, 0, 0, 0, 6, 4, 2, 0)));
        const __m256d divisor = _mm256_cvtps_pd(four);
        _mm256_storeu_pd(values + chunk * 4,
                         _mm256_div_pd(_mm256_xor_pd(number, _mm256_castsi256_pd(sign)), divisor));
        _mm256_store_si256(reinterpret_cast<__m256i*>(begins + chunk * 4),
                           _mm256_add_epi64(blanks, _mm256_add_epi64(columnOffsets, _mm256_set1_epi64x(chunk * 32))));
    }
    for (std::size_t column = 0; column < kColumns; ++column) starts[column] = static_cast<std::uint8_t>(begins[column]);
    LineMasks masks;
    for (int word = 0; word < 2; ++word) {
        masks[word].blank = blank[2 * word] | blank[2 * word + 1] << 32;
        masks[word].digit = digit[2 * word] | digit[2 * word + 1] << 32;
        masks[word].point = point[2 * word] | point[2 * word + 1] << 32;
        masks[word].minus = minus[2 * word] | minus[2 * word + 1] << 32;
    }
    return ColumnsRead(masks);
}

// AVX-512 (with its byte and word instructions), sixty-four characters
// (eight columns) at a time.
__attribute__((target("avx512f,avx512bw"))) std::uint16_t ReadAvx512(const char* line, double (&values)[kColumns],
                                                                    std::uint8_t (&starts)[kColumns]) {
    const LineMasks masks = {ConvertEightColumnsAvx512(_mm512_loadu_si512(line), 0, values, starts),
                             ConvertEightColumnsAvx512(_mm512_loadu_si512(line + 64), 64, values + 8, starts + 8)};
    return ColumnsRead(masks);
}

#endif  // QUILDOR_X86

using Reader = std::uint16_t (*)(const char*, double (&)[kColumns], std::uint8_t (&)[kColumns]);

Reader ReaderFor(Level level) {
    switch (level) {
#if defined(QUILDOR_X86)
        case Level::Sse2: return ReadSse2;
        case Level::Avx2: return ReadAvx2;
        case Level::Avx512: return ReadAvx512;
#endif
        default: return nullptr;
    }
}

// Lines the chosen reader must read exactly as the general reader does
// before it is trusted with a table, and the columns it must take of each:
// all of a line in the layout; of the others, all that keep it and are not
// run on by the next.
struct Sample {
    std::string_view line;
    std::uint16_t columns;
};
constexpr Sample kSamples[] = {
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   14.90", kAllColumns},
    {"      -1     999 -0.0001 9999999 -999999 .000001      5.   -.500"
     "  1234.5 -123.45 0.00001 9.99999  -0.000     -0. 1000000   0.500", kAllColumns},
    {"      12     804   0.000   0.000   0.000   0.000   0.000   0.000"
     "   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000", kAllColumns},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0  14.90 ", 0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0 1.2.3.4", 0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   -    ", 0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       012345678", 0x3FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   1-2.0", 0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0 1.0e-05", 0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   1.5 x", 0x7FFF},
    {"x      1     101   7.000   12.00   5.000   1.000       0  -10.50"
     "12345678   0.333 0.01250  +1.250   3.000       0   1,250   14.90", 0xB67E},
};
constexpr bool OfLineLength(std::span<const Sample> samples) {
    return std::all_of(samples.begin(), samples.end(), [](const Sample& s) { return s.line.size() == kLineLength; });
}
static_assert(OfLineLength(kSamples));

bool AgreesWithTheGeneralReader(Reader reader) {
    for (const Sample& sample : kSamples) {
        double values[kColumns];
        std::uint8_t starts[kColumns];
        if (reader(sample.line.data(), values, starts) != sample.columns) return false;
        const char* const line = sample.line.data();
        for (std::size_t column = 0; column < kColumns; ++column) {
            if ((sample.columns >> column & 1) == 0) continue;
            // Read from the column's start, the number ends with it.
            const char* const cursor = line + column * kColumnWidth;
            double expected = 0;
            const char* next = ReadDecimal(cursor, line + kLineLength, expected);
            if (next != cursor + kColumnWidth || std::memcmp(&expected, &values[column], sizeof expected) != 0) return false;
            const char* start = cursor;
            while (*start == ' ') ++start;
            if (starts[column] != start - line) return false;
        }
    }
    return true;
}

bool MachineHas(Level level) {
#if defined(QUILDOR_X86)
    switch (level) {
        case Level::Sse2: return __builtin_cpu_supports("sse2");
        case Level::Avx2: return __builtin_cpu_supports("avx2");
        case Level::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        default: return false;
    }
#else
    (void)level;
    return false;
#endif
}

// The best level the machine has whose reader also passes the samples.
Level BestLevel() {
    for (Level level : {Level::Avx512, Level::Avx2, Level::Sse2}) {
        if (MachineHas(level) && AgreesWithTheGeneralReader(ReaderFor(level))) return level;
    }
    return Level::None;
}

std::atomic<int> g_chosen{-1};  // a Level, once chosen

Level Chosen() {
    int level = g_chosen.load(std::memory_order_relaxed);
    if (level < 0) {
        level = static_cast<int>(BestLevel());
        g_chosen.store(level, std::memory_order_relaxed);
    }
    return static_cast<Level>(level);
}

}  // namespace

std::uint16_t ReadColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]) {
    const Reader reader = ReaderFor(Chosen());
    return reader != nullptr ? reader(line, values, starts) : 0;
}

bool ReadFixedColumns(const char* line, double (&values)[kColumns], std::uint8_t (&starts)[kColumns]) {
    return ReadColumns(line, values, starts) == kAllColumns;
}

Level ActiveLevel() { return Chosen(); }

bool LevelAvailable(Level level) { return level == Level::None || MachineHas(level); }

const char* LevelName(Level level) {
    switch (level) {
        case Level::Sse2: return "SSE2";
        case Level::Avx2: return "AVX2";
        case Level::Avx512: return "AVX-512";
        default: return "none";
    }
}

namespace testing {
void UseLevel(std::optional<Level> level) {
    g_chosen.store(level ? static_cast<int>(*level) : static_cast<int>(BestLevel()), std::memory_order_relaxed);
}
}  // namespace testing

}  // namespace quildor::fixed
