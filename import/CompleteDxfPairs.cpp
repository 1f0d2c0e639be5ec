#include "import/CompleteDxfPairs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "support/NumberText.h"

namespace varnelo {

namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes of a bad value quoted in a message.
constexpr std::size_t kQuotedBytes = 40;

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

inline bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

// The first line end in [p, end), or nullptr.
inline const char* FindLineEnd(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

std::string_view Trim(const char* first, const char* last) {
  while (first != last && IsBlank(*first)) ++first;
  while (last != first && IsBlank(last[-1])) --last;
  return {first, static_cast<std::size_t>(last - first)};
}

// A value as it can be shown in a message: cut short, control bytes as "?".
std::string Quoted(std::string_view value) {
  std::string text = "\"";
  for (const char c : value.substr(0, kQuotedBytes)) {
    text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  if (value.size() > kQuotedBytes) text += "...";
  text += '"';
  return text;
}

// Whether the text is one decimal number of the form DecimalValue takes.
bool IsDecimalForm(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && (*p == '-' || *p == '+')) ++p;
  std::size_t digits = 0;
  while (p != end && IsDigit(*p)) ++p, ++digits;
  if (p != end && *p == '.') {
    ++p;
    while (p != end && IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '-' || *p == '+')) ++p;
    const char* exponent = p;
    while (p != end && IsDigit(*p)) ++p;
    if (p == exponent) return false;
  }
  return p == end;
}

}  // namespace

