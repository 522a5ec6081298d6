#include "simd/kernels.h"
#include "simd/test_seam.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "numbers/decimal_reader.h"
#include "numbers/digit_words.h"
#include "simd/kernels_impl.h"

namespace quildor::simd {
namespace {

// The wider levels' own instructions are built only for x86-64; elsewhere
// the machine has none of them.
#if defined(QUILDOR_WIDE_KERNELS)
constexpr Kernels kTable[] = {
    {Level::None, "none", nullptr, nullptr, nullptr, nullptr},
    {Level::Sse2, "sse2", ReadColumnsSse2, LayoutLinesSse2, BlankMaskSse2, kSse2Instructions},
    {Level::Avx2, "avx2", ReadColumnsAvx2, LayoutLinesAvx2, BlankMaskAvx2, "x86 AVX2"},
    {Level::Avx512, "avx512", ReadColumnsAvx512, LayoutLinesAvx512, BlankMaskAvx512, "x86 AVX-512"},
};
#else
constexpr Kernels kTable[] = {
    {Level::None, "none", nullptr, nullptr, nullptr, nullptr},
    {Level::Sse2, "sse2", ReadColumnsSse2, LayoutLinesSse2, BlankMaskSse2, kSse2Instructions},
    {Level::Avx2, "avx2", nullptr, nullptr, nullptr, nullptr},
    {Level::Avx512, "avx512", nullptr, nullptr, nullptr, nullptr},
};
#endif
static_assert(std::size(kTable) == std::size(kLevels));

// Lines the column reader must read exactly as the general reader does
// before it is trusted with a table, and the columns it must take of each:
// all of a line in the layout; of the others, all that keep it and are not
// run on by the next.
struct Sample {
    std::string_view line;
    std::uint16_t columns;
};
constexpr std::size_t kLineLength = 128;
constexpr std::size_t kColumnWidth = 8;
constexpr Sample kSamples[] = {
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   14.90",
     0xFFFF},
    {"      -1     999 -0.0001 9999999 -999999 .000001      5.   -.500"
     "  1234.5 -123.45 0.00001 9.99999  -0.000     -0. 1000000   0.500",
     0xFFFF},
    {"      12     804   0.000   0.000   0.000   0.000   0.000   0.000"
     "   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000",
     0xFFFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0  14.90 ",
     0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0 1.2.3.4",
     0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   -    ",
     0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       012345678",
     0x3FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   1-2.0",
     0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0 1.0e-05",
     0x7FFF},
    {"       1     101   7.000   12.00   5.000   1.000       0   10.50"
     "   2.250   0.333 0.01250  -1.250   3.000       0       0   1.5 x",
     0x7FFF},
    {"x      1     101   7.000   12.00   5.000   1.000       0  -10.50"
     "12345678   0.333 0.01250  +1.250   3.000       0   1,250   14.90",
     0xB67E},
};
constexpr bool OfLineLength(std::span<const Sample> samples) {
    return std::all_of(samples.begin(), samples.end(), [](const Sample& s) { return s.line.size() == kLineLength; });
}
static_assert(OfLineLength(kSamples));

bool ColumnsAgree(ColumnReader reader) {
    for (const Sample& sample : kSamples) {
        double values[16];
        std::uint8_t starts[16];
        if (reader(sample.line.data(), values, starts) != sample.columns) return false;
        const char* const line = sample.line.data();
        for (std::size_t column = 0; column < 16; ++column) {
            if ((sample.columns >> column & 1) == 0) continue;
            // Read from the column's start, the number ends with it.
            const char* const cursor = line + column * kColumnWidth;
            double expected = 0;
            const char* next = ReadDecimal(cursor, line + kLineLength, expected);
            if (next != cursor + kColumnWidth || std::memcmp(&expected, &values[column], sizeof expected) != 0)
                return false;
            const char* start = cursor;
            while (*start == ' ') ++start;
            if (starts[column] != start - line) return false;
        }
    }
    return true;
}

// The samples one after another, each twice, ended by CR LF and by LF:
// the lines in the layout read as the column reader reads them, and the
// first that is not stops the layout line reader, as does a line whose
// line end the block does not hold whole.
bool LayoutLinesAgree(const Kernels& kernels) {
    std::string block;
    std::size_t expected = 0;
    for (const Sample& sample : kSamples) {
        if (sample.columns != 0xFFFF) break;
        block.append(sample.line).append("\r\n").append(sample.line).append("\n");
        expected += 2;
    }
    block.append(kSamples[std::size(kSamples) - 1].line).append("\n");
    double values[16 * std::size(kSamples) * 2];
    std::uint32_t ends[std::size(kSamples) * 2];
    if (kernels.readLayoutLines(block.data(), block.size(), values, ends, std::size(ends)) != expected) return false;
    std::size_t begin = 0;
    for (std::size_t line = 0; line < expected; ++line) {
        double columns[16];
        std::uint8_t starts[16];
        kernels.readColumns(block.data() + begin, columns, starts);
        if (std::memcmp(columns, values + 16 * line, sizeof columns) != 0) return false;
        begin += kLineLength + (line % 2 == 0 ? 2 : 1);
        if (ends[line] != begin) return false;
    }
    // A line end cut off, and a CR alone.
    const std::string cut = std::string(kSamples[0].line) + "\r";
    const std::string lone = std::string(kSamples[0].line) + "\r\r\n";
    return kernels.readLayoutLines(cut.data(), cut.size(), values, ends, 1) == 0 &&
           kernels.readLayoutLines(lone.data(), lone.size(), values, ends, 1) == 0 &&
           kernels.readLayoutLines(block.data(), block.size(), values, ends, 1) == 1;
}

// The blank mask on every byte value, in every position of a block.
bool BlanksAgree(BlankMask mask) {
    char block[64];
    for (std::size_t shift = 0; shift < 256; shift += 37) {
        std::uint64_t expected = 0;
        for (std::size_t i = 0; i < sizeof block; ++i) {
            block[i] = static_cast<char>((i * 37 + shift * 101) % 256);
            expected |= std::uint64_t{digits::IsSpace(block[i])} << i;
        }
        if (mask(block) != expected) return false;
    }
    for (int byte = 0; byte < 256; ++byte) {
        std::memset(block, byte, sizeof block);
        const std::uint64_t expected = digits::IsSpace(static_cast<char>(byte)) ? ~std::uint64_t{0} : 0;
        if (mask(block) != expected) return false;
    }
    return true;
}

// The widest level the machine has whose kernels pass, unless QUILDOR_SIMD
// names one; a level named that the machine lacks, or that does not pass,
// or a name not known, gives None (the converter refuses to run with
// either: SettingProblem).
const Kernels& Chosen() {
    if (const char* named = std::getenv("QUILDOR_SIMD")) {
        const std::optional<Level> level = LevelNamed(named);
        return level && MachineHas(*level) && PassesSelfCheck(KernelsOf(*level)) ? KernelsOf(*level) : kTable[0];
    }
    for (auto level = std::size(kLevels); level-- > 0;) {
        if (MachineHas(kLevels[level]) && PassesSelfCheck(KernelsOf(kLevels[level]))) return KernelsOf(kLevels[level]);
    }
    return kTable[0];
}

std::atomic<const Kernels*> g_active{nullptr};

}  // namespace

