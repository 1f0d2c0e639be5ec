#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "support/ProgressReporter.h"

namespace varnelo {

// The reader reports bytes read of the file's size once per buffer it fills; the writers
// report records written of the records to write every kFileProgressRecords records and at
// the end. Within one pass or one write call, done never decreases and ends at total when
// the pass or call completes.
inline constexpr std::uint64_t kFileProgressRecords = 4096;

// A long file read or write (a job) shown on a ProgressReporter's bar: its counts (bytes
// read, records written) as the share done of the job's total in kSteps bar positions. No
// virtual function: the reporter is the one progress interface.
//
// The bar is started (the status text, the range 0..kSteps) at the job's first report, so
// that a job that never reports draws nothing, and a job whose total stays below
// minimumTotal draws nothing at all: small jobs are over before a bar could be read.
//
// A job made of several passes, lists or files gives the reader and the writers one Part
// each. A FileProgress made without a reporter only keeps the latest report, for a part
// read or written on another thread: Forward hands it on on the thread the bar belongs to.
//
// Each report lets the user interface catch up (PumpMessages) and asks the reporter whether
// to stop: the writers look at Cancelled where they report and stop writing, and a save
// puts no file in place once its job is cancelled. A job without a reporter is cancelled
// through Cancel, which Forward calls when the job it reports to was cancelled.
class FileProgress {
 public:
  static constexpr int kSteps = 1000;

  // What the reader and the writers report to: one part of a job, whose counts start at
  // offset and are held at the part's own total, reported as counts of jobTotal. A jobTotal
  // of 0 passes the counts on unchanged (the part is the whole job); without a job nothing
  // is reported.
  struct Part {
    FileProgress* job = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t jobTotal = 0;

    explicit operator bool() const { return job != nullptr; }
    bool Cancelled() const { return job != nullptr && job->Cancelled(); }
    void Advance(std::uint64_t done, std::uint64_t total) const {
      if (job == nullptr) return;
      if (jobTotal == 0) {
        job->Advance(done, total);
      } else {
        job->Advance(std::min(offset + std::min(done, total), jobTotal), jobTotal);
      }
    }
  };

  // Keeps the latest report for Forward.
  FileProgress() = default;
  // Shows the job on reporter's bar under status; the reporter must outlive the job.
  FileProgress(ProgressReporter& reporter, const char* status, std::uint64_t minimumTotal = 0)
      : m_reporter(&reporter), m_status(status), m_minimumTotal(minimumTotal) {}
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

  // done of total of the whole job. Without a reporter, from any one thread at a time.
  void Advance(std::uint64_t done, std::uint64_t total);
  // Passes the latest report on to `to`, once; nothing before the first one. A cancel of
  // to's job comes back as Cancel. On the thread of to's job.
  void Forward(const Part& to);

  // Whether the job is to stop: the reporter asked for it (at any report, or now), or
  // Cancel was called. With a reporter on the reporter's thread, without one from any.
  bool Cancelled();
  // Stops the job; from any thread.
  void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

 private:
  ProgressReporter* m_reporter = nullptr;
  std::string m_status;
  std::uint64_t m_minimumTotal = 0;
  bool m_started = false;
  // Without a reporter: the latest report and the last one forwarded.
  std::atomic<std::uint64_t> m_done{0};
  std::atomic<std::uint64_t> m_total{0};
  std::uint64_t m_forwarded = 0;
  // Read by a part written on another thread.
  std::atomic<bool> m_cancelled{false};
};

}  // namespace varnelo
