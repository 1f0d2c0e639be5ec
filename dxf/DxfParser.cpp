#include "dxf/DxfParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnelo {

namespace {

constexpr std::string_view kPointMarker = "AcDbPoint";
constexpr std::string_view kLayerCode = "8";
constexpr std::string_view kBlockBegin = "AcDbBlockBegin";
constexpr std::string_view kBlockEnd = "AcDbBlockEnd";
constexpr std::string_view k2dPolylineMarker = "AcDb2dPolyline";
constexpr std::string_view k2dVertexMarker = "AcDb2dVertex";
constexpr std::string_view kLightweightMarker = "AcDbPolyline";
constexpr std::string_view kVertexName = "VERTEX";
constexpr std::string_view kSeqEndName = "SEQEND";
constexpr std::string_view kEntityCode = "0";
constexpr std::string_view kXCode = "10";
constexpr std::string_view kYCode = "20";
constexpr std::string_view kZCode = "30";
constexpr std::string_view kElevationCode = "38";
constexpr std::string_view kFlagsCode = "70";
constexpr std::string_view kVertexCountCode = "90";
constexpr std::string_view kSplineFitFlag = "4";
constexpr std::string_view kFrameControlFlag = "16";

// Bytes of a token kept when it straddles the buffer boundary: one more than the longest
// token the main scan compares with, so a longer token never compares equal.
constexpr std::size_t kMainScanKeep =
    std::max({kLayerCode.size(), kBlockBegin.size(), k2dPolylineMarker.size(), kLightweightMarker.size()}) +
    1;
// MainScanCandidate passes over every token that the main scan does not react to.
static_assert(kLayerCode == "8");
static_assert(kBlockBegin.substr(0, 5) == "AcDbB" && k2dPolylineMarker.substr(0, 5) == "AcDb2" &&
              kLightweightMarker.substr(0, 5) == "AcDbP");
constexpr std::size_t kKeepWhole = std::numeric_limits<std::size_t>::max();

// Significant digits kept of a number read across buffers; more never change the rounding
// of a double once a sticky digit stands for the dropped ones.
constexpr std::size_t kMaxSignificantDigits = 800;
constexpr long long kExponentClamp = 1000000000;

constexpr std::size_t kMaxReservedVertices = 1 << 16;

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

// Token starts worth reading for FindToken (t): the first byte of t and, for a longer t,
// its fifth byte, which tells the subclass markers "AcDb..." apart.
struct LooksLike {
  static constexpr std::ptrdiff_t kLookahead = 4;
  char first;
  char fifth;
  bool hasFifth;

  explicit LooksLike(std::string_view t)
      : first(t.front()), fifth(t.size() > 4 ? t[4] : '\0'), hasFifth(t.size() > 4) {}
#if defined(__SSE2__)
  unsigned Block(const char* p, __m128i bytes) const {
    const unsigned mask = EqualMask(bytes, first);
    return hasFifth ? mask & EqualMask(Load16(p + 4), fifth) : mask;
  }
#endif
  // Near the end of the bytes at hand a token is a candidate on its first byte alone.
  bool At(const char* p, const char* end) const {
    return *p == first && (!hasFifth || end - p <= 4 || p[4] == fifth);
  }
};

// Token starts worth reading for the main scan of the polyline pass: a one-byte token "8",
// and "AcDbBlockBegin", "AcDb2dPolyline" and "AcDbPolyline" by their first and fifth bytes.
struct MainScanCandidate {
  static constexpr std::ptrdiff_t kLookahead = 4;
#if defined(__SSE2__)
  unsigned Block(const char* p, __m128i bytes) const {
    const unsigned eight = EqualMask(bytes, '8') & SpaceMask(Load16(p + 1));
    const __m128i fifth = Load16(p + 4);
    const unsigned marker =
        EqualMask(bytes, 'A') & (EqualMask(fifth, 'B') | EqualMask(fifth, '2') | EqualMask(fifth, 'P'));
    return eight | marker;
  }
#endif
  bool At(const char* p, const char* end) const {
    if (*p == '8') return end - p <= 1 || IsSpace(p[1]);
    if (*p == 'A') return end - p <= 4 || p[4] == 'B' || p[4] == '2' || p[4] == 'P';
    return false;
  }
};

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

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of a coordinate, "-123456.789": at most 15 digits and no exponent. The
// digits then make an exact integer and one division by an exact power of ten rounds
// correctly, giving what from_chars gives. Returns the end of the number, or nullptr to
// leave the number to the general road.
const char* ReadPlainDecimal(const char* p, const char* end, double& value) {
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  while (p != end && IsDigit(*p)) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    ++digits;
  }
  if (p != end && *p == '.') {
    ++p;
    while (p != end && IsDigit(*p)) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
      ++digits;
      ++fractionDigits;
    }
  }
  if (p == end || digits == 0 || digits > 15 || *p == 'e' || *p == 'E') return nullptr;
  const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
  value = negative ? -magnitude : magnitude;
  return p;
}

