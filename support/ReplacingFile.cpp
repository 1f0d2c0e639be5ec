#include "support/ReplacingFile.h"
#include "support/HelperThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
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

// Written bytes the disk is asked to start on, once that many have gathered: a large file
// then goes to the disk while the rest is made, instead of all of it at the final sync.
constexpr std::size_t kWritebackChunk = std::size_t{32} << 20;

// Turns direct writes on or off for an open file; false when the file system refuses.
bool SetDirect(int fd, bool on) {
#if defined(__linux__) && defined(O_DIRECT)
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
#else
  (void)fd;
  return !on;
#endif
}

// Writes every byte. A direct write the file system refuses after all (EINVAL) is made
// again through the page cache, and so is everything after it.
bool WriteAll(int fd, const char* data, std::size_t size, bool& direct) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EINVAL && direct && SetDirect(fd, false)) {
        direct = false;
        continue;
      }
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

char* NewBuffer() {
  auto* buffer =
      static_cast<char*>(std::aligned_alloc(ReplacingFile::kDirectBlock, ReplacingFile::kBufferCapacity));
  if (buffer == nullptr) throw std::bad_alloc();
  return buffer;
}

}  // namespace

// Writes the buffers it is handed, one at a time, on a thread of its own.
class ReplacingFile::Writer {
 public:
  Writer(int fd, bool writeback, bool direct) : m_fd(fd), m_writeback(writeback), m_direct(direct) {}
  ~Writer() { Stop(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Starts the thread; false when there is none to be had.
  bool Start() {
    return m_thread.Start([this] { Run(); });
  }

  // Waits until the last buffer is written; false when any write failed.
  bool WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_data == nullptr; });
    return !m_failed;
  }

  // Hands over a buffer; the writer must be idle, and the buffer stays untouched until it is.
  void Write(const char* data, std::size_t size) {
    {
      const std::lock_guard lock(m_mutex);
      m_data = data;
      m_size = size;
    }
    m_changed.notify_all();
  }

  // Lets the last buffer finish and ends the thread.
  bool Stop() {
    if (!m_thread.IsRunning()) return !m_failed;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_data == nullptr; });
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.Join();
    return !m_failed;
  }

  // The same work on the calling thread, for when no thread could be started.
  bool WriteNow(const char* data, std::size_t size) {
    std::size_t done = 0;
    if (m_direct && size % kDirectBlock != 0) {
      // Only the file's end is not a whole block: the blocks before it go directly, the
      // rest through the page cache.
      done = size - size % kDirectBlock;
      if (!WriteAll(m_fd, data, done, m_direct)) return false;
      if (m_direct && SetDirect(m_fd, false)) m_direct = false;
    }
    if (!WriteAll(m_fd, data + done, size - done, m_direct)) return false;
    StartWriteback(size);
    return true;
  }

 private:
  void Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_data != nullptr || m_stop; });
      if (m_data == nullptr) return;
      const char* data = m_data;
      const std::size_t size = m_size;
      lock.unlock();
      const bool ok = WriteNow(data, size);
      lock.lock();
      if (!ok) m_failed = true;
      m_data = nullptr;
      m_changed.notify_all();
    }
  }

  void StartWriteback(std::size_t size) {
    m_written += size;
#if defined(__linux__)
    if (m_writeback && m_written - m_writebackFrom >= kWritebackChunk) {
      (void)sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom),
                            static_cast<off_t>(m_written - m_writebackFrom), SYNC_FILE_RANGE_WRITE);
      m_writebackFrom = m_written;
    }
#endif
  }

  const int m_fd;
  const bool m_writeback;  // only for a temporary file, which is synced at the end anyway
  bool m_direct;           // the file takes direct writes
  std::size_t m_written = 0;
  std::size_t m_writebackFrom = 0;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  const char* m_data = nullptr;  // the buffer being written, nullptr when idle
  std::size_t m_size = 0;
  bool m_failed = false;
  bool m_stop = false;
  HelperThread m_thread;
};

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
      m_buffer.reset(NewBuffer());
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
    m_buffer.reset(NewBuffer());
    m_used = 0;
    return true;
  }
  // Replacing an existing file keeps its permissions, as rewriting it in place would.
  if (keepMode) (void)fchmod(m_fd, st.st_mode & 07777);
  m_buffer.reset(NewBuffer());
  m_used = 0;
  return true;
}

char* ReplacingFile::Reserve(std::size_t n) {
  if (m_fd < 0) return nullptr;
  if (kBufferCapacity - m_used < n && !Flush(false)) {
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

bool ReplacingFile::Flush(bool last) {
  if (m_used == 0) return m_writer == nullptr || m_writer->WaitIdle();
  if (m_writer == nullptr) {
    // A file of more than one buffer goes past the page cache: filling the cache costs the
    // time and memory of fresh pages, and a temporary file is synced at the end anyway.
    m_direct = !last && !m_tempPath.empty() && SetDirect(m_fd, true);
    m_writer = std::make_unique<Writer>(m_fd, !m_tempPath.empty(), m_direct);
    if (!last && m_writer->Start()) m_spare.reset(NewBuffer());
  }
  // Direct writes take whole blocks: the part of a block at the end waits for the next buffer.
  const std::size_t handed = m_direct && !last ? m_used - m_used % kDirectBlock : m_used;
  const std::size_t kept = m_used - handed;
  if (m_spare == nullptr) {  // no thread: written here
    if (!m_writer->WriteNow(m_buffer.get(), handed)) return false;
    std::memmove(m_buffer.get(), m_buffer.get() + handed, kept);
  } else {
    if (!m_writer->WaitIdle()) return false;
    m_writer->Write(m_buffer.get(), handed);
    std::memcpy(m_spare.get(), m_buffer.get() + handed, kept);
    std::swap(m_buffer, m_spare);
  }
  m_used = kept;
  return true;
}

bool ReplacingFile::StopWriter() {
  if (m_writer == nullptr) return true;
  const bool ok = m_writer->Stop();
  m_writer.reset();
  m_spare.reset();
  return ok;
}

bool ReplacingFile::SyncWritten() {
  if (m_fd < 0) return false;
  if (m_tempPath.empty() && !m_inPlace) return true;  // a pipe or a device: nothing to sync
  // A failed sync is reported once; a later one could succeed, so the file goes now.
  if ((m_writer != nullptr && !m_writer->WaitIdle()) || fdatasync(m_fd) != 0) {
    Discard();
    return false;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (m_fd < 0) return false;
  bool ok = Flush(true);
  ok = StopWriter() && ok;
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
  (void)StopWriter();  // before the file and the buffers go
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
  m_direct = false;
  m_inPlace = false;
}

}  // namespace varnelo
