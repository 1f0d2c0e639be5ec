#include "support/ReplacementTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

ReplacementTarget::Prepared ReplacementTarget::Create(const std::string& path) {
  Discard();
  m_target.clear();
  if (path.empty() || path.back() == '/') return Prepared::kRefused;

  m_target = ResolveTarget(path);
  bool exists = false;
  struct stat st {};
  if (stat(m_target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Prepared::kRefused;
    if (!S_ISREG(st.st_mode)) return Prepared::kNotAFile;
    // A file that could not be opened for writing is not replaced either.
    if (access(m_target.c_str(), W_OK) != 0) return Prepared::kRefused;
    exists = true;
  } else if (errno != ENOENT) {
    return Prepared::kRefused;
  }

  const std::size_t slash = m_target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
  const std::string name = m_target.substr(folder.size()).substr(0, kMaxTempNameBase);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string temporary = folder + "." + name + "." + TempSuffix() + ".tmp";
    // Mode 0666 lets the umask decide, as for any newly created file.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temporary = std::move(temporary);
      break;
    }
    if (errno != EEXIST) break;
  }
  if (m_fd < 0) return exists ? Prepared::kNoTemporary : Prepared::kRefused;
  if (exists) (void)fchmod(m_fd, st.st_mode & 07777);
  return Prepared::kReady;
}

bool ReplacementTarget::Commit() {
  if (m_fd < 0) return false;
  // Delayed write errors (a full disk under write-back caching) show up at fsync or close.
  bool ok = fsync(m_fd) == 0;
  if (close(m_fd) != 0) ok = false;
  m_fd = -1;
  if (ok && rename(m_temporary.c_str(), m_target.c_str()) != 0) ok = false;
  if (!ok) unlink(m_temporary.c_str());
  m_temporary.clear();
  return ok;
}

void ReplacementTarget::Discard() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

}  // namespace varnelo
