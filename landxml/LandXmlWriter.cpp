/*
 * Streams a mesh as LandXML text into a ReplacingFile: head, points, faces, then the closing tags.
 * The short fixed pieces go through Append; each point and face is formatted straight into
 * reserved room, and Advance then tells the file where the text ended. A single ok flag runs
 * through all of it, so the first failure skips the remaining output and leads to Discard instead
 * of Commit. The source name goes through XmlText before it enters an attribute.
 */
#include "landxml/LandXmlWriter.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "support/ReplacingFile.h"

namespace varnelo {

namespace {

// Room for the longest shortest-form double ("-2.2250738585072014e-308") and a separator.
constexpr std::size_t kNumberMax = 32;

// The shortest text that reads back as the same double.
char* PutNumber(char* out, double v) {
  // to_chars ignores the locale, so the decimal mark is a point everywhere. It writes no
  // terminating zero; the returned end is where the next piece goes.
  return std::to_chars(out, out + kNumberMax, v).ptr;
}

// Does not check for room: the caller must have reserved enough.
char* PutText(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

// The length of the valid UTF-8 sequence at text[i], 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // The leads 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII
  // characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = code << 6 | (byte(i + k) & 0x3Fu);
  }
  // Indexed by sequence length, the least code that needs that many bytes. E0 9F BF decodes to
  // 0x7FF, which is below 0x800 and fits in two bytes, so it is refused.
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Year-month-day and hour:minute:second of now, UTC, as LandXML's root wants them.
void Now(char (&date)[16], char (&time)[16]) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  std::strftime(time, sizeof time, "%H:%M:%S", &utc);
}

}  // namespace

std::string XmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t length = Utf8Length(text, i);
    // Only the one bad byte is passed over, so that reading resumes at the next: E9 followed by
    // "ab" gives "?ab". Line feeds and carriage returns become '?' too; of the controls below 0x20
    // just the tab stays.
    if (length == 0 || (length == 1 && static_cast<unsigned char>(c) < 0x20 && c != '\t')) {
      out += '?';
      ++i;
      continue;
    }
    // The first byte is enough to choose: the lead of a longer sequence is at least 0x80, matches
    // no case and is copied with its whole sequence.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

std::string WriteLandXml(const Mesh25D& mesh, const std::string& path, const std::string& sourceName) {
  ReplacingFile file;
  if (!file.Open(path)) return "Error opening file!";
  char date[16];
  char time[16];
  Now(date, time);
  const std::string name = XmlText(sourceName);
  bool ok =
      file.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") &&
      file.Append("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"") &&
      file.Append(date) && file.Append("\" time=\"") && file.Append(time) && file.Append("\">\n") &&
      file.Append(
          "  <Units>\n    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" "
          "volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\" pressureUnit=\"milliBars\"/>\n"
          "  </Units>\n") &&
      file.Append(
          "  <Application name=\"Varnelo\" manufacturer=\"Varnelo\"/>\n  <Surfaces>\n    <Surface name=\"") &&
      file.Append(name) && file.Append("\">\n      <Definition surfType=\"TIN\">\n        <Pnts>\n");

  // Ids are the vertices' places in the list, from 1.
  for (std::size_t i = 0; ok && i < mesh.m_vertices.size(); ++i) {
    const Vertex25D& v = *mesh.m_vertices[i];
    // The fixed text takes 26 bytes and the id at most 20, so 64 covers both, and each coordinate
    // has kNumberMax.
    char* out = file.Reserve(64 + 3 * kNumberMax);
    if (out == nullptr) {
      ok = false;
      break;
    }
    out = PutText(out, "          <P id=\"");
    out = std::to_chars(out, out + 24, i + 1).ptr;
    out = PutText(out, "\">");
    // Y comes before X: a vertex at x 500, y 200, z 3 is written as "200 500 3".
    out = PutNumber(out, v.y);
    *out++ = ' ';
    out = PutNumber(out, v.x);
    *out++ = ' ';
    out = PutNumber(out, v.z);
    out = PutText(out, "</P>\n");
    file.Advance(out);
  }
  ok = ok && file.Append("        </Pnts>\n        <Faces>\n");
  for (std::size_t f = 0; ok && f < mesh.m_faces.size(); ++f) {
    char* out = file.Reserve(32 + 3 * 24);
    if (out == nullptr) {
      ok = false;
      break;
    }
    out = PutText(out, "          <F>");
    for (int k = 0; k < 3; ++k) {
      if (k > 0) *out++ = ' ';
      // m_index must be the vertex's place in m_vertices, or the faces would name other points
      // than the ids written above. It is widened before the 1 is added, so the largest index
      // cannot overflow.
      const std::int32_t index = mesh.m_faces[f]->m_v[static_cast<std::size_t>(k)]->m_index;
      out = std::to_chars(out, out + 24, static_cast<std::int64_t>(index) + 1).ptr;
    }
    out = PutText(out, "</F>\n");
    file.Advance(out);
  }
  ok =
      ok && file.Append("        </Faces>\n      </Definition>\n    </Surface>\n  </Surfaces>\n</LandXML>\n");
  if (!ok) {
    file.Discard();
    return "Error writing file!";
  }
  return file.Commit() ? std::string() : "Error writing file!";
}

}  // namespace varnelo
