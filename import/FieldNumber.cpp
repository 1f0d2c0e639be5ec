#include "import/FieldNumber.h"

#include <cmath>
#include <cstdint>

#include "support/NumberText.h"

namespace varnelo {

namespace {

constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether [first, last) has the form DecimalValue reads.
bool IsDecimalForm(const char* p, const char* last) {
  if (p != last && (*p == '+' || *p == '-')) ++p;
  bool digits = false;
  while (p != last && IsDigit(*p)) ++p, digits = true;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) ++p, digits = true;
  }
  if (!digits) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (p == last || !IsDigit(*p)) return false;
    while (p != last && IsDigit(*p)) ++p;
  }
  return p == last;
}

}  // namespace

bool FieldNumber(const char* first, const char* last, double& value) {
  // The common case of a coordinate, "-123456.789": at most 15 digits and no exponent. The
  // digits then make an exact integer and one division by an exact power of ten rounds
  // correctly.
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  while (p != last && IsDigit(*p) && digits < 16) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    ++digits;
  }
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p) && digits < 16) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
      ++digits;
      ++fractionDigits;
    }
  }
  if (p == last && digits != 0 && digits <= 15) {
    const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return true;
  }
  if (!IsDecimalForm(first, last)) return false;
  const double general = DecimalValue(first, last);
  if (!std::isfinite(general)) return false;
  value = general;
  return true;
}

}  // namespace varnelo
