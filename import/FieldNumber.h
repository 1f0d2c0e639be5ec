#pragma once

#include <cstddef>
#include <cstdint>

namespace varnelo {

// The value of a field of a text source that is one decimal number and nothing else: an
// optional sign, digits with at most one "." among them (at least one digit), an optional
// exponent. Correctly rounded and independent of the locale. False, leaving value as it was,
// for any other text and for a number beyond the range of a double.
bool FieldNumber(const char* first, const char* last, double& value);

namespace detail {
inline constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}  // namespace detail

// The number at the start of [p, end) when it is written as coordinates mostly are,
// "-123456.789": an optional "-", at most 15 digits with at most one "." among them, not
// followed by an exponent. The digits then make an exact integer, and one division by an
// exact power of ten rounds correctly, giving what FieldNumber gives. Returns the end of the
// number, or nullptr (value unspecified) for any other text: FieldNumber then decides.
inline const char* PlainNumber(const char* p, const char* end, double& value) {
  const bool negative = p != end && *p == '-';
  p += negative ? 1 : 0;
  std::uint64_t mantissa = 0;
  const char* digits = p;
  for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
    mantissa = mantissa * 10 + d;
  }
  std::size_t count = static_cast<std::size_t>(p - digits);
  std::size_t fraction = 0;
  if (p != end && *p == '.') {
    const char* first = ++p;
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
      mantissa = mantissa * 10 + d;
    }
    fraction = static_cast<std::size_t>(p - first);
    count += fraction;
  }
  if (count == 0 || count > 15 || (p != end && (*p == 'e' || *p == 'E'))) return nullptr;
  const double magnitude = static_cast<double>(mantissa) / detail::kExactPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace varnelo
