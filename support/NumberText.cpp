#include "support/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace varnelo {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of q without leading zeros (one "0" for zero).
char* AppendUnsigned(char* out, std::uint64_t q) {
  char digits[20];
  char* start = digits + sizeof digits;
  while (q >= 100) {
    start -= 2;
    std::memcpy(start, kDigitPairs + 2 * (q % 100), 2);
    q /= 100;
  }
  if (q >= 10) {
    start -= 2;
    std::memcpy(start, kDigitPairs + 2 * q, 2);
  } else {
    *--start = static_cast<char>('0' + q);
  }
  const std::size_t length = static_cast<std::size_t>(digits + sizeof digits - start);
  std::memcpy(out, start, length);
  return out + length;
}

}  // namespace

char* AppendFixed6(char* out, double v) {
  // Coordinates and heights are below 2^43 in magnitude, where v * 10^6 rounded to an
  // integer fits in 64 bits: that integer is computed exactly from the bits of v (ties to
  // even, as printf rounds), which is several times faster than the general conversion.
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased < 1075 - 10) {  // |v| < 2^43 (zero and subnormals included)
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;  // v = m * 2^-shift
    if (biased != 0) {
      m |= std::uint64_t{1} << 52;
      shift = 1075 - biased;
    }
    std::uint64_t q = 0;
    if (shift < 128) {
      const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * 1000000u;  // below 2^73
      const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      q = static_cast<std::uint64_t>(scaled >> shift);
      if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    }  // else v * 10^6 is below 2^-54: it rounds to 0
    if ((bits >> 63) != 0) *out++ = '-';
    out = AppendUnsigned(out, q / 1000000);
    *out++ = '.';
    const std::uint64_t fraction = q % 1000000;
    std::memcpy(out, kDigitPairs + 2 * (fraction / 10000), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (fraction / 100 % 100), 2);
    std::memcpy(out + 4, kDigitPairs + 2 * (fraction % 100), 2);
    return out + 6;
  }
  // The library's fixed form rounds exactly (ties to even, as glibc's printf) and spells the
  // special values as printf does: "nan", "-nan", "inf", "-inf".
  return std::to_chars(out, out + kFixed6MaxChars, v, std::chars_format::fixed, 6).ptr;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Beyond this an exponent only says "far out of range"; the clamp keeps the sums small.
constexpr long long kExponentClamp = 1000000000;

// Ten-based magnitude of an unsigned decimal text: the value lies in [0.1, 1) * 10^result.
// Only asked for numbers that from_chars found out of range, so some digit is non-zero.
long long DecimalMagnitude(const char* p, const char* last) {
  while (p != last && *p == '0') ++p;
  long long magnitude = 0;
  while (p != last && IsDigit(*p)) ++p, ++magnitude;
  if (p != last && *p == '.') {
    ++p;
    if (magnitude == 0) {
      while (p != last && *p == '0') ++p, --magnitude;
    }
    while (p != last && IsDigit(*p)) ++p;
  }
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long exponent = 0;
    while (p != last && IsDigit(*p)) exponent = std::min(exponent * 10 + (*p++ - '0'), kExponentClamp);
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

double DecimalValue(const char* first, const char* last) {
  const bool negative = first != last && *first == '-';
  if (first != last && (*first == '+' || *first == '-')) ++first;
  double value = 0.0;
  if (std::from_chars(first, last, value, std::chars_format::general).ec == std::errc::result_out_of_range) {
    value = DecimalMagnitude(first, last) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::string ExactNumber(double value) {
  constexpr std::size_t kLongestPlain = 24;
  char buffer[400];
  const auto plain = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (plain.ec == std::errc{} && static_cast<std::size_t>(plain.ptr - buffer) <= kLongestPlain)
    return std::string(buffer, plain.ptr);
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, shortest.ptr);
}

}  // namespace varnelo
