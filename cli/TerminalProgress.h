#pragma once

#include <cstdio>
#include <string>

#include "support/ProgressReporter.h"

namespace varnelo::cli {

// A one-line progress bar with status text and percent on a terminal:
//   Triangulating [##########----------]  50%
// When the stream is not a terminal (a pipe, a file, a test) it draws nothing.
class TerminalProgress final : public ProgressReporter {
 public:
  // Draws on stderr when stderr is a terminal.
  TerminalProgress();
  // Draws on stream when enabled.
  TerminalProgress(std::FILE* stream, bool enabled);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void SetStatusText(const char* text) override;
  void SetProgressRange(int minimum, int maximum) override;
  void SetProgressPos(int position) override;
  void PumpMessages() override;

  // Ends the bar's line so later output starts on a fresh one.
  void Finish();

  static constexpr int kBarWidth = 30;

 private:
  int Percent() const;
  void Draw();

  std::FILE* m_stream;
  bool m_enabled;
  bool m_drawn = false;
  std::string m_status;
  int m_minimum = 0;
  int m_maximum = 100;
  int m_position = 0;
  int m_lastPercent = -1;
  std::size_t m_lastWidth = 0;  // characters of the last drawn line, to blank leftovers
};

}  // namespace varnelo::cli
