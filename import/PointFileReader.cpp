#include "import/PointFileReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "import/FieldNumber.h"
#include "import/PointColumns.h"
#include "import/ReadCancelled.h"
#include "import/TextLines.h"
#include "support/NumberText.h"

namespace varnelo {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A comment or a blank line: passed over wherever it stands.
bool IsSkipped(std::string_view line) {
  for (const char c : line) {
    if (!IsBlank(c)) return c == '#';
  }
  return true;
}

// Between the fields of a line: the delimiter character, or 0 for runs of blanks and tabs.
using Delimiter = char;
constexpr Delimiter kBlanks = 0;

Delimiter DelimiterOf(std::string_view line) {
  if (line.find(',') != std::string_view::npos) return ',';
  if (line.find(';') != std::string_view::npos) return ';';
  return kBlanks;
}

// The fields of one line in turn, each without its surrounding blanks and double quotes.
class Fields {
 public:
  Fields(std::string_view line, Delimiter delimiter)
      : m_pos(line.data()), m_end(line.data() + line.size()), m_delimiter(delimiter) {}

  // False after the last field.
  bool Next(std::string_view& field) {
    if (m_delimiter == kBlanks) {
      while (m_pos != m_end && IsBlank(*m_pos)) ++m_pos;
      if (m_pos == m_end) return false;
      const char* first = m_pos;
      while (m_pos != m_end && !IsBlank(*m_pos)) ++m_pos;
      field = Unquoted(std::string_view(first, static_cast<std::size_t>(m_pos - first)));
      return true;
    }
    if (m_done) return false;
    while (m_pos != m_end && IsBlank(*m_pos)) ++m_pos;
    if (m_pos != m_end && *m_pos == '"') {
      // A quoted field runs to its closing quote ("" inside stands for one quote); anything
      // between that and the delimiter is passed over.
      const char* first = ++m_pos;
      while (m_pos != m_end && !(*m_pos == '"' && (m_pos + 1 == m_end || m_pos[1] != '"'))) {
        m_pos += *m_pos == '"' ? 2 : 1;
      }
      field = std::string_view(first, static_cast<std::size_t>(m_pos - first));
      SkipPastDelimiter();
      return true;
    }
    const char* first = m_pos;
    SkipPastDelimiter();
    const char* last = m_done ? m_end : m_pos - 1;
    field = TrimBlanks(std::string_view(first, static_cast<std::size_t>(last - first)));
    return true;
  }

 private:
  static std::string_view Unquoted(std::string_view field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      return field.substr(1, field.size() - 2);
    return field;
  }

  void SkipPastDelimiter() {
    const auto* found =
        static_cast<const char*>(std::memchr(m_pos, m_delimiter, static_cast<std::size_t>(m_end - m_pos)));
    if (found == nullptr) {
      m_pos = m_end;
      m_done = true;
    } else {
      m_pos = found + 1;
    }
  }

