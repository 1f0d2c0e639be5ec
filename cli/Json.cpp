#include "cli/Json.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace varnelo::cli {

namespace {

// Length of the valid UTF-8 sequence that starts at p, or 0 when none starts there.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (available < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

// The bytes as valid UTF-8, a stray byte taken as the Latin-1 character of its value.
std::string ValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(p + i, bytes.size() - i);
    if (length == 0) {
      text += static_cast<char>(0xC0 | (p[i] >> 6));
      text += static_cast<char>(0x80 | (p[i] & 0x3F));
      ++i;
    } else {
      text.append(bytes.data() + i, length);
      i += length;
    }
  }
  return text;
}

}  // namespace

Json JsonSeconds(double seconds) {
  return JsonNumber(std::round(seconds * 1e6) / 1e6);
}

Json JsonNumber(double value) {
  // Every whole double below 2^63 in magnitude is exactly an int64; -0 stays a double so
  // that its sign survives.
  constexpr double kInt64Limit = 9223372036854775808.0;
  if (std::trunc(value) == value && std::fabs(value) < kInt64Limit &&
      !(value == 0.0 && std::signbit(value))) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

std::string JsonString(std::string_view bytes) {
  return Json(ValidUtf8(bytes)).dump(-1, ' ', /*ensure_ascii=*/true);
}

}  // namespace varnelo::cli