// Ten-based magnitude of a valid decimal text: the value lies in [0.1, 1) * 10^result.
// Only asked for numbers that from_chars found out of range, so some digit is non-zero.
long long DecimalMagnitude(const char* p, const char* last) {
  if (p != last && (*p == '+' || *p == '-')) ++p;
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

// Converts a text that matches the number grammar. Fails on overflow; underflow gives a
// signed zero. The conversion ignores the process locale.
bool ConvertDecimal(const char* first, const char* last, double& value) {
  if (*first == '+') ++first;
  double result = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (DecimalMagnitude(first, last) > 0) return false;
    value = *first == '-' ? -0.0 : 0.0;
    return true;
  }
  if (ec != std::errc{} || ptr != last || !std::isfinite(result)) return false;
  value = result;
  return true;
}

// The end of the longest number that begins at first: first when none begins there, last
// when the number may go on past last (the caller then reads on across the buffer).
const char* ScanDecimal(const char* first, const char* last) {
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
  if (p == last) return last;
  if (digitCount == 0) return first;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e == last) return last;
    if (IsDigit(*e)) {
      while (e != last && IsDigit(*e)) ++e;
      if (e == last) return last;
      p = e;
    }
  }
  return p;
}

}  // namespace

DxfParser::DxfParser(const std::string& path, std::size_t bufferSize) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    m_errorText = kCantOpenFile;
    return;
  }
  m_file.reset(std::fopen(path.c_str(), "rb"));
  if (!m_file) {
    m_errorText = kCantOpenFile;
    return;
  }
  // Our own buffer is the only one: the stream's would just copy the bytes twice.
  std::setvbuf(m_file.get(), nullptr, _IONBF, 0);
  struct stat info {};
  if (fstat(fileno(m_file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    m_fileSize = static_cast<std::uint64_t>(info.st_size);
  }
  m_bufferSize = std::max<std::size_t>(bufferSize, 1);
  m_buffer = std::make_unique_for_overwrite<char[]>(m_bufferSize);
  Rewind();
}

DxfParser::~DxfParser() = default;

bool DxfParser::Fail(const char* message) {
  m_errorText += '\n';
  m_errorText += message;
  return false;
}

DxfParser::PolylineRead DxfParser::FailPolyline(const char* message) {
  Fail(message);
  return PolylineRead::kError;
}

void DxfParser::Rewind() {
  std::clearerr(m_file.get());
  std::fseek(m_file.get(), 0, SEEK_SET);
  m_pos = m_end = m_buffer.get();
  m_fileDrained = false;
  m_eof = false;
  m_passBytes = 0;
  m_resumePos = m_resumeEnd = nullptr;
}

// Plain reads into the one buffer: on the machines measured, mapping the file in windows
// cost more in page-table work than the copy it saves.
bool DxfParser::Refill() {
  if (m_resumePos != nullptr) {
    m_pos = std::exchange(m_resumePos, nullptr);
    m_end = std::exchange(m_resumeEnd, nullptr);
    return true;
  }
  if (m_fileDrained) return false;
  const std::size_t count = std::fread(m_buffer.get(), 1, m_bufferSize, m_file.get());
  if (count == 0) {
    // A read error ends the data like the end of the file does.
    m_fileDrained = true;
    return false;
  }
  m_pos = m_buffer.get();
  m_end = m_pos + count;
  m_passBytes += count;
  if (m_progress) ReportProgress();
  return true;
}

// Out of line, so that the refill inlined into the scanning loops stays as small as before.
void DxfParser::ReportProgress() {
  // A file that grew since it was opened is shown as complete.
  if (m_fileSize != 0) m_progress.Advance(std::min(m_passBytes, m_fileSize), m_fileSize);
}

void DxfParser::PushBack(std::string_view text) {
  std::copy(text.begin(), text.end(), m_pushBack);
  m_resumePos = m_pos;
  m_resumeEnd = m_end;
  m_pos = m_pushBack;
  m_end = m_pushBack + text.size();
}

void DxfParser::SkipWhiteSpace() {
  for (;;) {
    while (m_pos != m_end && IsSpace(*m_pos)) ++m_pos;
    if (m_pos != m_end) return;
    if (!Refill()) {
      m_eof = true;
      return;
    }
  }
}

void DxfParser::ReadToken(std::size_t keep) {
  m_token = {};
  if (m_eof) return;
  SkipWhiteSpace();
  if (m_pos == m_end) return;
  const char* start = m_pos;
  const char* p = m_pos;
  while (p != m_end && !IsSpace(*p)) ++p;
  m_pos = p;
  if (p != m_end) {
    m_token = std::string_view(start, static_cast<std::size_t>(p - start));
    return;
  }
  ReadStraddlingToken(start, keep);
}

// The token runs into the end of the buffer: collect it in m_spill, keeping no more than
// `keep` bytes, so a token of any length costs no more than that.
void DxfParser::ReadStraddlingToken(const char* start, std::size_t keep) {
  m_spill.clear();
  const auto append = [&](const char* first, const char* last) {
    const std::size_t room = keep - m_spill.size();
    m_spill.append(first, std::min(room, static_cast<std::size_t>(last - first)));
  };
  append(start, m_pos);
  for (;;) {
    if (!Refill()) {
      m_eof = true;
      break;
    }
    const char* first = m_pos;
    while (m_pos != m_end && !IsSpace(*m_pos)) ++m_pos;
    append(first, m_pos);
    if (m_pos != m_end) break;
  }
  m_token = m_spill;
}

template <typename Test>
bool DxfParser::SkipToTokenStart(const Test& test) {
  if (m_eof) return false;
  bool prevSpace = true;  // the byte at m_pos begins a token unless it is white space
  for (;;) {
    if (const char* start = FindTokenStart(m_pos, m_end, test, prevSpace)) {
      m_pos = start;
      return true;
    }
    m_pos = m_end;
    if (!Refill()) {
      m_eof = true;
      return false;
    }
  }
}

bool DxfParser::FindToken(std::string_view t) {
  if (!IsOpen() || t.empty()) return false;
  // Only a token that looks like t can equal t; the others are passed over unread.
  const LooksLike candidate(t);
  while (SkipToTokenStart(candidate)) {
    ReadToken(t.size() + 1);
    if (m_token == t) return true;
  }
  return false;
}

bool DxfParser::ExpectToken(std::string_view t) {
  if (!IsOpen() || m_eof) return false;
  ReadToken(t.size() + 1);
  return !m_token.empty() && m_token == t;
}

DxfParser::NumberRead DxfParser::ReadNumber(double& value) {
  if (m_eof) return NumberRead::kEndOfFile;
  SkipWhiteSpace();
  if (m_pos == m_end) return NumberRead::kEndOfFile;
  if (const char* plainEnd = ReadPlainDecimal(m_pos, m_end, value)) {
    m_pos = plainEnd;
    return NumberRead::kOk;
  }
  const char* stop = ScanDecimal(m_pos, m_end);
  if (stop == m_end) return ReadNumberAcrossBuffers(value);
  if (stop == m_pos) return NumberRead::kNotANumber;
  const char* first = m_pos;
  m_pos = stop;
  return ConvertDecimal(first, stop, value) ? NumberRead::kOk : NumberRead::kNotANumber;
}

// The slow road for a number that reaches the end of the buffer: it is read byte by byte
// and kept in a normalised form ([-]digits e exponent) of bounded size.
DxfParser::NumberRead DxfParser::ReadNumberAcrossBuffers(double& value) {
  enum class State { kStart, kSign, kInteger, kFraction, kExponentMark, kExponentSign, kExponent };
  State state = State::kStart;
  bool negative = false;
  bool anyDigit = false;
  bool sticky = false;  // non-zero digits were dropped beyond kMaxSignificantDigits
  long long scale = 0;  // value = digits * 10^(scale + exponent)
  long long exponent = 0;
  bool exponentNegative = false;
  char mark[2] = {};
  std::size_t markLength = 0;  // "e" or "e+" read but not yet known to belong to the number
  std::string& digits = m_spill;
  digits.clear();

  const auto addDigit = [&](char c, bool fraction) {
    anyDigit = true;
    if (digits.empty() && c == '0') {
      if (fraction) --scale;
    } else if (digits.size() < kMaxSignificantDigits) {
      digits += c;
      if (fraction) --scale;
    } else {
      if (!fraction) ++scale;
      if (c != '0') sticky = true;
    }
  };

  for (;;) {
    if (m_pos == m_end && !Refill()) {
      m_eof = true;
      break;
    }
    const char c = *m_pos;
    const bool digit = IsDigit(c);
    const bool exponentMark = (c == 'e' || c == 'E') && anyDigit;
    bool taken = true;
    switch (state) {
      case State::kStart:
        if (c == '+' || c == '-') {
          negative = c == '-';
          state = State::kSign;
        } else if (digit) {
          addDigit(c, false);
          state = State::kInteger;
        } else if (c == '.') {
          state = State::kFraction;
        } else {
          taken = false;
        }
        break;
      case State::kSign:
      case State::kInteger:
        if (digit) {
          addDigit(c, false);
          state = State::kInteger;
        } else if (c == '.') {
          state = State::kFraction;
        } else if (exponentMark) {
          mark[markLength++] = c;
          state = State::kExponentMark;
        } else {
          taken = false;
        }
        break;
      case State::kFraction:
        if (digit) {
          addDigit(c, true);
        } else if (exponentMark) {
          mark[markLength++] = c;
          state = State::kExponentMark;
        } else {
          taken = false;
        }
        break;
      case State::kExponentMark:
        if (c == '+' || c == '-') {
          exponentNegative = c == '-';
          mark[markLength++] = c;
          state = State::kExponentSign;
        } else if (digit) {
          exponent = c - '0';
          state = State::kExponent;
        } else {
          taken = false;
        }
        break;
      case State::kExponentSign:
        if (digit) {
          exponent = c - '0';
          state = State::kExponent;
        } else {
          taken = false;
        }
        break;
      case State::kExponent:
        if (digit) {
          exponent = std::min(exponent * 10 + (c - '0'), kExponentClamp);
        } else {
          taken = false;
        }
        break;
    }
    if (!taken) break;
    ++m_pos;
  }

  if (!anyDigit) return NumberRead::kNotANumber;
  // An exponent mark without digits is not part of the number: give it back.
  if ((state == State::kExponentMark || state == State::kExponentSign) && !m_eof) {
    PushBack(std::string_view(mark, markLength));
  }
  if (state != State::kExponent) exponent = 0;
  if (digits.empty()) {
    value = negative ? -0.0 : 0.0;
    return NumberRead::kOk;
  }
  if (sticky) {
    digits += '1';
    --scale;
  }
  // Far beyond the range of a double either way; the clamp keeps the text short.
  const long long total =
      std::clamp(scale + (exponentNegative ? -exponent : exponent), -kExponentClamp, kExponentClamp);
  if (negative) digits.insert(digits.begin(), '-');
  digits += 'e';
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, total);
  digits.append(buffer, end);
  return ConvertDecimal(digits.data(), digits.data() + digits.size(), value) ? NumberRead::kOk
                                                                             : NumberRead::kNotANumber;
}