  const char* m_pos;
  const char* m_end;
  Delimiter m_delimiter;
  bool m_done = false;
};

std::size_t FieldCount(std::string_view line, Delimiter delimiter) {
  Fields fields(line, delimiter);
  std::string_view field;
  std::size_t count = 0;
  while (fields.Next(field)) ++count;
  return count;
}

// The axis ('X', 'Y', 'Z') a header field names, or 0.
char AxisNamed(std::string_view field) {
  field = TrimBlanks(field);
  if (field.size() > 9) return 0;
  char lower[10];
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view name(lower, field.size());
  for (std::string_view x : {"x", "easting", "east", "e"}) {
    if (name == x) return 'X';
  }
  for (std::string_view y : {"y", "northing", "north", "n"}) {
    if (name == y) return 'Y';
  }
  for (std::string_view z : {"z", "elevation", "elev", "height", "h"}) {
    if (name == z) return 'Z';
  }
  return 0;
}

// The columns a header line names; false when none of its fields names one. A header that
// names some but not all three leaves `missing` at the first axis it lacks.
bool ReadHeader(std::string_view line, PointColumns& columns, const char*& missing) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t index[3] = {kNone, kNone, kNone};
  Fields fields(line, DelimiterOf(line));
  std::string_view field;
  bool any = false;
  for (std::size_t i = 0; fields.Next(field); ++i) {
    const char axis = AxisNamed(field);
    if (axis == 0) continue;
    any = true;
    std::size_t& slot = index[axis - 'X'];
    if (slot == kNone) slot = i;
  }
  if (!any) return false;
  missing = index[0] == kNone   ? "X (x, easting, east or e)"
            : index[1] == kNone ? "Y (y, northing, north or n)"
            : index[2] == kNone ? "Z (z, elevation, elev, height or h)"
                                : nullptr;
  if (missing == nullptr) {
    columns.x = index[0];
    columns.y = index[1];
    columns.z = index[2];
    columns.needed = std::max({index[0], index[1], index[2]}) + 1;
  }
  return true;
}

// A field quoted in a reason, cut short when long.
std::string Quoted(std::string_view field) {
  constexpr std::size_t kShown = 40;
  if (field.size() <= kShown) return "\"" + std::string(field) + "\"";
  return "\"" + std::string(field.substr(0, kShown)) + "...\"";
}

// The common data line read in one pass: plain decimals (see ScanPlainDecimal) in the X, Y and Z
// fields, other fields without quotes. False for any other line, which the general road
// then reads (or gives the reason for).
bool ReadPlainLine(std::string_view line, Delimiter delimiter, const PointColumns& columns, Point25D& point) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t i = 0; i < columns.needed; ++i) {
    while (p != end && IsBlank(*p)) ++p;
    if (p == end) return false;
    double* value = i == columns.x   ? &point.x
                    : i == columns.y ? &point.y
                    : i == columns.z ? &point.z
                                     : nullptr;
    if (value != nullptr) {
      p = ScanPlainDecimal(p, end, *value);
      if (p == nullptr || (p != end && (*p == 'e' || *p == 'E'))) return false;
      if (delimiter == kBlanks) {
        if (p != end && !IsBlank(*p)) return false;
        continue;
      }
      while (p != end && IsBlank(*p)) ++p;
    } else {
      if (*p == '"') return false;
      while (p != end && *p != delimiter && !(delimiter == kBlanks && IsBlank(*p))) ++p;
      if (delimiter == kBlanks) continue;
    }
    // After a delimited field: its delimiter or the end of the line.
    if (p != end) {
      if (*p != delimiter) return false;
      ++p;
    }
  }
  return true;
}

// Reads the point of a data line; false with the reason when it cannot.
bool ReadPointLine(std::string_view line, Delimiter delimiter, const PointColumns& columns, Point25D& point,
                   std::string& reason) {
  Fields fields(line, delimiter);
  std::string_view field;
  for (std::size_t i = 0; i < columns.needed; ++i) {
    if (!fields.Next(field)) {
      reason = std::to_string(i) + (i == 1 ? " column, " : " columns, ") + std::to_string(columns.needed) +
               " needed";
      return false;
    }
    double* value = i == columns.x   ? &point.x
                    : i == columns.y ? &point.y
                    : i == columns.z ? &point.z
                                     : nullptr;
    if (value != nullptr && !FieldNumber(field.data(), field.data() + field.size(), *value)) {
      reason = "column " + std::to_string(i + 1) + " is not a number: " + Quoted(field);
      return false;
    }
  }
  return true;
}

std::string NeedsColumnsMessage(std::size_t columns, std::uint64_t line) {
  return "Point file needs --columns: " + std::to_string(columns) + (columns == 1 ? " column" : " columns") +
         " found on line " + std::to_string(line) +
         " and no header naming them; give their order, for example --columns PNEZD";
}

