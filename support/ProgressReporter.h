#pragma once

namespace varnelo {

// How long-running work reports: a status line and a bar position. Processing reports
// through it directly, file reading and writing through FileProgress (support/FileProgress.h).
// The desktop program's progress window, the terminal bar and test recorders implement it;
// the code that reports knows nothing else about the user interface. Called on one thread:
// the one the implementation belongs to.
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void SetStatusText(const char* text) = 0;
  virtual void SetProgressRange(int minimum, int maximum) = 0;
  virtual void SetProgressPos(int position) = 0;
  // Lets the user interface catch up (repaint, respond) during a long step.
  virtual void PumpMessages() = 0;
  // Whether the user asked the work to stop. The work asks where it reports anyway (after a
  // position and its pump, between steps) and then ends without results; whatever it was
  // to replace stays as it was. Reporters without a way to ask never cancel.
  virtual bool CancelRequested() { return false; }
};

// Ignores every call: for batch runs and tests that do not look at progress.
class NullProgressReporter final : public ProgressReporter {
 public:
  void SetStatusText(const char*) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPos(int) override {}
  void PumpMessages() override {}
};

}  // namespace varnelo
