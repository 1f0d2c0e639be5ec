#include "cli/FileProgressBar.h"

namespace varnelo::cli {

LoadOutcome LoadWithProgress(Workspace& ws, const std::string& path) {
  TerminalProgress bar;
  FileProgress loading = LoadProgressBar(bar);
  return LoadInputData(ws, path, &loading);
}

}  // namespace varnelo::cli
