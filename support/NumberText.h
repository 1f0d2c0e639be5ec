#pragma once

#include <cstddef>

namespace varnelo {

// Longest text AppendFixed6 can produce: sign, 309 integer digits, ".", six decimals.
inline constexpr std::size_t kFixed6MaxChars = 317;

// Writes v in fixed-point notation with six decimals, byte for byte as "%.6f" of the C
// library ("-0.000000", "nan", "-inf" included), independent of the locale. out must have
// room for kFixed6MaxChars bytes; returns the end of the text (no terminating zero).
char* AppendFixed6(char* out, double v);

// The value of a text that is one decimal number and nothing else: an optional sign, digits
// with at most one "." among them (at least one digit), an optional exponent ("e" or "E",
// an optional sign, at least one digit). Correctly rounded and independent of the locale.
// Beyond the range of a double it is infinity, below it zero, either with the text's sign.
// What is not of that form gives an unspecified value: the readers check the form first.
double DecimalValue(const char* first, const char* last);

}  // namespace varnelo
