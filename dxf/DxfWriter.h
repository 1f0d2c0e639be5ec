#pragma once

#include <cstdint>
#include <string>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "support/FileProgress.h"
#include "support/ReplacingFile.h"

namespace varnelo {

// Writes results as a minimal ASCII DXF: one ENTITIES section, layers by name only, CR LF
// line ends, coordinates with six decimals. The target is replaced only when Finish has
// written and closed everything; a failed save leaves an existing file untouched.
class DxfWriter {
 public:
  // Opens the file and writes the section start; on failure m_errorText reads
  // "Can't open file" and nothing is written.
  explicit DxfWriter(const std::string& path);
  DxfWriter(const DxfWriter&) = delete;
  DxfWriter& operator=(const DxfWriter&) = delete;
  // Finishes the file when Finish was not called (its result is lost then), unless the
  // writing did not get there whole: while an exception unwinds, or after a write operation
  // was left by one, the file is dropped and the target stays as it was.
  ~DxfWriter();

  // False once the file could not be opened, a write failed or the file was finished.
  bool IsOpen() const { return m_file.IsOpen(); }

  // Each returns false when the file is not open (appending "File not opened!" to the
  // error text) or when writing failed (the file is then dropped).
  bool WritePoints(const PointList& points);           // POINT in layer "POINTS"
  bool WritePolylines(const PolylineList& polylines);  // POLYLINE in layer "POLYLINES"
  bool WriteMesh(
      const Mesh25D& mesh);  // per face 3DFACE "FACES" + POLYLINE "TROKUTI"; vertices as POINT "DNO"

  // One contour as an LWPOLYLINE (with its subclass markers) at the given elevation (group
  // 38), closed (flag 1) or open, in the named layer. Reports no progress: a contour is one
  // record among thousands.
  bool WriteContour(const std::vector<Vector3>& vertices, double elevation, bool closed,
                    const std::string& layer);

  // Each Write call then reports the records it has written of those it is given (points;
  // polyline vertices; faces and then vertices), every kFileProgressRecords records and
  // once at its end. The part's job must outlive the writes; an empty Part stops the reports.
  // A job found cancelled at a report stops the writing: that Write call and every later
  // one return false without an error text, and Finish drops the file.
  void SetProgress(FileProgress::Part progress) { m_progress = progress; }
  bool Cancelled() const { return m_cancelled; }

  // Writes the section end and "EOF", closes the file and puts it in place of the target.
  // False when the file was not open, anything could not be written or a write operation
  // was cut short by an exception; the target then stays as it was.
  bool Finish();
  // Makes what was written so far durable ahead of Finish (ReplacingFile::SyncWritten):
  // for a pause before the last records. False, with the file dropped, on an error.
  bool SyncWritten();
  // Drops the file unfinished: the target stays as it was. For a save abandoned halfway.
  void Discard();

  std::string m_errorText;

 private:
  bool CheckOpen();
  bool Failed();
  // Lives for one write operation; when an exception leaves the operation halfway it
  // marks the file as cut short, which Finish then drops instead of putting in place.
  class Operation;
  // Counts one record; reports every kFileProgressRecords and at done == total. False when
  // the job was cancelled at this report.
  bool Count(std::uint64_t& done, std::uint64_t total) {
    ++done;
    if (m_progress && (done % kFileProgressRecords == 0 || done == total)) {
      m_progress.Advance(done, total);
      m_cancelled = m_progress.Cancelled();
    }
    return !m_cancelled;
  }

  ReplacingFile m_file;
  // The file starts in a general number format (zero is "0"); the first coordinate switches
  // it to fixed, which then also applies to the dummy zeros of polyline headers.
  bool m_fixedNumbers = false;
  bool m_finished = false;
  bool m_finishResult = false;
  bool m_operationCut = false;  // an exception left a write operation halfway
  bool m_cancelled = false;     // the progress's job was cancelled: nothing more is written
  // Exceptions already unwinding when the writer was made: more at its destruction mean the
  // writer goes with one of them.
  int m_uncaughtAtStart = 0;
  FileProgress::Part m_progress;
};

}  // namespace varnelo