DxfPairReader::DxfPairReader(const std::string& path, std::size_t bufferSize) {
  m_message = kCantOpenFile;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  m_file.reset(std::fopen(path.c_str(), "rb"));
  if (!m_file) return;
  m_message.clear();
  // Our buffer is the only one: the stream's would copy every byte twice.
  std::setvbuf(m_file.get(), nullptr, _IONBF, 0);
  struct stat info {};
  if (fstat(fileno(m_file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    m_fileSize = static_cast<std::uint64_t>(info.st_size);
  }
  m_bufferSize = std::max<std::size_t>(bufferSize, 2);
  m_buffer = std::make_unique_for_overwrite<char[]>(m_bufferSize);
  m_pos = m_end = m_buffer.get();
}

bool DxfPairReader::FailWith(std::string message) {
  if (!m_failed) {
    m_failed = true;
    m_message = std::move(message);
  }
  m_hasPair = false;
  m_value = {};
  return false;
}

bool DxfPairReader::Fail(std::string_view what) {
  std::string message = "line " + std::to_string(2 * m_pairs) + ": ";
  message += what;
  return FailWith(std::move(message));
}

// Carries [start, m_end) to the front of the buffer and fills the rest from the file. The
// buffer doubles when the bytes carried fill it already. scanFrom, a position in the carried
// bytes, moves with them. False at the end of the file or on a failure.
bool DxfPairReader::Refill(const char*& start, const char*& scanFrom) {
  if (m_drained || m_failed) return false;
  const std::size_t kept = static_cast<std::size_t>(m_end - start);
  const std::size_t scanned = static_cast<std::size_t>(scanFrom - start);
  if (kept == m_bufferSize) {
    if (m_bufferSize >= kMaxLineBytes) {
      return FailWith("line " + std::to_string(2 * m_pairs + 1) + " and the next are longer than " +
                      std::to_string(kMaxLineBytes >> 20) + " MiB: not a DXF drawing");
    }
    auto grown = std::make_unique_for_overwrite<char[]>(2 * m_bufferSize);
    std::memcpy(grown.get(), start, kept);
    m_buffer = std::move(grown);
    m_bufferSize *= 2;
  } else if (kept > 0) {
    std::memmove(m_buffer.get(), start, kept);
  }
  start = m_pos = m_buffer.get();
  scanFrom = start + scanned;
  m_end = start + kept;
  const std::size_t count = std::fread(m_buffer.get() + kept, 1, m_bufferSize - kept, m_file.get());
  if (count == 0) {
    m_drained = true;
    if (std::ferror(m_file.get())) return FailWith("Error reading file");
    return false;
  }
  m_end += count;
  m_bytesRead += count;
  if (m_progress) {
    // A file that grew since it was opened is shown as complete.
    if (m_fileSize != 0) m_progress.Advance(std::min(m_bytesRead, m_fileSize), m_fileSize);
    if (m_progress.Cancelled()) return FailWith(kCancelled);
  }
  return true;
}

bool DxfPairReader::NextLineAcrossRefill(std::string_view& line) {
  const char* start = m_pos;
  const char* scanFrom = m_end;
  for (;;) {
    if (!Refill(start, scanFrom)) {
      if (m_failed || start == m_end) return false;
      // The last line of a file without a final line end.
      line = Trim(start, m_end);
      m_pos = m_end;
      return true;
    }
    if (const char* last = FindLineEnd(scanFrom, m_end)) {
      line = Trim(start, last);
      m_pos = last + 1;
      return true;
    }
    scanFrom = m_end;
  }
}

inline bool DxfPairReader::NextLine(std::string_view& line) {
  if (const char* last = FindLineEnd(m_pos, m_end)) {
    line = Trim(m_pos, last);
    m_pos = last + 1;
    return true;
  }
  return NextLineAcrossRefill(line);
}

bool DxfPairReader::Next() {
  if (m_failed) return false;
  std::string_view codeLine;
  m_hasPair = false;
  if (!NextLine(codeLine)) {
    m_value = {};
    return false;
  }
  if (!m_started) {
    m_started = true;
    if (codeLine.starts_with(kBinarySentinel)) {
      return FailWith("This is a binary DXF file: only ASCII DXF is read (save the drawing as ASCII DXF)");
    }
    // A byte order mark before the first code is not part of it.
    if (codeLine.starts_with(kByteOrderMark))
      codeLine = Trim(codeLine.data() + kByteOrderMark.size(), codeLine.data() + codeLine.size());
  }
  // Group codes run from -5 to 1071: up to four digits and a sign.
  const char* p = codeLine.data();
  const char* const end = p + codeLine.size();
  bool negative = false;
  if (p != end && *p == '-') {
    negative = true;
    ++p;
  }
  int code = 0;
  const char* digits = p;
  while (p != end && IsDigit(*p) && p - digits < 5) code = code * 10 + (*p++ - '0');
  if (p == digits || p != end) {
    return FailWith("line " + std::to_string(2 * m_pairs + 1) + ": " + Quoted(codeLine) +
                    " is not a group code: not a DXF drawing, or one cut or shifted by a line");
  }
  std::string_view valueLine;
  if (!NextLine(valueLine)) {
    // A code without its value at the end of the file ends the data like the end itself.
    m_value = {};
    return false;
  }
  ++m_pairs;
  m_code = negative ? -code : code;
  m_value = valueLine;
  m_hasPair = true;
  return true;
}

bool DxfPairReader::Number(double& value) {
  // The common coordinate, when the whole value is a plain decimal.
  const char* const last = m_value.data() + m_value.size();
  double plain = 0.0;
  if (!m_value.empty() && ScanPlainDecimal(m_value.data(), last, plain) == last) {
    value = plain;
    return true;
  }
  if (!IsDecimalForm(m_value))
    return Fail(Quoted(m_value) + " is not a number (group " + std::to_string(m_code) + ")");
  const double result = DecimalValue(m_value.data(), m_value.data() + m_value.size());
  if (!std::isfinite(result)) {
    return Fail(Quoted(m_value) + " is beyond the range of numbers (group " + std::to_string(m_code) + ")");
  }
  value = result;
  return true;
}

bool DxfPairReader::Integer(int& value) {
  const char* first = m_value.data();
  const char* const last = first + m_value.size();
  // from_chars takes no "+"; a sign after it is one too many.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) {
    return Fail(Quoted(m_value) + " is not an integer (group " + std::to_string(m_code) + ")");
  }
  return true;
}

}  // namespace varnelo
