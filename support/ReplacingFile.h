#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "support/ReplacementTarget.h"

namespace varnelo {

// An output file written through a large buffer into a temporary file beside the target.
// Only Commit, once every byte is written and the file is closed, renames it over the
// target, so a failed save (disk full, I/O error) leaves an existing file as it was.
// A target that exists but is no regular file (a device, a pipe) is written in place, and
// so is an existing writable file in a folder where no file can be made: a failed save can
// then leave it changed, but it is reported all the same.
class ReplacingFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // False when the target could not be opened for writing (a folder, a read-only file) or,
  // for a new file, its folder cannot be written; nothing is created then.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }

  // Room for n bytes (n <= kBufferSize) at the returned position; Advance then marks the
  // bytes up to end as written. nullptr when the file is not open or writing failed, in
  // which case the file has been discarded.
  char* Reserve(std::size_t n);
  void Advance(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.get()); }
  bool Append(std::string_view text);

  // Writes and syncs what has been written so far, so that Commit's sync has only the rest
  // left: for a file whose last part waits for a long computation. On an error the file is
  // discarded and the result is false.
  bool SyncWritten();
  // Writes the rest, syncs, closes and puts the file in place of the target. On any error
  // the file is discarded and the result is false.
  bool Commit();
  // Drops what was written: the temporary file is removed, the target stays untouched.
  void Discard();

 private:
  // Writes the buffer's bytes to the file and empties it.
  bool Flush();
  // Whether the file is a temporary one that takes the target's place at Commit.
  bool Replacing() const { return m_fd >= 0 && m_fd == m_temporary.Descriptor(); }

  int m_fd = -1;
  ReplacementTarget m_temporary;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_used = 0;
  bool m_inPlace = false;  // an existing regular file written over, cut to length at Commit
};

}  // namespace varnelo
