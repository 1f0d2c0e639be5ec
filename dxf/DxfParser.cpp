#include "dxf/DxfParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "dxf/TokenScan.h"
#include "support/NumberText.h"

namespace varnelo {

using dxfscan::FindTokenStart;
using dxfscan::IsDigit;
using dxfscan::IsSpace;
using dxfscan::ScanDecimal;
using dxfscan::TextEnd;
#if defined(__SSE2__)
using dxfscan::EqualMask;
using dxfscan::Load16;
using dxfscan::SpaceMask;
#endif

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

constexpr std::size_t kMaxReservedVertices = 1 << 16;

// Bit 1 of a polyline's flags (group 70) closes it.
bool IsClosedFlag(std::string_view token) {
  int flags = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), flags);
  return error == std::errc() && end == token.data() + token.size() && (flags & 1) != 0;
}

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

// Converts a text that matches the number grammar. Fails on overflow; underflow gives a
// signed zero.
bool ConvertDecimal(const char* first, const char* last, double& value) {
  const double result = DecimalValue(first, last);
  if (!std::isfinite(result)) return false;
  value = result;
  return true;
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
}

// Plain reads into the one buffer: on the machines measured, mapping the file in windows
// cost more in page-table work than the copy it saves.
bool DxfParser::Refill() {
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

// Out of line, so that the refill inlined into the scanning loops stays small.
void DxfParser::ReportProgress() {
  // A file that grew since it was opened is shown as complete.
  if (m_fileSize != 0) m_progress.Advance(std::min(m_passBytes, m_fileSize), m_fileSize);
}

// A token or number that runs into the end of the buffer is carried to its front and the
// rest of the buffer filled after it, so that it is read in one piece like any other. The
// buffer doubles when the bytes carried fill it already.
bool DxfParser::RefillKeeping(const char*& start) {
  if (m_fileDrained) return false;
  const std::size_t kept = static_cast<std::size_t>(m_end - start);
  if (kept == m_bufferSize) {
    auto grown = std::make_unique_for_overwrite<char[]>(2 * m_bufferSize);
    std::memcpy(grown.get(), start, kept);
    m_buffer = std::move(grown);
    m_bufferSize *= 2;
  } else {
    std::memmove(m_buffer.get(), start, kept);
  }
  start = m_pos = m_buffer.get();
  m_end = start + kept;
  const std::size_t count = std::fread(m_buffer.get() + kept, 1, m_bufferSize - kept, m_file.get());
  if (count == 0) {
    m_fileDrained = true;
    return false;
  }
  m_end += count;
  m_passBytes += count;
  if (m_progress) ReportProgress();
  return true;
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
  for (;;) {
    while (p != m_end && !IsSpace(*p)) ++p;
    if (p != m_end) break;
    // Only the first `keep` bytes are ever looked at: a longer token carries no more than
    // those, so a token of any length costs no more room than that.
    const std::size_t scanned = std::min(static_cast<std::size_t>(p - start), keep);
    m_end = start + scanned;
    if (!RefillKeeping(start)) {
      m_eof = true;
      p = m_end;
      break;
    }
    p = start + scanned;
  }
  m_pos = p;
  m_token = std::string_view(start, std::min(static_cast<std::size_t>(p - start), keep));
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
  // The common coordinate: a plain decimal ended within the buffer, by something other than
  // an exponent. Otherwise the general road reads it, across a refill when it runs on.
  double plain = 0.0;
  const char* const plainEnd = ScanPlainDecimal(m_pos, m_end, plain);
  if (plainEnd != nullptr && plainEnd != m_end && *plainEnd != 'e' && *plainEnd != 'E') {
    m_pos = plainEnd;
    value = plain;
    return NumberRead::kOk;
  }
  const char* first = m_pos;
  const char* stop = ScanDecimal(first, m_end, TextEnd::kMayGoOn);
  while (stop == m_end) {
    // The number may go on in the next bytes of the file.
    if (!RefillKeeping(first)) {
      m_eof = true;
      stop = ScanDecimal(first, m_end, TextEnd::kFinal);
      break;
    }
    stop = ScanDecimal(first, m_end, TextEnd::kMayGoOn);
  }
  m_pos = stop;
  if (stop == first) return NumberRead::kNotANumber;
  return ConvertDecimal(first, stop, value) ? NumberRead::kOk : NumberRead::kNotANumber;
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
      polyline->m_closed = polyline->m_closed || IsClosedFlag(m_token);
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
  ReadToken(kMainScanKeep);
  const bool closed = IsClosedFlag(m_token);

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
  polyline->m_closed = closed;
  polylines.push_back(std::move(polyline));
  return PolylineRead::kDone;
}

}  // namespace varnelo
