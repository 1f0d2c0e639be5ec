#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "cli/TerminalProgress.h"
#include "support/ProgressReporter.h"
#include "support/StatusTexts.h"

namespace varnelo::cli {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Passes the reports on to the terminal bar and, from the status texts the run shows, adds
// up the time spent welding, triangulating (with the cleanup) and sampling the grid.
class PhaseTimer final : public ProgressReporter {
 public:
  enum Phase { kNone, kWeld, kTin, kGrid, kPhases };

  explicit PhaseTimer(ProgressReporter& inner) : m_inner(inner) {}

  void SetStatusText(const char* text) override {
    const std::string_view status(text);
    if (status == kWeldingPointsStatus || status == kWeldingPolylinePointsStatus) {
      Switch(kWeld);
    } else if (status == kCreatingGridStatus) {
      Switch(kGrid);
    } else {
      Switch(kTin);
    }
    m_inner.SetStatusText(text);
  }
  void SetProgressRange(int minimum, int maximum) override { m_inner.SetProgressRange(minimum, maximum); }
  void SetProgressPos(int position) override { m_inner.SetProgressPos(position); }
  void PumpMessages() override { m_inner.PumpMessages(); }

  void Stop() { Switch(kNone); }
  double Seconds(Phase phase) const { return m_seconds[phase]; }

 private:
  void Switch(Phase phase) {
    const Clock::time_point now = Clock::now();
    if (m_phase != kNone) m_seconds[m_phase] += std::chrono::duration<double>(now - m_since).count();
    m_phase = phase;
    m_since = now;
  }

  ProgressReporter& m_inner;
  Phase m_phase = kNone;
  Clock::time_point m_since{};
  double m_seconds[kPhases] = {};
};

// The time of each step of a build.
struct BuildSeconds {
  double weld = 0;
  double tin = 0;
  double grid = 0;
};

// Runs create(progress) with the terminal bar as its progress, timing its steps into seconds;
// returns what create returns.
template <typename Create>
auto CreateWithProgress(Create&& create, BuildSeconds& seconds) {
  TerminalProgress bar;
  PhaseTimer timer(bar);
  const auto result = create(static_cast<ProgressReporter&>(timer));
  timer.Stop();
  bar.Finish();
  seconds = {timer.Seconds(PhaseTimer::kWeld), timer.Seconds(PhaseTimer::kTin),
             timer.Seconds(PhaseTimer::kGrid)};
  return result;
}

}  // namespace varnelo::cli
