#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace varnelo {

// An output file written through a large buffer into a temporary file beside the target.
// Only Commit, once every byte is written and the file is closed, renames it over the
// target, so a failed save (disk full, I/O error) leaves an existing file as it was.
// A target that exists but is no regular file (a device, a pipe) is written directly.
class ReplacingFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  // Written bytes the disk is asked to start on, once that many have gathered.
  static constexpr std::size_t kWritebackChunk = std::size_t{32} << 20;

  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Discard(); }

  // False when the target's folder cannot be written or the target itself could not be
  // opened for writing (a folder, a read-only file); nothing is created then.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }

  // Room for n bytes (n <= kBufferSize) at the returned position; Advance then marks the
  // bytes up to end as written. nullptr when the file is not open or writing failed, in
  // which case the file has been discarded.
  char* Reserve(std::size_t n);
  void Advance(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.get()); }
  bool Append(std::string_view text);

  // Writes the rest, syncs, closes and puts the file in place of the target. On any error
  // the file is discarded and the result is false.
  bool Commit();
  // Drops what was written: the temporary file is removed, the target stays untouched.
  void Discard();

 private:
  bool Flush();

  int m_fd = -1;
  std::string m_target;
  std::string m_tempPath;  // empty when writing straight into the target
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_used = 0;
  std::size_t m_written = 0;        // bytes handed to the file
  std::size_t m_writebackFrom = 0;  // where the next early write-back starts
};

}  // namespace varnelo
