/*
 * Shows progress as a single line, redrawn in place by starting each time with a carriage return.
 * The setters store their value and Draw builds the line anew from all of them. Finish ends the
 * line and resets the drawing state, so a second call, such as the destructor's, adds no further
 * newline.
 */
#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <algorithm>

namespace varnelo::cli {

TerminalProgress::TerminalProgress() : TerminalProgress(stderr, isatty(fileno(stderr)) != 0) {}

TerminalProgress::TerminalProgress(std::FILE* stream, bool enabled) : m_stream(stream), m_enabled(enabled) {}

TerminalProgress::~TerminalProgress() {
  Finish();
}

void TerminalProgress::SetStatusText(const char* text) {
  m_status = text != nullptr ? text : "";
  // -1 is no percent that can be shown, so the next position redraws unless Draw stores a new
  // percent first.
  m_lastPercent = -1;
  Draw();
}

void TerminalProgress::SetProgressRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  m_position = minimum;
  m_lastPercent = -1;
  Draw();
}

void TerminalProgress::SetProgressPos(int position) {
  m_position = position;
  // Only a change of the shown percent is worth a redraw.
  if (Percent() != m_lastPercent) Draw();
}

void TerminalProgress::PumpMessages() {
  if (m_enabled) std::fflush(m_stream);
}

void TerminalProgress::Finish() {
  if (m_enabled && m_drawn) {
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
  }
  m_drawn = false;
  m_lastWidth = 0;
  m_lastPercent = -1;
}

int TerminalProgress::Percent() const {
  // An empty or reversed range counts as 0, which also avoids dividing by zero.
  if (m_maximum <= m_minimum) return 0;
  // Computed in long long, as the difference of two ints can overflow an int. Position 15 in the
  // range 10 to 20 gives 5 * 100 / 10 = 50.
  const long long done = static_cast<long long>(m_position) - m_minimum;
  const long long span = static_cast<long long>(m_maximum) - m_minimum;
  return static_cast<int>(std::clamp(done * 100 / span, 0LL, 100LL));
}

void TerminalProgress::Draw() {
  if (!m_enabled) return;
  const int percent = Percent();
  // 50 percent fills 15 of the 30 places, rounded down.
  const int filled = percent * kBarWidth / 100;
  std::string line = "\r" + m_status;
  if (!m_status.empty()) line += ' ';
  line += '[';
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  char tail[16];
  std::snprintf(tail, sizeof tail, "] %3d%%", percent);
  line += tail;
  // The carriage return takes no place on the screen. A line of 40 after one of 45 gets 5 spaces
  // to cover the old end.
  const std::size_t width = line.size() - 1;
  if (width < m_lastWidth) line.append(m_lastWidth - width, ' ');
  std::fputs(line.c_str(), m_stream);
  std::fflush(m_stream);
  m_drawn = true;
  m_lastWidth = width;
  m_lastPercent = percent;
}

}  // namespace varnelo::cli
