#include "support/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace varnelo {
namespace {

constexpr std::size_t kMaxTempNameBase = 200;  // keeps "." + name + suffix within NAME_MAX
constexpr int kTempNameAttempts = 100;

// Six characters that differ from call to call and from process to process; O_EXCL makes
// the name unique, this only keeps collisions rare.
std::string TempSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= static_cast<std::uint64_t>(getpid()) << 32;
  x += counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(6, ' ');
  for (char& c : s) {
    c = kAlphabet[x % 62];
    x /= 62;
  }
  return s;
}

// Where the file really goes: a symbolic link is followed, as opening it for writing would.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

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
  if (path.empty() || path.back() == '/') return false;

  m_target = ResolveTarget(path);
  bool keepMode = false;
  struct stat st {};
  if (stat(m_target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe cannot be replaced; write into it as a plain open would.
      m_fd = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (m_fd < 0) return false;
      m_buffer = NewBuffer();
      return true;
    }
    // A file that could not be opened for writing is not replaced either.
    if (access(m_target.c_str(), W_OK) != 0) return false;
    keepMode = true;
  } else if (errno != ENOENT) {
    return false;
  }

  const std::size_t slash = m_target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
  const std::string name = m_target.substr(folder.size()).substr(0, kMaxTempNameBase);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string temp = folder + "." + name + "." + TempSuffix() + ".tmp";
    // Mode 0666 lets the umask decide, as for any newly created file.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_tempPath = std::move(temp);
      break;
    }
    if (errno != EEXIST) break;
  }
  if (m_fd < 0) {
    // No file can be made beside the target (a folder the user may not write to), but the
    // target itself may be writable: it is then written in place, as a plain open would.
    if (!keepMode) return false;
    m_fd = open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0) return false;
    // The old text is cut off only at Commit: a save that fails before its first buffer is
    // written leaves the file as it was.
    m_inPlace = true;
    m_buffer = NewBuffer();
    m_used = 0;
    return true;
  }
  // Replacing an existing file keeps its permissions, as rewriting it in place would.
  if (keepMode) (void)fchmod(m_fd, st.st_mode & 07777);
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
  if (m_tempPath.empty() && !m_inPlace) return true;  // a pipe or a device: nothing to sync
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
  if (ok && m_inPlace) {
    const off_t end = lseek(m_fd, 0, SEEK_CUR);
    ok = end >= 0 && ftruncate(m_fd, end) == 0;
  }
  // Delayed write errors (a full disk under write-back caching) show up at fsync or close.
  if (ok && (m_inPlace || !m_tempPath.empty())) ok = fsync(m_fd) == 0;
  m_inPlace = false;
  const int fd = m_fd;
  m_fd = -1;
  m_buffer.reset();
  if (close(fd) != 0) ok = false;
  if (m_tempPath.empty()) return ok;
  if (ok && rename(m_tempPath.c_str(), m_target.c_str()) != 0) ok = false;
  if (!ok) unlink(m_tempPath.c_str());
  m_tempPath.clear();
  return ok;
}

void ReplacingFile::Discard() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
  m_buffer.reset();
  m_used = 0;
  m_inPlace = false;
}

}  // namespace varnelo
