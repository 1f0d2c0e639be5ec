#pragma once

#include <cstdint>
#include <string>

#include "cli/TerminalProgress.h"
#include "support/FileProgress.h"
#include "support/StatusTexts.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

// A load or save on the terminal bar: the status text and the share done. Small jobs are
// over before a bar could be read, so a job whose total stays below its minimum draws
// nothing.
struct FileProgressBar {
  // Loads of files from this size on show a bar; the reader's two passes count twice the size.
  static constexpr std::uint64_t kLoadBytes = std::uint64_t{4} << 20;
  // Saves of this many records (points, vertices, faces, grid lines) and more show a bar.
  static constexpr std::uint64_t kSaveRecords = 100000;
};

// The bar for a load: LoadInputData reports both passes, twice the file's size.
inline FileProgress LoadProgressBar(TerminalProgress& bar) {
  return FileProgress(bar, kLoadingStatus, 2 * FileProgressBar::kLoadBytes);
}

inline FileProgress SaveProgressBar(TerminalProgress& bar) {
  return FileProgress(bar, kSavingStatus, FileProgressBar::kSaveRecords);
}

// LoadInputData with the bar on stderr for a large file; the bar's line is ended before
// returning, so warnings start on a line of their own.
LoadOutcome LoadWithProgress(Workspace& ws, const std::string& path, const ImportOptions& options = {});

// What a load has to say on stderr: "Error opening file!" or why the source could not be
// read (kExitFailure), else each of the drawing reader's messages, the source's warnings, a
// count of the lines not read and the hint at --dxf-3d as "warning:" lines (kExitOk).
int WarnAboutLoad(const LoadOutcome& outcome);

}  // namespace varnelo::cli
