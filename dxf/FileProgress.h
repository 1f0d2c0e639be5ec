#pragma once

#include <algorithm>
#include <cstdint>

namespace varnelo {

// Told how far a long file read or write has come, so that a caller can show it. The
// reader reports bytes read of the file's size once per buffer it fills; the writers report
// records written of the records to write every kFileProgressRecords records and at the
// end. Within one pass or one write call, done never decreases and ends at total when the
// pass or call completes.
class FileProgress {
 public:
  virtual ~FileProgress() = default;
  virtual void Advance(std::uint64_t done, std::uint64_t total) = 0;
};

inline constexpr std::uint64_t kFileProgressRecords = 4096;

// One part of a longer job reported on the whole: the part's done counts from offset, and
// every report carries the whole's total. For a load's two reader passes or a save that
// writes several lists and files, shown as one bar.
class FileProgressPart final : public FileProgress {
 public:
  FileProgressPart(FileProgress& whole, std::uint64_t offset, std::uint64_t wholeTotal)
      : m_whole(whole), m_offset(offset), m_wholeTotal(wholeTotal) {}
  void Advance(std::uint64_t done, std::uint64_t total) override {
    m_whole.Advance(std::min(m_offset + std::min(done, total), m_wholeTotal), m_wholeTotal);
  }

 private:
  FileProgress& m_whole;
  std::uint64_t m_offset;
  std::uint64_t m_wholeTotal;
};

}  // namespace varnelo
