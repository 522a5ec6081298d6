// The decimal reader against the C library's strtod, which is correctly
// rounded and reads the same numbers but for a few forms: it knows
// hexadecimal numbers, infinities and not-a-numbers, which the tables never
// have, and not the exponent letters d and D, which they may have. So the
// text goes to strtod with d and D written e and E; where it begins (after
// blanks and a sign) with "0x", strtod is asked about its "0" alone, and
// where with a letter, the reader must read no number. Elsewhere both must
// stop at the same character and give the same double, bit for bit; a
// reading that finds no number must leave the value alone. The input is
// read where it lies, in the fuzzer's block of its own exact size, where
// AddressSanitizer sees any read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/decimal_reader.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[noreturn]] void Disagree(std::string_view text, const char* what, double gotValue, std::size_t gotLength,
                           double expected, std::size_t expectedLength) {
    std::fprintf(stderr, "the decimal reader %s in \"", what);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            std::fputc(c, stderr);
        } else {
            std::fprintf(stderr, "\\x%02x", byte);
        }
    }
    std::fprintf(stderr, "\": it gives %a, taking %zu characters; strtod %a, taking %zu\n", gotValue, gotLength,
                 expected, expectedLength);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr double kUntouched = -12345.678;
    double value = kUntouched;
    const char* const end = quildor::ReadDecimal(text.data(), text.data() + text.size(), value);
    const std::size_t length = end == nullptr ? 0 : static_cast<std::size_t>(end - text.data());
    if (end == nullptr && std::memcmp(&value, &kUntouched, sizeof value) != 0) {
        Disagree(text, "changed the value without reading a number", value, 0, 0, 0);
    }

    // What strtod reads: the text up to its first NUL, where strtod stops
    // and where the reader finds no digit either.
    std::string reference(text.substr(0, text.find('\0')));
    for (char& c : reference) c = c == 'd' ? 'e' : c == 'D' ? 'E' : c;
    std::size_t at = 0;
    while (at < reference.size() && IsBlank(reference[at])) ++at;
    if (at < reference.size() && (reference[at] == '-' || reference[at] == '+')) ++at;
    if (at < reference.size() && IsLetter(reference[at])) {
        if (end != nullptr) Disagree(text, "read a number that begins with a letter", value, length, 0, 0);
        return 0;
    }
    if (reference.compare(at, 2, "0x") == 0 || reference.compare(at, 2, "0X") == 0) reference.resize(at + 1);
    char* referenceEnd = nullptr;
    const double expected = std::strtod(reference.c_str(), &referenceEnd);
    const auto expectedLength = static_cast<std::size_t>(referenceEnd - reference.c_str());
    if (expectedLength != length) Disagree(text, "stopped elsewhere", value, length, expected, expectedLength);
    if (end != nullptr && std::memcmp(&value, &expected, sizeof value) != 0) {
        Disagree(text, "rounded otherwise", value, length, expected, expectedLength);
    }
    return 0;
}
