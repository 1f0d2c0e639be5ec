#pragma once

#include <cstdint>
#include <string>

#include "cli/TerminalProgress.h"
#include "dxf/FileProgress.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

// A load or save on the terminal bar: the status text and the share done. Small jobs are
// over before a bar could be read, so a job whose total stays below minimumTotal draws
// nothing.
class FileProgressBar final : public FileProgress {
 public:
  FileProgressBar(TerminalProgress& bar, const char* status, std::uint64_t minimumTotal);

  void Advance(std::uint64_t done, std::uint64_t total) override;

  // Loads of files from this size on show a bar; the reader's two passes count twice the size.
  static constexpr std::uint64_t kLoadBytes = std::uint64_t{4} << 20;
  // Saves of this many records (points, vertices, faces, grid lines) and more show a bar.
  static constexpr std::uint64_t kSaveRecords = 100000;

  static constexpr const char* kLoadingStatus = "Loading...";
  static constexpr const char* kSavingStatus = "Saving...";

 private:
  static constexpr int kSteps = 1000;

  TerminalProgress& m_bar;
  std::string m_status;
  std::uint64_t m_minimumTotal;
  bool m_started = false;
};

// The bar for a load: LoadInputData reports both passes, twice the file's size.
inline FileProgressBar LoadProgressBar(TerminalProgress& bar) {
  return FileProgressBar(bar, FileProgressBar::kLoadingStatus, 2 * FileProgressBar::kLoadBytes);
}

inline FileProgressBar SaveProgressBar(TerminalProgress& bar) {
  return FileProgressBar(bar, FileProgressBar::kSavingStatus, FileProgressBar::kSaveRecords);
}

// LoadInputData with the bar on stderr for a large file; the bar's line is ended before
// returning, so warnings start on a line of their own.
LoadOutcome LoadWithProgress(Workspace& ws, const std::string& path);

}  // namespace varnelo::cli
