#include "dxf/DxfWriter.h"

#include <cstddef>
#include <cstring>

#include "geometry/NumberText.h"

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

// The groups 1k, 2k and 3k with X, Y and Z of one corner (k = '0' for a single point).
char* PutCorner(char* out, char k, double x, double y, double z) {
  const char codes[3] = {'1', '2', '3'};
  const double values[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    *out++ = codes[i];
    *out++ = k;
    *out++ = '\r';
    *out++ = '\n';
    out = PutNumber(out, values[i]);
  }
  return out;
}

}  // namespace

DxfWriter::DxfWriter(const std::string& path) {
  if (!m_file.Open(path)) {
    m_errorText = "Can't open file";
    return;
  }
  m_file.Append("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
}

DxfWriter::~DxfWriter() {
  Finish();
}

bool DxfWriter::CheckOpen() {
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
  const std::uint64_t total = points.size();
  std::uint64_t done = 0;
  for (const auto& point : points) {
    char* out = m_file.Reserve(kPointMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\nPOINT\r\n8\r\nPOINTS\r\n");
    out = PutCorner(out, '0', point->x, point->y, point->z);
    m_file.Advance(out);
    m_fixedNumbers = true;
    Count(done, total);
  }
  return true;
}

bool DxfWriter::WritePolylines(const PolylineList& polylines) {
  if (!CheckOpen()) return false;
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
      Count(done, total);
    }
    out = m_file.Reserve(16);
    if (out == nullptr) return Failed();
    m_file.Advance(Put(out, "0\r\nSEQEND\r\n"));
  }
  return true;
}

bool DxfWriter::WriteMesh(const Mesh25D& mesh) {
  if (!CheckOpen()) return false;
  const std::uint64_t total = mesh.m_faces.size() + mesh.m_vertices.size();
  std::uint64_t done = 0;
  for (const Face25D* face : mesh.m_faces) {
    const Vertex25D* c[3];
    for (int k = 0; k < 3; ++k) c[k] = mesh.m_vertices[static_cast<std::size_t>(face->m_v[k]->m_index)];
    char* out = m_file.Reserve(kFaceMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\n3DFACE\r\n8\r\nFACES\r\n");
    out = PutCorner(out, '0', c[0]->x, c[0]->y, c[0]->z);
    out = PutCorner(out, '1', c[1]->x, c[1]->y, c[1]->z);
    out = PutCorner(out, '2', c[2]->x, c[2]->y, c[2]->z);
    out = PutCorner(out, '3', c[2]->x, c[2]->y, c[2]->z);
    // The same face as a closed 3D polyline; the 3DFACE before it made the format fixed.
    out = Put(out,
              "0\r\nPOLYLINE\r\n66\r\n1\r\n8\r\nTROKUTI\r\n"
              "10\r\n0.000000\r\n20\r\n0.000000\r\n30\r\n0.000000\r\n70\r\n9\r\n");
    for (const Vertex25D* v : c) {
      out = Put(out, "0\r\nVERTEX\r\n8\r\nTROKUTI\r\n70\r\n32\r\n");
      out = PutCorner(out, '0', v->x, v->y, v->z);
    }
    m_file.Advance(Put(out, "0\r\nSEQEND\r\n"));
    m_fixedNumbers = true;
    Count(done, total);
  }
  for (const Vertex25D* v : mesh.m_vertices) {
    char* out = m_file.Reserve(kPointMax);
    if (out == nullptr) return Failed();
    out = Put(out, "0\r\nPOINT\r\n8\r\nDNO\r\n");
    m_file.Advance(PutCorner(out, '0', v->x, v->y, v->z));
    m_fixedNumbers = true;
    Count(done, total);
  }
  return true;
}

bool DxfWriter::Finish() {
  if (m_finished) return m_finishResult;
  m_finished = true;
  if (!m_file.IsOpen()) return false;
  if (!m_file.Append("0\r\nENDSEC\r\n0\r\nEOF\r\n") || !m_file.Commit()) return Failed();
  m_finishResult = true;
  return true;
}

}  // namespace varnelo
