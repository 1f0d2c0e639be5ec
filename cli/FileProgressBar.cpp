#include "cli/FileProgressBar.h"

namespace varnelo::cli {

FileProgressBar::FileProgressBar(TerminalProgress& bar, const char* status, std::uint64_t minimumTotal)
    : m_bar(bar), m_status(status), m_minimumTotal(minimumTotal) {}

void FileProgressBar::Advance(std::uint64_t done, std::uint64_t total) {
  if (total < m_minimumTotal || total == 0) return;
  if (!m_started) {
    m_bar.SetStatusText(m_status.c_str());
    m_bar.SetProgressRange(0, kSteps);
    m_started = true;
  }
  const double share = static_cast<double>(done) / static_cast<double>(total);
  m_bar.SetProgressPos(static_cast<int>(share * kSteps));
}

LoadOutcome LoadWithProgress(Workspace& ws, const std::string& path) {
  TerminalProgress bar;
  FileProgressBar loading = LoadProgressBar(bar);
  return LoadInputData(ws, path, &loading);
}

}  // namespace varnelo::cli
