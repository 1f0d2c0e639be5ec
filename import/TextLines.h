#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "support/FileProgress.h"

namespace varnelo {

// The lines of a text file, read through one buffer of large reads: each line without its
// end (LF or CR LF); a last line without a line feed counts, an empty end does not. A line
// that does not fit in the buffer grows it.
class TextLines {
 public:
  // Reports the bytes read of the file's size to progress after each read, and stops (as at
  // the end of the file, with Cancelled() true) once progress's job is cancelled.
  TextLines(const std::string& path, std::size_t bufferSize, FileProgress::Part progress);
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // The file's size when it was opened; 0 for a file without one (a pipe).
  std::uint64_t FileSize() const { return m_fileSize; }
  // The bytes of the lines given so far, their line ends included.
  std::uint64_t Consumed() const { return m_consumed; }
  bool Cancelled() const { return m_cancelled; }

  // The next line, valid until the next call; false at the end of the file.
  bool Next(std::string_view& line);
  // The number (from 1) of the line Next gave last.
  std::uint64_t LineNumber() const { return m_lineNumber; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // Moves the unread bytes to the front and reads after them; false when nothing came.
  bool Refill();

  std::unique_ptr<std::FILE, FileCloser> m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_bufferSize = 0;
  const char* m_pos = nullptr;
  const char* m_end = nullptr;
  bool m_drained = false;
  bool m_cancelled = false;
  std::uint64_t m_fileSize = 0;
  std::uint64_t m_read = 0;
  std::uint64_t m_consumed = 0;
  std::uint64_t m_lineNumber = 0;
  FileProgress::Part m_progress;
};

}  // namespace varnelo
