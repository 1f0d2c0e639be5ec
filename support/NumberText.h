#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// The shortest text that reads back as exactly this double (std::to_chars), in plain decimal
// notation ("500000", "0.0001", "241.843") unless that would take more than 24 characters.
std::string ExactNumber(double value);

namespace detail {
inline constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}  // namespace detail

// The number at the start of [first, last) when it is written as coordinates mostly are,
// "-123456.789": an optional sign, at most 15 digits with at most one "." among them. The
// digits then make an exact integer, and one division by an exact power of ten rounds
// correctly, giving what DecimalValue gives for those digits. Returns the end of the digits,
// or nullptr (value unspecified) for any other start. What may follow the digits (an
// exponent, the end of the text) is the caller's to check. Inline: the readers call it once
// a coordinate.
inline const char* ScanPlainDecimal(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (p != last && (*p == '-' || *p == '+')) ++p;
  std::uint64_t mantissa = 0;
  const char* const digits = p;
  for (unsigned d; p != last && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
    mantissa = mantissa * 10 + d;
  }
  std::size_t count = static_cast<std::size_t>(p - digits);
  std::size_t fraction = 0;
  if (p != last && *p == '.') {
    const char* const fractionDigits = ++p;
    for (unsigned d; p != last && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
      mantissa = mantissa * 10 + d;
    }
    fraction = static_cast<std::size_t>(p - fractionDigits);
    count += fraction;
  }
  if (count == 0 || count > 15) return nullptr;
  const double magnitude = static_cast<double>(mantissa) / detail::kExactPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace varnelo
