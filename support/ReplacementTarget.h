#pragma once

#include <string>

namespace varnelo {

// A fresh file under a temporary name beside the file it is to replace, which takes the
// target's place only at Commit, synced: a failed write leaves an existing file as it was.
// A symbolic link is followed, as opening it for writing would, and an existing file's
// permissions are kept, as rewriting it in place would.
class ReplacementTarget {
 public:
  enum class Prepared {
    kReady,        // the temporary file is open
    kRefused,      // a folder, an existing file that may not be written, or no file can be made
    kNotAFile,     // the target exists but is a device or a pipe: it can only be written into
    kNoTemporary,  // no file can be made beside the target, which exists and may be written
  };

  ReplacementTarget() = default;
  ReplacementTarget(const ReplacementTarget&) = delete;
  ReplacementTarget& operator=(const ReplacementTarget&) = delete;
  ~ReplacementTarget() { Discard(); }

  Prepared Create(const std::string& path);

  // Where the file really goes.
  const std::string& Target() const { return m_target; }
  const std::string& TemporaryPath() const { return m_temporary; }
  // The temporary file, open for writing from Create until Commit or Discard; -1 otherwise.
  int Descriptor() const { return m_fd; }

  // Syncs and closes the temporary file and renames it over the target. On any failure the
  // temporary file is removed and the result is false.
  bool Commit();
  // Removes the temporary file; the target stays untouched.
  void Discard();

 private:
  int m_fd = -1;
  std::string m_target;
  std::string m_temporary;  // empty when none is made
};

}  // namespace varnelo