// The one read of a point file: each point goes to take(point) in file order; reserve(n) hears
// about how many are still to come once the first data line is met.
template <typename Take, typename Reserve>
ImportOutcome ReadPoints(const std::string& path, const std::string& columnOrder, Take&& take,
                         Reserve&& reserve, ImportReport& report, FileProgress::Part progress,
                         PointFileColumnsNeeded* needed, std::size_t bufferSize) {
  if (needed != nullptr) *needed = {};
  PointColumns columns;
  const bool ordered = !columnOrder.empty();
  if (ordered) {
    std::string message;
    if (!ParseColumnOrder(columnOrder, columns, message)) return {false, message};
  }
  TextLines lines(path, bufferSize, progress);
  if (!lines.IsOpen()) return {false, "Can't open file " + path};

  // Until the first data line is met, the delimiter (and without a column order, the
  // columns) are open.
  enum class Stage { kFirstLine, kAfterHeader, kData };
  Stage stage = Stage::kFirstLine;
  Delimiter delimiter = kBlanks;
  std::string_view line;
  std::string reason;
  while (lines.Next(line)) {
    if (lines.LineNumber() == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (stage != Stage::kData) {
      if (IsSkipped(line)) continue;
      if (stage == Stage::kFirstLine && !ordered) {
        const char* missing = nullptr;
        if (ReadHeader(line, columns, missing)) {
          if (missing != nullptr) {
            const std::size_t count = FieldCount(line, DelimiterOf(line));
            if (needed != nullptr) *needed = {count, lines.LineNumber()};
            return {false, "Point file needs --columns: the header on line " +
                               std::to_string(lines.LineNumber()) + " names no column for " + missing +
                               "; give the column order, for example --columns PNEZD"};
          }
          stage = Stage::kAfterHeader;
          continue;
        }
        const std::size_t count = FieldCount(line, DelimiterOf(line));
        if (count != 3) {
          if (needed != nullptr) *needed = {count, lines.LineNumber()};
          return {false, NeedsColumnsMessage(count, lines.LineNumber())};
        }
      }
      delimiter = DelimiterOf(line);
      stage = Stage::kData;
      // About as many points as lines of this one's length fit in the rest of the file.
      const std::uint64_t rest =
          lines.FileSize() > lines.Consumed() ? lines.FileSize() - lines.Consumed() : 0;
      reserve(1 + rest / std::max<std::size_t>(line.size() + 1, 16));
    } else if (IsSkipped(line)) {
      continue;
    }
    Point25D point{};
    if (ReadPlainLine(line, delimiter, columns, point) ||
        ReadPointLine(line, delimiter, columns, point, reason)) {
      take(point);
    } else {
      report.badLines.push_back({lines.LineNumber(), reason});
    }
  }
  if (lines.Cancelled()) return {false, kReadCancelledText};
  return {true, {}};
}

}  // namespace

ImportOutcome ReadPointFile(const std::string& path, const std::string& columnOrder, ImportedData& out,
                            FileProgress::Part progress, PointFileColumnsNeeded* needed,
                            std::size_t bufferSize) {
  PointList& points = out.points;
  auto take = [&points](const Point25D& point) { points.push_back(std::make_unique<Point25D>(point)); };
  auto reserve = [&points](std::uint64_t count) { points.reserve(points.size() + count); };
  return ReadPoints(path, columnOrder, take, reserve, out.report, progress, needed, bufferSize);
}

ImportOutcome StreamPointFile(const std::string& path, const std::string& columnOrder,
                              const std::function<void(double x, double y, double z)>& take,
                              ImportReport& report, FileProgress::Part progress,
                              PointFileColumnsNeeded* needed, std::size_t bufferSize) {
  auto pass = [&take](const Point25D& point) { take(point.x, point.y, point.z); };
  auto reserve = [](std::uint64_t) {};
  return ReadPoints(path, columnOrder, pass, reserve, report, progress, needed, bufferSize);
}

}  // namespace varnelo
