/*
 * Hands out a file's lines as views into one heap buffer. Next looks for a line feed between m_pos
 * and m_end and calls Refill when there is none; Refill moves the unread bytes to the front and
 * reads behind them, which is why an earlier view does not outlive the next call.
 */
#include "import/TextLines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace varnelo {

TextLines::TextLines(const std::string& path, std::size_t bufferSize, FileProgress::Part progress)
    : m_file(std::fopen(path.c_str(), "rb")), m_progress(progress) {
  if (!m_file) return;
  struct stat info {};
  if (fstat(fileno(m_file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    m_fileSize = static_cast<std::uint64_t>(info.st_size);
  }
  m_bufferSize = std::max<std::size_t>(bufferSize, 1);
  m_buffer = std::make_unique_for_overwrite<char[]>(m_bufferSize);
  m_pos = m_end = m_buffer.get();
}

bool TextLines::Refill() {
  if (m_drained || m_cancelled) return false;
  const std::size_t kept = static_cast<std::size_t>(m_end - m_pos);
  // The unread bytes fill the whole buffer, so the line is longer than it. With 4 bytes and a line
  // of 10 the size goes to 8, then 16. The copy comes before the assignment, which frees the
  // memory m_pos points into.
  if (kept == m_bufferSize) {
    auto grown = std::make_unique_for_overwrite<char[]>(2 * m_bufferSize);
    std::memcpy(grown.get(), m_pos, kept);
    m_buffer = std::move(grown);
    m_bufferSize *= 2;
  } else if (kept != 0) {
    std::memmove(m_buffer.get(), m_pos, kept);
  }
  m_pos = m_buffer.get();
  m_end = m_pos + kept;
  const std::size_t count = std::fread(m_buffer.get() + kept, 1, m_bufferSize - kept, m_file.get());
  if (count == 0) {
    // A read error ends the data like the end of the file does.
    m_drained = true;
    return false;
  }
  m_end += count;
  m_read += count;
  if (m_progress) {
    // A file that grew since it was opened is shown as complete.
    if (m_fileSize != 0) m_progress.Advance(std::min(m_read, m_fileSize), m_fileSize);
    if (m_progress.Cancelled()) {
      m_cancelled = true;
      return false;
    }
  }
  return true;
}

bool TextLines::Next(std::string_view& line) {
  if (!m_file || m_cancelled) return false;
  std::size_t searched = 0;  // bytes already known to hold no line feed
  for (;;) {
    const char* start = m_pos + searched;
    const auto* feed =
        static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(m_end - start)));
    if (feed != nullptr) {
      std::size_t length = static_cast<std::size_t>(feed - m_pos);
      m_consumed += length + 1;
      // The length test keeps feed[-1] from reaching before the buffer when an empty line stands
      // at its front.
      if (length != 0 && feed[-1] == '\r') --length;
      line = std::string_view(m_pos, length);
      m_pos = feed + 1;
      ++m_lineNumber;
      return true;
    }
    // Kept as an offset from m_pos, since Refill may move the bytes or replace the buffer.
    searched = static_cast<std::size_t>(m_end - m_pos);
    if (!Refill()) break;
  }
  if (m_cancelled || m_pos == m_end) return false;
  std::size_t length = static_cast<std::size_t>(m_end - m_pos);
  m_consumed += length;
  if (m_pos[length - 1] == '\r') --length;
  line = std::string_view(m_pos, length);
  m_pos = m_end;
  ++m_lineNumber;
  return true;
}

}  // namespace varnelo
