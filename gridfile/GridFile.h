#pragma once

#include <string>

#include "geometry/InputData.h"
#include "support/FileProgress.h"
#include "support/ReplacingFile.h"

namespace varnelo {

// The grid file's path beside the DXF file: the file name's extension (after its last ".")
// becomes "xyz", and a name without "." gets ".xyz" appended. Dots in folder names do not
// count. False when the path names no file (empty, or ending in a separator).
bool MakeXyzPath(const std::string& dxfPath, std::string& xyzPath);

// Why WriteXyzFile failed. Cancelled: the progress's job was cancelled at a report, and the
// file was dropped.
enum class GridFileError { None, Open, Write, Cancelled };

// Writes "xyz" and then one "X Y Z" line per point ("%.6lf" each), all lines ending in
// CR LF. The target is replaced only when everything was written and closed; false when the
// file could not be opened (nothing written) or writing failed (an existing file is kept).
// progress, when given, receives the lines written of the points' count every
// kFileProgressRecords lines and at the last.
bool WriteXyzFile(const std::string& path, const PointList& points, GridFileError* error = nullptr,
                  FileProgress::Part progress = {});

// WriteXyzFile in two steps, for a save that puts the grid file in place only once its
// other file is written too: Write makes the file whole beside the target, Commit puts it
// in place. A file not committed is dropped and the target stays as it was.
class XyzFile {
 public:
  GridFileError Write(const std::string& path, const PointList& points, FileProgress::Part progress = {});
  // False (the file dropped) when nothing was written or it cannot be put in place.
  bool Commit() { return m_written && m_file.Commit(); }

 private:
  ReplacingFile m_file;
  bool m_written = false;
};

}  // namespace varnelo
