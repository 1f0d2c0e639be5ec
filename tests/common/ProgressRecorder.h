#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/FileProgress.h"
#include "support/ProgressReporter.h"

namespace varnelo::testing {

// Records every call a ProgressReporter gets.
struct BarRecorder final : ProgressReporter {
  std::vector<std::string> statuses;
  std::vector<std::pair<int, int>> ranges;
  std::vector<int> positions;
  int pumps = 0;

  void SetStatusText(const char* text) override { statuses.emplace_back(text); }
  void SetProgressRange(int minimum, int maximum) override { ranges.emplace_back(minimum, maximum); }
  void SetProgressPos(int position) override { positions.push_back(position); }
  void PumpMessages() override { ++pumps; }
};

// Records each call as a line ("status TEXT", "range MIN MAX", "pos N", "pump") with the
// status text of the moment. Given `after`, it asks to cancel from its `after`-th call on
// (status, range, position and pump calls alike, so 0 cancels before anything is
// reported), so that a test can name the moment it cancelled at.
struct CancellingRecorder final : ProgressReporter {
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);

  explicit CancellingRecorder(std::size_t cancelAfter = kNever) : after(cancelAfter) {}

  std::size_t after;
  std::vector<std::string> calls;
  std::vector<std::string> statusAt;  // the status text shown during each call
  std::string status;

  void SetStatusText(const char* text) override {
    status = text;
    Record(std::string("status ") + text);
  }
  void SetProgressRange(int minimum, int maximum) override {
    Record("range " + std::to_string(minimum) + " " + std::to_string(maximum));
  }
  void SetProgressPos(int position) override { Record("pos " + std::to_string(position)); }
  void PumpMessages() override { Record("pump"); }
  bool CancelRequested() override { return calls.size() >= after; }

 private:
  void Record(std::string call) {
    calls.push_back(std::move(call));
    statusAt.push_back(status);
  }
};

// The bar position a FileProgress shows for done of total.
inline int BarPosition(std::uint64_t done, std::uint64_t total) {
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * FileProgress::kSteps);
}

using Reports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The bar positions of these reports of done of total.
inline std::vector<int> BarPositions(const Reports& reports) {
  std::vector<int> positions;
  for (const auto& [done, total] : reports) positions.push_back(BarPosition(done, total));
  return positions;
}

// A file job shown on a recorder without a minimum: every report shows.
struct RecordedJob {
  BarRecorder bar;
  FileProgress job{bar, "Job"};

  FileProgress* get() { return &job; }
  // The job as one part, for the reader or a writer.
  FileProgress::Part Whole() { return {&job}; }
  // Started once, with the whole bar, whenever anything was reported.
  bool StartedOnce() const {
    return bar.statuses == std::vector<std::string>{"Job"} &&
           bar.ranges == std::vector<std::pair<int, int>>{{0, FileProgress::kSteps}};
  }
};

}  // namespace varnelo::testing
