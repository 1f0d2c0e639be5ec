#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace varnelo {

// An output file written through a large buffer into a temporary file beside the target.
// Once a first buffer is full, a thread of its own writes each full buffer while the next
// one is filled, past the page cache where the file system allows it.
// Only Commit, once every byte is written and the file is closed, renames it over the
// target, so a failed save (disk full, I/O error) leaves an existing file as it was.
// A target that exists but is no regular file (a device, a pipe) is written in place, and
// so is an existing writable file in a folder where no file can be made: a failed save can
// then leave it changed, but it is reported all the same.
class ReplacingFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  // Direct writes (past the page cache) take whole blocks of this size from memory aligned
  // to it, at offsets that are multiples of it.
  static constexpr std::size_t kDirectBlock = 4096;
  // A buffer also holds the part of a block that direct writes carry over to the next one.
  static constexpr std::size_t kBufferCapacity = kBufferSize + kDirectBlock;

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

  // Syncs what has been handed to the writing thread so far, so that Commit's sync has
  // only the rest left: for a file whose last part waits for a long computation. On an
  // error the file is discarded and the result is false.
  bool SyncWritten();
  // Writes the rest, syncs, closes and puts the file in place of the target. On any error
  // the file is discarded and the result is false.
  bool Commit();
  // Drops what was written: the temporary file is removed, the target stays untouched.
  void Discard();

 private:
  class Writer;

  // Writes the buffer: by the writing thread, which starts with the first full buffer,
  // unless this is the last one of a file that has none.
  bool Flush(bool last);
  // Waits for the writing thread, if any, to finish and stop: false when a write failed.
  bool StopWriter();

  struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
  };
  using Buffer = std::unique_ptr<char[], FreeBuffer>;

  int m_fd = -1;
  std::string m_target;
  std::string m_tempPath;  // empty when writing straight into the target
  Buffer m_buffer;
  Buffer m_spare;  // the buffer being written meanwhile
  std::size_t m_used = 0;
  bool m_direct = false;   // whole blocks are written past the page cache
  bool m_inPlace = false;  // an existing regular file written over, cut to length at Commit
  std::unique_ptr<Writer> m_writer;
};

}  // namespace varnelo
