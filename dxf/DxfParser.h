#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "geometry/InputData.h"
#include "support/FileProgress.h"

namespace varnelo {

// Takes points and 2.5D polylines out of an ASCII DXF file. It is a token scanner, not a
// DXF parser: it reads white-space-separated tokens and reacts to subclass markers, a few
// entity names and group codes, so files written without subclass markers give nothing.
//
// The file is read through one buffer; a token or number that straddles its boundary is
// carried to its front and read in one piece, so both may be of any length. Each pass
// rewinds and reads the whole file.
class DxfParser {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

  static constexpr const char* kCantOpenFile = "Can't open file";
  static constexpr const char* kFileNotOpened = "File not opened!";
  static constexpr const char* kErrorReadingPointVertex = "Error reading point vertex!";
  static constexpr const char* kErrorReadingPolylineHeader = "Error reading polyline header!";
  static constexpr const char* kErrorBlockNotFinished = "Error - block not finished!";

  // bufferSize is the size of the read buffer (at least 1 byte); small sizes only serve tests.
  explicit DxfParser(const std::string& path, std::size_t bufferSize = kDefaultBufferSize);
  ~DxfParser();
  DxfParser(const DxfParser&) = delete;
  DxfParser& operator=(const DxfParser&) = delete;

  bool IsOpen() const { return m_file != nullptr; }

  // The file's size when it was opened; 0 for a file without one (a pipe).
  std::uint64_t FileSize() const { return m_fileSize; }

  // Receives, after each buffer read, the bytes read in this pass of FileSize(); a pass that
  // reaches the end of the file ends with FileSize(). Not called for a file without a size.
  // The part's job must outlive the passes; an empty Part stops the reports.
  void SetProgress(FileProgress::Part progress) { m_progress = progress; }

  // Append what the file holds; true when the pass reached the end of the file, false on
  // an error (message appended to m_errorText). Objects read before an error stay; the one
  // being read is dropped. Where a number is due but none begins, or it overflows, the pass
  // ends with its error, so no NaN or infinity is ever read. A POLYLINE that reaches its
  // SEQEND before any VERTEX is an empty polyline.
  bool ReadPoints(PointList& points);
  bool ReadPolylines(PolylineList& polylines);

  // Reads tokens until one equals t; false at the end of the file.
  bool FindToken(std::string_view t);
  // Reads exactly one token and tells whether it equals t; false at the end of the file.
  bool ExpectToken(std::string_view t);

  std::string m_errorText;

 private:
  enum class NumberRead { kOk, kNotANumber, kEndOfFile };
  enum class PolylineRead { kDone, kEndOfFile, kError };

  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  bool Fail(const char* message);
  PolylineRead FailPolyline(const char* message);
  void Rewind();
  bool Refill();
  bool RefillKeeping(const char*& start);
  [[gnu::cold, gnu::noinline]] void ReportProgress();
  void SkipWhiteSpace();
  // Moves to the next token start that the test accepts; false at the end of the file.
  template <typename Test>
  bool SkipToTokenStart(const Test& test);
  void ReadToken(std::size_t keep);
  NumberRead ReadNumber(double& value);
  NumberRead ReadCount(std::size_t& value);

  PolylineRead Read2dPolyline(PolylineList& polylines, const std::string& layer);
  PolylineRead ReadLightweightPolyline(PolylineList& polylines, const std::string& layer);

  std::unique_ptr<std::FILE, FileCloser> m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_bufferSize = 0;
  const char* m_pos = nullptr;  // next unread byte
  const char* m_end = nullptr;  // end of the bytes in the buffer
  bool m_fileDrained = false;   // the file has no more bytes to give
  bool m_eof = false;           // an earlier read met the end of the file
  std::uint64_t m_fileSize = 0;
  std::uint64_t m_passBytes = 0;  // bytes read since the last rewind
  FileProgress::Part m_progress;

  std::string_view m_token;  // the last token read; valid until the next read
};

}  // namespace varnelo
