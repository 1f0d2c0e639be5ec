/*
 * Derives an XYZ file's path and writes points to it as text through a ReplacingFile. WriteXyzFile
 * runs XyzFile's two steps in turn: Write fills the new file, and Commit, which refuses unless
 * Write reached its end, puts it in place.
 */
#include "gridfile/GridFile.h"

#include <cstdint>
#include <string_view>

#include "support/NumberText.h"

namespace varnelo {

bool MakeXyzPath(const std::string& dxfPath, std::string& xyzPath) {
  const std::size_t slash = dxfPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(dxfPath).substr(nameStart);
  if (name.empty() || name == "." || name == "..") return false;
  const std::size_t dot = dxfPath.rfind('.');
  // A dot before the name belongs to a folder: "a.b/plan" and "a.b/plan.dxf" both give
  // "a.b/plan.xyz".
  if (dot == std::string::npos || dot < nameStart) {
    xyzPath = dxfPath + ".xyz";
  } else {
    xyzPath = dxfPath.substr(0, dot + 1) + "xyz";
  }
  return true;
}

bool WriteXyzFile(const std::string& path, const PointList& points, GridFileError* error,
                  FileProgress::Part progress) {
  XyzFile file;
  GridFileError result = file.Write(path, points, progress);
  if (result == GridFileError::None && !file.Commit()) result = GridFileError::Write;
  if (error != nullptr) *error = result;
  return result == GridFileError::None;
}

GridFileError XyzFile::Write(const std::string& path, const PointList& points, FileProgress::Part progress) {
  // Cleared first, so that a failed second Write cannot be committed on the strength of an earlier
  // one.
  m_written = false;
  if (!m_file.Open(path)) return GridFileError::Open;
  bool ok = m_file.Append("xyz\r\n");
  // Each number is followed by one character (space, space, CR) and the LF comes on top.
  constexpr std::size_t kLineMax = 3 * (kFixed6MaxChars + 1) + 1;
  const std::uint64_t total = points.size();
  std::uint64_t done = 0;
  for (auto it = points.begin(); ok && it != points.end(); ++it) {
    char* out = m_file.Reserve(kLineMax);
    if (out == nullptr) {
      ok = false;
      break;
    }
    const Point25D& p = **it;
    out = AppendFixed6(out, p.x);
    *out++ = ' ';
    out = AppendFixed6(out, p.y);
    *out++ = ' ';
    out = AppendFixed6(out, p.z);
    *out++ = '\r';
    *out++ = '\n';
    m_file.Advance(out);
    ++done;
    // A cancel is noticed only at a report.
    if (progress && (done % kFileProgressRecords == 0 || done == total)) {
      progress.Advance(done, total);
      if (progress.Cancelled()) {
        m_file.Discard();
        return GridFileError::Cancelled;
      }
    }
  }
  if (!ok) {
    m_file.Discard();
    return GridFileError::Write;
  }
  m_written = true;
  return GridFileError::None;
}

}  // namespace varnelo