bool MachineHas(Level level) {
    switch (level) {
        case Level::None: return true;
        // Part of every x86-64 processor; elsewhere SIMDe's build of it is
        // the machine's own way to it.
        case Level::Sse2: return true;
#if defined(QUILDOR_WIDE_KERNELS)
        // The processor's word, and the system's that it keeps the wide
        // registers (GCC's test asks both).
        case Level::Avx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2");
        case Level::Avx512:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512dq");
#else
        case Level::Avx2:
        case Level::Avx512: return false;
#endif
    }
    return false;
}

std::string SettingProblem() {
    const char* named = std::getenv("QUILDOR_SIMD");
    if (named == nullptr) return {};
    const std::optional<Level> level = LevelNamed(named);
    if (!level) return std::string("QUILDOR_SIMD=") + named + ": not a level (none, sse2, avx2 or avx512)";
    if (!MachineHas(*level)) return std::string("QUILDOR_SIMD=") + named + ": this processor does not run that level";
    if (!PassesSelfCheck(KernelsOf(*level))) {
        return std::string("QUILDOR_SIMD=") + named + ": that level's kernels fail their check on this machine";
    }
    return {};
}

const Kernels& KernelsOf(Level level) { return kTable[static_cast<std::size_t>(level)]; }

bool PassesSelfCheck(const Kernels& kernels) {
    if (kernels.level == Level::None) return true;
    return kernels.readColumns && ColumnsAgree(kernels.readColumns) && LayoutLinesAgree(kernels) &&
           BlanksAgree(kernels.blankMask);
}

std::optional<Level> LevelNamed(std::string_view name) {
    for (const Kernels& kernels : kTable) {
        if (name == kernels.name) return kernels.level;
    }
    return std::nullopt;
}

const Kernels& Active() {
    const Kernels* active = g_active.load(std::memory_order_relaxed);
    if (active == nullptr) {
        active = &Chosen();
        g_active.store(active, std::memory_order_relaxed);
    }
    return *active;
}

namespace testing {
void UseLevel(std::optional<Level> level) {
    g_active.store(level ? &KernelsOf(*level) : &Chosen(), std::memory_order_relaxed);
}
void UseKernels(const Kernels& kernels) { g_active.store(&kernels, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace quildor::simd
