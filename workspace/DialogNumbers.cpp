#include "workspace/DialogNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "support/NumberText.h"

namespace varnelo {
namespace {

// Room for any double in fixed form with a few decimals (309 integer digits at most).
constexpr int kBufferSize = 400;

void StripTrailingZeros(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatGeneral(double value) {
  constexpr int kPrecision = 6;
  char buffer[kBufferSize];
  if (!std::isfinite(value) || value == 0.0) {
    // "0", "-0", "inf", "-inf", "nan", "-nan", as printf spells them.
    return std::string(buffer,
                       std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed, 0).ptr);
  }
  // The exponent that decides the form is the one after rounding to six digits: 999999.5
  // becomes 1e+06.
  char* end =
      std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::scientific, kPrecision - 1).ptr;
  std::string scientific(buffer, end);
  const std::size_t e = scientific.find('e');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  if (exponent < -4 || exponent >= kPrecision) {
    std::string mantissa = scientific.substr(0, e);
    StripTrailingZeros(mantissa);
    return mantissa + scientific.substr(e);  // to_chars writes at least two exponent digits
  }
  end =
      std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed, kPrecision - 1 - exponent)
          .ptr;
  std::string fixed(buffer, end);
  StripTrailingZeros(fixed);
  return fixed;
}

std::string FormatFixed2(double value) {
  char buffer[kBufferSize];
  return std::string(buffer,
                     std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed, 2).ptr);
}

namespace {

struct ScannedNumber {
  double value = 0.0;
  std::size_t end = 0;  // one past the number's last character; 0 when there is none
};

ScannedNumber ScanNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  const std::size_t numberStart = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;

  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  std::size_t numberEnd = i;

  // The exponent counts only with at least one digit: "2e" and "2e+" read as 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      numberEnd = j;
    }
  }
  // As atof: HUGE_VAL on overflow and zero on underflow, with the sign.
  return {DecimalValue(text.data() + numberStart, text.data() + numberEnd), numberEnd};
}

}  // namespace

double ReadNumber(std::string_view text) {
  return ScanNumber(text).value;
}

std::optional<double> ReadWholeNumber(std::string_view text) {
  if (text.empty() || IsSpace(text.front())) return std::nullopt;
  const ScannedNumber number = ScanNumber(text);
  if (number.end != text.size() || !std::isfinite(number.value)) return std::nullopt;
  return number.value;
}

}  // namespace varnelo
