#pragma once

#include <cstddef>

namespace varnelo {

// Longest text AppendFixed6 can produce: sign, 309 integer digits, ".", six decimals.
inline constexpr std::size_t kFixed6MaxChars = 317;

// Writes v in fixed-point notation with six decimals, byte for byte as "%.6f" of the C
// library ("-0.000000", "nan", "-inf" included), independent of the locale. out must have
// room for kFixed6MaxChars bytes; returns the end of the text (no terminating zero).
char* AppendFixed6(char* out, double v);

}  // namespace varnelo