DxfParser::NumberRead DxfParser::ReadCount(std::size_t& value) {
  if (m_eof) return NumberRead::kEndOfFile;
  SkipWhiteSpace();
  if (m_pos == m_end) return NumberRead::kEndOfFile;
  bool sign = false;
  bool anyDigit = false;
  bool overflow = false;
  value = 0;
  for (;;) {
    if (m_pos == m_end && !Refill()) {
      m_eof = true;
      break;
    }
    const char c = *m_pos;
    if (c == '+' && !sign && !anyDigit) {
      sign = true;
    } else if (IsDigit(c)) {
      anyDigit = true;
      const std::size_t d = static_cast<std::size_t>(c - '0');
      if (value > (std::numeric_limits<std::size_t>::max() - d) / 10) {
        overflow = true;
      } else {
        value = value * 10 + d;
      }
    } else {
      break;
    }
    ++m_pos;
  }
  return anyDigit && !overflow ? NumberRead::kOk : NumberRead::kNotANumber;
}

bool DxfParser::ReadPoints(PointList& points) {
  if (!IsOpen()) return Fail(kFileNotOpened);
  Rewind();
  while (FindToken(kPointMarker)) {
    // The point is built here and owned by the list only once it is complete.
    Point25D point{};
    if (!FindToken(kXCode) || ReadNumber(point.x) != NumberRead::kOk || !ExpectToken(kYCode) ||
        ReadNumber(point.y) != NumberRead::kOk || !ExpectToken(kZCode) ||
        ReadNumber(point.z) != NumberRead::kOk) {
      return Fail(kErrorReadingPointVertex);
    }
    points.push_back(std::make_unique<Point25D>(point));
  }
  return true;
}

