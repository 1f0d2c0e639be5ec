#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "import/ImportedData.h"
#include "support/FileProgress.h"

namespace varnelo {

// Text point files (.xyz .txt .csv .pts): one point a line.
//
// - Lines end in LF or CR LF, the last one possibly without; a UTF-8 byte order mark at the
//   start is passed over. Blank lines and comments (a line whose first non-blank is "#")
//   are skipped everywhere.
// - Delimiter: found on the first line that is neither: a comma if it has one, else a
//   semicolon if it has one, else white space (any run of blanks and tabs is one delimiter).
//   With a comma or semicolon, fields are taken off their surrounding blanks, and a field
//   in double quotes may hold the delimiter. A field in double quotes is read without them.
// - Header: without a column order, that first line is a header when one of its fields
//   names a column (any case): x, easting, east, e for X; y, northing, north, n for Y; z,
//   elevation, elev, height, h for Z. Its other fields (point number, code, description)
//   are not read. The data's delimiter is then found on the line after it.
// - Without a header, a first line of 3 fields makes the columns X Y Z; any other count
//   needs a column order (see ParseColumnOrder), and without one the read fails with a
//   message naming `--columns`. A column order also overrides a header: the first line is
//   then data like every other, and a bad line when it does not read.
// - A line that cannot be read (too few fields, a field that is not a number) stops
//   nothing: its number (from 1) and why go to out.report.badLines in file order.
// - A file without any point is read, with 0 points.
//
// Points are appended to out.points in file order. Progress: the bytes read of the file's
// size, after each buffer read; when the job is cancelled the read stops and fails with
// kReadCancelledText. On failure (ok false) `out` is to be discarded.

inline constexpr std::size_t kPointFileBufferSize = std::size_t{4} << 20;

// Why a point file needs a column order, for a dialog that asks for it: the line (from 1)
// that left the columns open and its number of fields. Set only by a read that failed for
// want of a column order (columns 0 otherwise).
struct PointFileColumnsNeeded {
  std::size_t columns = 0;
  std::uint64_t line = 0;
};

// columns: a column order ("PNEZD", "XYZ", ...; see ParseColumnOrder) or empty for a
// header or three columns X Y Z. bufferSize is the size of the read buffer (at least 1
// byte; a line longer than it grows it); small sizes only serve tests.
ImportOutcome ReadPointFile(const std::string& path, const std::string& columns, ImportedData& out,
                            FileProgress::Part progress = {}, PointFileColumnsNeeded* needed = nullptr,
                            std::size_t bufferSize = kPointFileBufferSize);

// ReadPointFile without keeping the points: each point goes to take(x, y, z) in file order
// as it is read, and the lines not read to report.badLines, so that the memory used is the
// read buffer (bufferSize bytes, or the longest line) whatever the file's size.
ImportOutcome StreamPointFile(const std::string& path, const std::string& columns,
                              const std::function<void(double x, double y, double z)>& take,
                              ImportReport& report, FileProgress::Part progress = {},
                              PointFileColumnsNeeded* needed = nullptr,
                              std::size_t bufferSize = kPointFileBufferSize);

}  // namespace varnelo
