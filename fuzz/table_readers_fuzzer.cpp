// A table's bytes, read through every way the engine has to read a line:
// the record parser at each vector level, SIMDe's build of those the
// machine lacks (Mathcad's columns, mostly columns, numbers between blanks,
// the general reader for the rest), and the long-line parser fed the
// line in pieces of varying sizes. Each must read every line as the general
// reader does, bit for bit, with the same diagnostics; the first line that
// one reads otherwise stops the fuzzer. Each line is read again cut or
// filled with blanks to Mathcad's 128 characters, where the column reader
// takes it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "quildor/record_parser.h"
#include "quildor/reinforcement_record.h"
#include "records/fixed_columns.h"
#include "records/general_reader.h"
#include "records/long_line_parser.h"
#include "simd/kernels.h"
#include "simd/test_seam.h"

namespace quildor {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Says which reader read what otherwise in which line, its bytes outside
// printable ASCII as \xNN, and stops: the fuzzer keeps the input.
[[noreturn]] void Disagree(std::string_view line, const std::string& reader, const char* what, std::size_t field) {
    std::fprintf(stderr, "%s reads %s", reader.c_str(), what);
    if (field != kNone) std::fprintf(stderr, " of field %zu", field);
    std::fprintf(stderr, " otherwise than the general reader, in the line of %zu bytes \"", line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            std::fputc(c, stderr);
        } else {
            std::fprintf(stderr, "\\x%02x", byte);
        }
    }
    std::fprintf(stderr, "\"\n");
    std::abort();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The general reader's reading of a line, which every other way must give.
struct Reference {
    std::string_view line;
    RecordDiagnostics diagnostics;  // before the record, which fills it
    ReinforcementRecord record;

    explicit Reference(std::string_view text) : line(text), record(ParseNumberByNumber(text, diagnostics)) {}

    void Check(const std::string& reader, const ReinforcementRecord& got,
               const RecordDiagnostics* gotDiagnostics) const {
        for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
            if (!SameBits(RecordField(record, i), RecordField(got, i))) Disagree(line, reader, "the value", i);
        }
        if (gotDiagnostics == nullptr) return;
        const RecordDiagnostics& d = *gotDiagnostics;
        for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
            if (d.fieldStart[i] != diagnostics.fieldStart[i]) Disagree(line, reader, "the start", i);
        }
        if (d.fieldsRead != diagnostics.fieldsRead) Disagree(line, reader, "the count of fields", kNone);
        if (d.stopOffset != diagnostics.stopOffset) Disagree(line, reader, "the stop", kNone);
        if (d.stopOffset != kNone && d.stopCharacter != diagnostics.stopCharacter) {
            Disagree(line, reader, "the stopping character", kNone);
        }
        if (d.extraNumberOffset != diagnostics.extraNumberOffset) Disagree(line, reader, "a seventeenth number", kNone);
    }
};

// The record parser at every level: the machine's own kernels where it has
// the level, SIMDe's build of them where it has not.
void CheckRecordParser(const Reference& reference) {
    for (const simd::Level level : simd::kLevels) {
        const simd::Kernels& kernels = simd::testing::KernelsFor(level);
        simd::testing::UseKernels(kernels);
        const std::string reader = std::string("the record parser at level ") + kernels.name;
        RecordDiagnostics diagnostics;
        reference.Check(reader, ParseReinforcementRecord(reference.line, diagnostics), &diagnostics);
    }
    simd::testing::UseLevel(std::nullopt);
}

// The long-line parser, fed the line in pieces as a reader's buffer would
// hand them on: of sizes drawn from the line itself, so that the same
// input always gives the same pieces, empty pieces among them.
void CheckLongLineParser(const Reference& reference) {
    std::minstd_rand random(static_cast<std::uint32_t>(std::hash<std::string_view>{}(reference.line)));
    static const std::size_t kLargest[] = {1, 2, 3, 7, 64, 1000};
    const std::size_t largest = kLargest[random() % std::size(kLargest)];
    LongLineParser parser;
    for (std::size_t at = 0; at < reference.line.size();) {
        const std::size_t size = random() % (largest + 1);
        parser.Feed(reference.line.substr(at, size));
        at += size;
    }
    ReinforcementRecord record;
    RecordDiagnostics diagnostics;
    parser.Finish(record, diagnostics);
    reference.Check("the long-line parser in pieces of up to " + std::to_string(largest), record, &diagnostics);
}

void CheckLine(std::string_view line) {
    const Reference reference(line);
    CheckRecordParser(reference);
    CheckLongLineParser(reference);
}

// A line's bytes in a block of their own exact size, where
// AddressSanitizer sees any read past the line's end.
class ExactCopy {
public:
    explicit ExactCopy(std::string_view text)
        : m_bytes(std::make_unique_for_overwrite<char[]>(text.size())), m_size(text.size()) {
        if (m_size != 0) std::memcpy(m_bytes.get(), text.data(), m_size);
    }
    std::string_view view() const { return {m_bytes.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size;
};

// The table's lines as text mode reads them: a line feed ends a line, CR LF
// is one line end, a Ctrl-Z ends the data.
template <typename Visit>
void ForEachTableLine(std::string_view data, Visit visit) {
    if (const std::size_t ctrlZ = data.find('\x1a'); ctrlZ != kNone) data = data.substr(0, ctrlZ);
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        if (end != kNone && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        data = end == kNone ? std::string_view() : data.substr(end + 1);
    }
}

}  // namespace
}  // namespace quildor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quildor;
    ForEachTableLine(std::string_view(reinterpret_cast<const char*>(data), size), [](std::string_view line) {
        CheckLine(ExactCopy(line).view());
        if (line.size() != fixed::kLineLength) {
            std::string columns(line.substr(0, fixed::kLineLength));
            columns.resize(fixed::kLineLength, ' ');
            CheckLine(ExactCopy(columns).view());
        }
    });
    return 0;
}