bool DxfParser::ReadPolylines(PolylineList& polylines) {
  if (!IsOpen()) return false;
  Rewind();
  std::string layer;
  while (!m_eof) {
    if (!SkipToTokenStart(MainScanCandidate{})) break;
    ReadToken(kMainScanKeep);
    // Any token "8" of the main scan names the layer, even a value such as colour 8.
    if (m_token == kLayerCode) {
      ReadToken(kKeepWhole);
      layer.assign(m_token);
      ReadToken(kMainScanKeep);
    }
    PolylineRead result = PolylineRead::kDone;
    if (m_token == kBlockBegin) {
      if (!FindToken(kBlockEnd)) return Fail(kErrorBlockNotFinished);
    } else if (m_token == k2dPolylineMarker) {
      result = Read2dPolyline(polylines, layer);
    } else if (m_token == kLightweightMarker) {
      result = ReadLightweightPolyline(polylines, layer);
    }
    if (result == PolylineRead::kError) return false;
    if (result == PolylineRead::kEndOfFile) return true;
  }
  return true;
}

DxfParser::PolylineRead DxfParser::Read2dPolyline(PolylineList& polylines, const std::string& layer) {
  if (!FindToken(kZCode)) return FailPolyline(kErrorReadingPolylineHeader);
  double elevation = 0.0;
  switch (ReadNumber(elevation)) {
    case NumberRead::kOk:
      break;
    case NumberRead::kNotANumber:
      return FailPolyline(kErrorReadingPolylineHeader);
    case NumberRead::kEndOfFile:
      return PolylineRead::kEndOfFile;
  }
  auto polyline = std::make_unique<Polyline25D>();

  // Flag scan: up to the first VERTEX, or up to flags exactly "4" (spline-fit). A SEQEND
  // first means a polyline without vertices.
  bool splineFit = false;
  ReadToken(kMainScanKeep);
  for (;;) {
    if (m_token.empty()) return PolylineRead::kEndOfFile;
    if (m_token == kVertexName) break;
    if (m_token == kSeqEndName) {
      polyline->m_layer = layer;
      polylines.push_back(std::move(polyline));
      return PolylineRead::kDone;
    }
    if (m_token == kFlagsCode) {
      ReadToken(kMainScanKeep);
      if (m_token == kSplineFitFlag) {
        splineFit = true;
        break;
      }
      continue;  // the flag value is examined like any other token
    }
    ReadToken(kMainScanKeep);
  }

  // Vertex scan: each vertex takes the polyline's elevation; its own Z is not read.
  while (!m_eof) {
    ReadToken(kMainScanKeep);
    if (m_token == kSeqEndName) {
      polyline->m_layer = layer;
      polylines.push_back(std::move(polyline));
      return PolylineRead::kDone;
    }
    if (m_token != k2dVertexMarker) continue;

    Vector3 vertex{0.0, 0.0, elevation};
    if (!FindToken(kXCode) || ReadNumber(vertex.x) != NumberRead::kOk || !ExpectToken(kYCode)) {
      return FailPolyline(kErrorReadingPointVertex);
    }
    const NumberRead y = ReadNumber(vertex.y);
    if (y == NumberRead::kNotANumber) return FailPolyline(kErrorReadingPointVertex);
    if (y == NumberRead::kEndOfFile) return PolylineRead::kEndOfFile;
    if (!splineFit) {
      polyline->AppendVertex(vertex);
      continue;
    }
    // Spline-fit: keep the vertex only when it carries a flag other than "16" (frame
    // control point) before its entity ends.
    for (;;) {
      if (m_eof) return PolylineRead::kEndOfFile;
      ReadToken(kMainScanKeep);
      if (m_token == kEntityCode) break;
      if (m_token == kFlagsCode) {
        ReadToken(kMainScanKeep);
        if (m_token == kFrameControlFlag) continue;
        polyline->AppendVertex(vertex);
        break;
      }
      ReadToken(kMainScanKeep);
    }
  }
  return PolylineRead::kEndOfFile;
}

