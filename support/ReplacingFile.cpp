#include "support/ReplacingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace varnelo {
namespace {

// Writes every byte.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::unique_ptr<char[]> NewBuffer() {
  return std::make_unique_for_overwrite<char[]>(ReplacingFile::kBufferSize);
}

}  // namespace

ReplacingFile::ReplacingFile() = default;

ReplacingFile::~ReplacingFile() {
  Discard();
}

bool ReplacingFile::Open(const std::string& path) {
  Discard();
  switch (m_temporary.Create(path)) {
    case ReplacementTarget::Prepared::kReady:
      m_fd = m_temporary.Descriptor();
      break;
    case ReplacementTarget::Prepared::kNotAFile:
      // A device or a pipe cannot be replaced; write into it as a plain open would.
      m_fd = open(m_temporary.Target().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      break;
    case ReplacementTarget::Prepared::kNoTemporary:
      // No file can be made beside the target (a folder the user may not write to), but the
      // target itself may be written: it is then written in place, as a plain open would.
      // The old text is cut off only at Commit: a save that fails before its first buffer is
      // written leaves the file as it was.
      m_fd = open(m_temporary.Target().c_str(), O_WRONLY | O_CLOEXEC);
      m_inPlace = m_fd >= 0;
      break;
    case ReplacementTarget::Prepared::kRefused:
      break;
  }
  if (m_fd < 0) return false;
  m_buffer = NewBuffer();
  m_used = 0;
  return true;
}

char* ReplacingFile::Reserve(std::size_t n) {
  if (m_fd < 0) return nullptr;
  if (kBufferSize - m_used < n && !Flush()) {
    Discard();
    return nullptr;
  }
  return m_buffer.get() + m_used;
}

bool ReplacingFile::Append(std::string_view text) {
  while (!text.empty()) {
    const std::size_t chunk = text.size() < kBufferSize ? text.size() : kBufferSize;
    char* out = Reserve(chunk);
    if (out == nullptr) return false;
    std::memcpy(out, text.data(), chunk);
    Advance(out + chunk);
    text.remove_prefix(chunk);
  }
  return true;
}

bool ReplacingFile::Flush() {
  if (!WriteAll(m_fd, m_buffer.get(), m_used)) return false;
  m_used = 0;
  return true;
}

bool ReplacingFile::SyncWritten() {
  if (m_fd < 0) return false;
  if (!Replacing() && !m_inPlace) return true;  // a pipe or a device: nothing to sync
  // A failed sync is reported once; a later one could succeed, so the file goes now.
  if (!Flush() || fdatasync(m_fd) != 0) {
    Discard();
    return false;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (m_fd < 0) return false;
  bool ok = Flush();
  m_buffer.reset();
  const bool replacing = Replacing();
  const int fd = m_fd;
  m_fd = -1;
  if (replacing) {
    if (ok) return m_temporary.Commit();
    m_temporary.Discard();
    return false;
  }
  if (ok && m_inPlace) {
    const off_t end = lseek(fd, 0, SEEK_CUR);
    ok = end >= 0 && ftruncate(fd, end) == 0;
    // Delayed write errors (a full disk under write-back caching) show up at fsync or close.
    if (ok) ok = fsync(fd) == 0;
  }
  m_inPlace = false;
  if (close(fd) != 0) ok = false;
  return ok;
}

void ReplacingFile::Discard() {
  if (Replacing()) {
    m_temporary.Discard();
  } else if (m_fd >= 0) {
    close(m_fd);
  }
  m_fd = -1;
  m_buffer.reset();
  m_used = 0;
  m_inPlace = false;
}

}  // namespace varnelo
