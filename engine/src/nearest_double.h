#pragma once

// The nearest double to a decimal w * 10^q, found with one or two 64-by-128
// bit products against a table of powers of five (the Eisel-Lemire method),
// for the exponents where that product is always exact enough to round
// correctly. The decimal reader's fast path for mantissas of more than
// fifteen digits; anything outside it goes to the general conversion.

#include <cstdint>

namespace quildor::digits {

// The exponents the table covers: within them the product decides the
// rounding on its own (5^q fits in 128 bits, 5^-q in 64).
inline constexpr int kNearestMinExponent = -27;
inline constexpr int kNearestMaxExponent = 55;

// Sets `value` to the double nearest w * 10^q (ties to even), for w > 0 and
// q in the range above; false, with `value` untouched, outside it. With
// `truncated`, w stands for digits that went on (w < true mantissa < w + 1):
// the answer is given only when both ends round to the same double.
bool NearestDouble(std::uint64_t w, long long q, bool truncated, double& value);

}  // namespace quildor::digits
