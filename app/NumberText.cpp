/*
 * Turns doubles into text and text into doubles through std::to_chars and std::from_chars. Both
 * writers share one buffer helper. The reader scans by hand to find where the number ends and
 * passes just that stretch to from_chars; no state is kept between calls.
 */
#include "app/NumberText.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace varnelo {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Format(double value, std::chars_format format, int precision) {
  // Room for the longest result: the largest double in fixed form takes a sign, 309 digits, the
  // point and two decimals, 313 characters.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string FormatGeneral(double value) {
  return Format(value, std::chars_format::general, 6);
}

std::string FormatFixed2(double value) {
  return Format(value, std::chars_format::fixed, 2);
}

double ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars rejects a leading "+", so the sign stays outside the range and is applied at the
  // end.
  const std::size_t mantissaStart = i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." give
  // 0.
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // In "12e+" the number ends here, after "12"; in "12e+3x" the end moves on to the "x".
  std::size_t end = i;
  // An exponent counts only when digits follow the "e" and its sign.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data() + mantissaStart, text.data() + end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large overflows to infinity, too small underflows to zero, as strtod does.
    const bool smallExponent =
        text.substr(mantissaStart, end - mantissaStart).find("e-") != std::string_view::npos ||
        text.substr(mantissaStart, end - mantissaStart).find("E-") != std::string_view::npos;
    // from_chars leaves value untouched when out of range, so the exponent's sign decides:
    // "1e-999" gives 0, "-1e999" minus infinity.
    value = smallExponent ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace varnelo
