#include "dxf/DxfWriter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "support/NumberText.h"

namespace varnelo {
namespace {

// Upper bounds of the bytes one entity can take, so each is formatted straight into the
// output buffer after a single room check.
constexpr std::size_t kCoordinateMax = 4 + kFixed6MaxChars + 2;  // "33\r\n", value, "\r\n"
constexpr std::size_t kPointMax = 64 + 3 * kCoordinateMax;
constexpr std::size_t kPolylineHeaderMax = 96 + 3 * kCoordinateMax;
constexpr std::size_t kFaceMax = 512 + 24 * kCoordinateMax;

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

char* PutNumber(char* out, double v) {
  out = AppendFixed6(out, v);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// A coordinate's group code: the axis digit, then k.
char* PutCode(char* out, char axis, char k) {
  *out++ = axis;
  *out++ = k;
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// The groups 1k, 2k and 3k with X, Y and Z of one corner (k = '0' for a single point).
char* PutCorner(char* out, char k, double x, double y, double z) {
  out = PutNumber(PutCode(out, '1', k), x);
  out = PutNumber(PutCode(out, '2', k), y);
  return PutNumber(PutCode(out, '3', k), z);
}

// The numbers of every vertex of a mesh, formatted once: a vertex is a corner of about six
// faces, each written as a 3DFACE and as a polyline, so its numbers would otherwise be
// formatted a dozen times over.
class VertexTexts {
 public:
  explicit VertexTexts(const std::vector<Vertex25D*>& vertices) {
    m_entries.reserve(vertices.size());
    Grow(vertices.size() * kTypicalBytes);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      // The records lie in another order than the list: each one read is a cache miss.
      if (i + kAhead < vertices.size()) __builtin_prefetch(vertices[i + kAhead]);
      const Vertex25D* v = vertices[i];
      if (m_capacity - m_size < kVertexMax) Grow(2 * m_capacity);
      char* const start = m_text.get() + m_size;
      char* out = PutNumber(start, v->x);
      const auto xBytes = static_cast<std::uint16_t>(out - start);
      char* const y = out;
      out = PutNumber(out, v->y);
      const auto yBytes = static_cast<std::uint16_t>(out - y);
      char* const z = out;
      out = PutNumber(out, v->z);
      m_entries.push_back({m_size, xBytes, yBytes, static_cast<std::uint16_t>(out - z)});
      m_size = static_cast<std::size_t>(out - m_text.get());
    }
  }

  // The memory a PutCorner of the vertex reads, asked for ahead: first the entry, then
  // (once the entry is there) the text.
  void PrefetchEntry(std::size_t vertex) const { __builtin_prefetch(&m_entries[vertex]); }
  void PrefetchText(std::size_t vertex) const { __builtin_prefetch(m_text.get() + m_entries[vertex].start); }

  // The groups 1k, 2k and 3k of a corner, as PutCorner writes them. Up to kCopyBytes - 1
  // bytes past the end may be overwritten: every caller reserves far more room than that.
  char* PutCorner(char* out, char k, std::size_t vertex) const {
    const Entry& entry = m_entries[vertex];
    const char* text = m_text.get() + entry.start;
    out = PutGroup(out, '1', k, text, entry.xBytes);
    out = PutGroup(out, '2', k, text + entry.xBytes, entry.yBytes);
    return PutGroup(out, '3', k, text + entry.xBytes + entry.yBytes, entry.zBytes);
  }

 private:
  static constexpr std::size_t kTypicalBytes = 48;  // three numbers of survey coordinates
  static constexpr std::size_t kAhead = 16;         // vertex records asked for ahead
  static constexpr std::size_t kVertexMax = 3 * (kFixed6MaxChars + 2);
  // Numbers up to this long (nearly all) are copied as a block of this size, which is
  // faster than a copy of their exact length; the text keeps as much again at its end.
  static constexpr std::size_t kCopyBytes = 32;

  struct Entry {
    std::size_t start;     // of the vertex's X in m_text, followed by its Y and Z
    std::uint16_t xBytes;  // each number with its CR LF
    std::uint16_t yBytes;
    std::uint16_t zBytes;
  };

  void Grow(std::size_t capacity) {
    capacity = std::max(capacity, m_size + kVertexMax);
    auto text = std::make_unique<char[]>(capacity + kCopyBytes);
    if (m_size > 0) std::memcpy(text.get(), m_text.get(), m_size);
    m_text = std::move(text);
    m_capacity = capacity;
  }

  static char* PutGroup(char* out, char axis, char k, const char* number, std::size_t bytes) {
    out = PutCode(out, axis, k);
    if (bytes <= kCopyBytes) {
      std::memcpy(out, number, kCopyBytes);
    } else {
      std::memcpy(out, number, bytes);
    }
    return out + bytes;
  }

  std::unique_ptr<char[]> m_text;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;  // without the kCopyBytes at the end
  std::vector<Entry> m_entries;
};

// Faces between the steps of the prefetches in WriteMesh.
constexpr std::size_t kFacesAhead = 4;

}  // namespace

class DxfWriter::Operation {
 public:
  explicit Operation(DxfWriter& writer) : m_writer(writer), m_uncaught(std::uncaught_exceptions()) {}
  ~Operation() {
    if (std::uncaught_exceptions() > m_uncaught) m_writer.m_operationCut = true;
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  DxfWriter& m_writer;
  int m_uncaught;
};

DxfWriter::DxfWriter(const std::string& path) : m_uncaughtAtStart(std::uncaught_exceptions()) {
  if (!m_file.Open(path)) {
    m_errorText = "Can't open file";
    return;
  }
  m_file.Append("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
}

DxfWriter::~DxfWriter() {
  // A file cut short by an exception would still end properly once finished: it must not
  // replace the target.
  if (std::uncaught_exceptions() > m_uncaughtAtStart) {
    Discard();
  } else {
    Finish();
  }
}

bool DxfWriter::CheckOpen() {
  if (m_cancelled) return false;
  if (m_file.IsOpen()) return true;
  m_errorText += "\nFile not opened!";
  return false;
}

bool DxfWriter::Failed() {
  m_errorText += "\nCan't write file";
  return false;
}

bool DxfWriter::WritePoints(const PointList& points) {
  if (!CheckOpen()) return false;
  const Operation operation(*this);
  const std::uint64_t total = points.size();
  std::uint64_t done = 0;
  for (const auto& point : points) {
    char* out = m_file.Reserve(kPointMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\nPOINT\r\n8\r\nPOINTS\r\n");
    out = PutCorner(out, '0', point->x, point->y, point->z);
    m_file.Advance(out);
    m_fixedNumbers = true;
    if (!Count(done, total)) return false;
  }
  return true;
}

bool DxfWriter::WritePolylines(const PolylineList& polylines) {
  if (!CheckOpen()) return false;
  const Operation operation(*this);
  std::uint64_t total = 0;
  for (const auto& polyline : polylines) total += polyline->m_vertices.size();
  std::uint64_t done = 0;
  for (const auto& polyline : polylines) {
    const std::vector<Vector3>& vertices = polyline->m_vertices;
    if (vertices.empty()) continue;
    char* out = m_file.Reserve(kPolylineHeaderMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\nPOLYLINE\r\n66\r\n1\r\n8\r\nPOLYLINES\r\n10\r\n");
    // The dummy X and Y carry the number format of the moment; Z is the elevation.
    out = m_fixedNumbers ? Put(out, "0.000000\r\n20\r\n0.000000\r\n30\r\n")
                         : Put(out, "0\r\n20\r\n0\r\n30\r\n");
    out = PutNumber(out, vertices.front().z);
    out = Put(out, "70\r\n0\r\n");
    m_file.Advance(out);
    m_fixedNumbers = true;
    for (const Vector3& v : vertices) {
      out = m_file.Reserve(kPointMax);
      if (out == nullptr) return Failed();
      out = Put(out, "0\r\nVERTEX\r\n8\r\nPOLYLINES\r\n");
      out = PutCorner(out, '0', v.x, v.y, v.z);
      m_file.Advance(out);
      if (!Count(done, total)) return false;
    }
    out = m_file.Reserve(16);
    if (out == nullptr) return Failed();
    m_file.Advance(Put(out, "0\r\nSEQEND\r\n"));
  }
  return true;
}

bool DxfWriter::WriteContour(const std::vector<Vector3>& vertices, double elevation, bool closed,
                             const std::string& layer) {
  if (!CheckOpen()) return false;
  const Operation operation(*this);
  char* out = m_file.Reserve(kPolylineHeaderMax + layer.size());
  if (out == nullptr) return Failed();
  out = Put(out, "0\r\nLWPOLYLINE\r\n100\r\nAcDbEntity\r\n8\r\n");
  std::memcpy(out, layer.data(), layer.size());
  out += layer.size();
  out = Put(out, "\r\n100\r\nAcDbPolyline\r\n90\r\n");
  out = std::to_chars(out, out + 24, vertices.size()).ptr;
  out = closed ? Put(out, "\r\n70\r\n1\r\n38\r\n") : Put(out, "\r\n70\r\n0\r\n38\r\n");
  out = PutNumber(out, elevation);
  m_file.Advance(out);
  for (const Vector3& v : vertices) {
    out = m_file.Reserve(2 * kCoordinateMax);
    if (out == nullptr) return Failed();
    out = PutNumber(PutCode(out, '1', '0'), v.x);
    out = PutNumber(PutCode(out, '2', '0'), v.y);
    m_file.Advance(out);
  }
  m_fixedNumbers = true;
  return true;
}

bool DxfWriter::WriteMesh(const Mesh25D& mesh) {
  if (!CheckOpen()) return false;
  const Operation operation(*this);
  const std::uint64_t total = mesh.m_faces.size() + mesh.m_vertices.size();
  std::uint64_t done = 0;
  const VertexTexts texts(mesh.m_vertices);
  const std::vector<Face25D*>& faces = mesh.m_faces;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    // A face leads through its corner records to their entries and texts, all in random
    // places: each step is asked for a few faces before the next one needs it.
    if (f + 4 * kFacesAhead < faces.size()) __builtin_prefetch(faces[f + 4 * kFacesAhead]);
    if (f + 3 * kFacesAhead < faces.size()) {
      for (const Vertex25D* v : faces[f + 3 * kFacesAhead]->m_v) __builtin_prefetch(v);
    }
    if (f + 2 * kFacesAhead < faces.size()) {
      for (const Vertex25D* v : faces[f + 2 * kFacesAhead]->m_v)
        texts.PrefetchEntry(static_cast<std::size_t>(v->m_index));
    }
    if (f + kFacesAhead < faces.size()) {
      for (const Vertex25D* v : faces[f + kFacesAhead]->m_v)
        texts.PrefetchText(static_cast<std::size_t>(v->m_index));
    }
    const Face25D* face = faces[f];
    std::size_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::size_t>(face->m_v[k]->m_index);
    char* out = m_file.Reserve(kFaceMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\n3DFACE\r\n8\r\nFACES\r\n");
    out = texts.PutCorner(out, '0', c[0]);
    out = texts.PutCorner(out, '1', c[1]);
    out = texts.PutCorner(out, '2', c[2]);
    out = texts.PutCorner(out, '3', c[2]);
    // The same face as a closed 3D polyline; the 3DFACE before it made the format fixed.
    out = Put(out,
              "0\r\nPOLYLINE\r\n66\r\n1\r\n8\r\nTROKUTI\r\n"
              "10\r\n0.000000\r\n20\r\n0.000000\r\n30\r\n0.000000\r\n70\r\n9\r\n");
    for (const std::size_t v : c) {
      out = Put(out, "0\r\nVERTEX\r\n8\r\nTROKUTI\r\n70\r\n32\r\n");
      out = texts.PutCorner(out, '0', v);
    }
    m_file.Advance(Put(out, "0\r\nSEQEND\r\n"));
    m_fixedNumbers = true;
    if (!Count(done, total)) return false;
  }
  for (std::size_t v = 0; v < mesh.m_vertices.size(); ++v) {
    char* out = m_file.Reserve(kPointMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\nPOINT\r\n8\r\nDNO\r\n");
    m_file.Advance(texts.PutCorner(out, '0', v));
    m_fixedNumbers = true;
    if (!Count(done, total)) return false;
  }
  return true;
}

bool DxfWriter::Finish() {
  if (m_finished) return m_finishResult;
  m_finished = true;
  if (!m_file.IsOpen()) return false;
  if (m_cancelled) {
    m_file.Discard();
    return false;
  }
  if (m_operationCut) {
    m_file.Discard();
    return Failed();
  }
  if (!m_file.Append("0\r\nENDSEC\r\n0\r\nEOF\r\n") || !m_file.Commit()) return Failed();
  m_finishResult = true;
  return true;
}

bool DxfWriter::SyncWritten() {
  if (!CheckOpen()) return false;
  return m_file.SyncWritten() || Failed();
}

void DxfWriter::Discard() {
  if (m_finished) return;
  m_finished = true;
  m_file.Discard();
}

}  // namespace varnelo