DxfParser::PolylineRead DxfParser::ReadLightweightPolyline(PolylineList& polylines,
                                                           const std::string& layer) {
  std::size_t count = 0;
  if (!FindToken(kVertexCountCode) || ReadCount(count) != NumberRead::kOk || !FindToken(kFlagsCode)) {
    return FailPolyline(kErrorReadingPolylineHeader);
  }
  ReadToken(kMainScanKeep);  // the flags: a closed polyline is held open

  // Header pairs up to the first X; only the elevation is taken.
  double elevation = 0.0;
  for (;;) {
    if (m_eof) return PolylineRead::kEndOfFile;
    ReadToken(kMainScanKeep);
    if (m_token == kXCode) break;
    if (m_token == kElevationCode) {
      const NumberRead z = ReadNumber(elevation);
      if (z == NumberRead::kNotANumber) return FailPolyline(kErrorReadingPolylineHeader);
      if (z == NumberRead::kEndOfFile) return PolylineRead::kEndOfFile;
      continue;
    }
    ReadToken(kMainScanKeep);
  }

  auto polyline = std::make_unique<Polyline25D>();
  // The count comes from the file: trust it for the first allocation only up to a point.
  polyline->m_vertices.reserve(std::min<std::size_t>(count, kMaxReservedVertices));
  for (std::size_t i = 0; i < count; ++i) {
    Vector3 vertex{0.0, 0.0, elevation};
    if ((i > 0 && !FindToken(kXCode)) || ReadNumber(vertex.x) != NumberRead::kOk || !ExpectToken(kYCode) ||
        ReadNumber(vertex.y) != NumberRead::kOk) {
      return FailPolyline(kErrorReadingPointVertex);
    }
    polyline->AppendVertex(vertex);
  }
  polyline->m_layer = layer;
  polylines.push_back(std::move(polyline));
  return PolylineRead::kDone;
}

}  // namespace varnelo
