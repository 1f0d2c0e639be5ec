#pragma once

// The drawing reader's scanning of raw bytes: white space and token starts, found sixteen
// bytes at a time where SSE2 is there, and the extent of a decimal number.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnelo::dxfscan {

inline bool IsSpace(char c) {
  // blank, tab, line feed, vertical tab, form feed, carriage return
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

inline bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

#if defined(__SSE2__)
inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned EqualMask(__m128i bytes, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

// Bit i set when byte i is white space.
inline unsigned SpaceMask(__m128i bytes) {
  // '\t'..'\r' as an unsigned range test: min(x - '\t', 4) == x - '\t'
  const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8('\r' - '\t')), shifted);
  return static_cast<unsigned>(_mm_movemask_epi8(control)) | EqualMask(bytes, ' ');
}
#endif

// The first token start in [p, end) that the test accepts, or nullptr. A token starts at a
// byte that is not white space and follows white space; prevSpace says whether the byte
// before p counts as white space, and is left telling that of the last byte seen. Most
// tokens of a drawing are passed over unread: this finds the few worth reading sixteen
// bytes at a time.
template <typename Test>
const char* FindTokenStart(const char* p, const char* end, const Test& test, bool& prevSpace) {
#if defined(__SSE2__)
  unsigned carry = prevSpace ? 1u : 0u;
  while (end - p >= 16 + Test::kLookahead) {
    const __m128i bytes = Load16(p);
    const unsigned spaceMask = SpaceMask(bytes);
    const unsigned startMask = ~spaceMask & ((spaceMask << 1) | carry) & 0xFFFFu;
    const unsigned hits = startMask & test.Block(p, bytes);
    if (hits != 0) {
      prevSpace = true;
      return p + __builtin_ctz(hits);
    }
    carry = spaceMask >> 15;
    p += 16;
  }
  prevSpace = carry != 0;
#endif
  for (; p != end; ++p) {
    const bool space = IsSpace(*p);
    if (!space && prevSpace && test.At(p, end)) return p;
    prevSpace = space;
  }
  return nullptr;
}

// Whether the text ends where a scan's range ends, or may go on in bytes not read yet.
enum class TextEnd { kMayGoOn, kFinal };

// The end of the longest number that begins at first: first when none begins there. Unless
// the text ends at last (TextEnd::kFinal), last when the number may go on past last: the
// caller then reads more and scans again.
inline const char* ScanDecimal(const char* first, const char* last, TextEnd end) {
  const bool final = end == TextEnd::kFinal;
  const char* p = first;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (p != last && IsDigit(*p)) ++p;
  std::size_t digitCount = static_cast<std::size_t>(p - digits);
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && IsDigit(*p)) ++p;
    digitCount += static_cast<std::size_t>(p - fraction);
  }
  if (digitCount == 0) return p == last && !final ? last : first;
  if (p == last) return last;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e == last) return final ? p : last;  // a mark without digits is not the number's
    if (IsDigit(*e)) {
      while (e != last && IsDigit(*e)) ++e;
      if (e == last) return last;
      p = e;
    }
  }
  return p;
}

}  // namespace varnelo::dxfscan
