#pragma once

// Helpers for tests of the file writers: a scratch folder, whole-file reads, and a way to
// make writes fail the way a full disk does.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/common/ScratchFolder.h"

namespace varnelo::testing {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The lines, each ended by CR LF, as one text.
inline std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Splits a text into its CR LF lines; a bare LF or CR, or bytes after the last line end,
// fail the test.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "bytes after the last CR LF: " << text.substr(start);
      break;
    }
    std::string line = text.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "stray line end in: " << line;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// While alive, writing a regular file beyond `bytes` fails with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_active) ADD_FAILURE() << "cannot lower the file size limit";
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    if (m_active) setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  bool m_active = false;
  void (*m_oldHandler)(int) = SIG_DFL;
};

// Permission bits stop nobody with full privileges; such tests say so and skip.
inline bool RunningPrivileged() {
  return geteuid() == 0;
}

// While alive, the calling thread reaches files as an unprivileged user where the process
// is privileged: its file system user and group ids become those of "nobody", which drops
// the privilege of passing permission checks. Files the thread opens keep that access;
// other threads are not touched. Active is false when the ids could not be changed.
class UnprivilegedFiles {
 public:
  static constexpr uid_t kNobody = 65534;

  UnprivilegedFiles() {
    if (!RunningPrivileged()) {
      m_active = true;
      return;
    }
    m_oldGid = static_cast<gid_t>(setfsgid(kNobody));
    m_oldUid = static_cast<uid_t>(setfsuid(kNobody));
    m_changed = true;
    // setfsuid answers with the previous id whether or not it changed anything: ask again.
    m_active = static_cast<uid_t>(setfsuid(kNobody)) == kNobody;
  }
  UnprivilegedFiles(const UnprivilegedFiles&) = delete;
  UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;
  ~UnprivilegedFiles() {
    if (!m_changed) return;
    setfsuid(m_oldUid);
    setfsgid(m_oldGid);
  }

  bool Active() const { return m_active; }

 private:
  bool m_active = false;
  bool m_changed = false;
  uid_t m_oldUid = 0;
  gid_t m_oldGid = 0;
};

}  // namespace varnelo::testing
