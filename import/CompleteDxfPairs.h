#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "support/FileProgress.h"

namespace varnelo {

// Reads an ASCII DXF file as what it is made of: group code / value pairs, two lines each.
// Both lines are trimmed of blanks, tabs and the CR of CR LF line ends; the code must be an
// integer. The file is read through one buffer; a line that runs into its end is carried to
// its front, and the buffer grows for a line longer than itself up to kMaxLineBytes.
//
// The reader holds one pair at a time (the current pair). Next moves on; it returns false at
// the end of the data and on an error, which Failed then tells, with Message saying why and
// on which line. Once failed, the reader stays failed and Next keeps returning false.
class DxfPairReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;
  // No group of a drawing comes near this: a longer line means the file is not a drawing.
  static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

  static constexpr const char* kCantOpenFile = "Can't open file";
  static constexpr const char* kCancelled = "Cancelled";

  // Opens path; check IsOpen (Message says "Can't open file" otherwise). bufferSize: the
  // read buffer's first size, at least 2 bytes; small sizes only serve tests.
  explicit DxfPairReader(const std::string& path, std::size_t bufferSize = kDefaultBufferSize);
  DxfPairReader(const DxfPairReader&) = delete;
  DxfPairReader& operator=(const DxfPairReader&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // The file's size when it was opened; 0 for a file without one (a pipe).
  std::uint64_t FileSize() const { return m_fileSize; }

  // Receives the bytes read of FileSize() after each buffer read. A job found cancelled
  // there fails the read with the message "Cancelled". An empty Part stops the reports.
  void SetProgress(FileProgress::Part progress) { m_progress = progress; }

  // Moves to the next pair; false at the end of the file (also after a last code line
  // without its value) or on an error.
  bool Next();
  // Whether there is a current pair: Next was called and returned true.
  bool HasPair() const { return m_hasPair; }

  int Code() const { return m_code; }
  // The value, trimmed; valid until the next call of Next.
  std::string_view Value() const { return m_value; }
  bool Is(int code, std::string_view value) const { return m_code == code && m_value == value; }

  // The value as a decimal number (an optional sign, digits with at most one ".", an
  // optional exponent), exactly rounded. Anything else, or a number beyond the range of a
  // double, fails the read with a message naming the line.
  bool Number(double& value);
  // The value as a decimal integer (an optional sign, digits) within the range of int.
  bool Integer(int& value);

  // Fails the read with "line N: what", N being the current value's line. Returns false.
  bool Fail(std::string_view what);

  bool Failed() const { return m_failed; }
  const std::string& Message() const { return m_message; }
  // Bytes of the file read so far.
  std::uint64_t BytesRead() const { return m_bytesRead; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  bool NextLine(std::string_view& line);
  [[gnu::noinline]] bool NextLineAcrossRefill(std::string_view& line);
  bool Refill(const char*& start, const char*& scanFrom);
  bool FailWith(std::string message);

  std::unique_ptr<std::FILE, FileCloser> m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_bufferSize = 0;
  const char* m_pos = nullptr;  // next unread byte
  const char* m_end = nullptr;  // end of the bytes in the buffer
  bool m_drained = false;       // the file has no more bytes to give
  bool m_started = false;       // the first line was read (and a byte order mark passed over)
  bool m_failed = false;
  std::uint64_t m_fileSize = 0;
  std::uint64_t m_bytesRead = 0;
  std::uint64_t m_pairs = 0;  // pairs read: the current value is on line 2 * m_pairs
  FileProgress::Part m_progress;
  std::string m_message;

  bool m_hasPair = false;
  int m_code = 0;
  std::string_view m_value;
};

}  // namespace varnelo
