/*
 * Advance either draws on the reporter's bar or, without a reporter, stores counts that Forward
 * picks up from another thread, while cancellation travels back through one atomic flag.
 */
#include "support/FileProgress.h"

namespace varnelo {

void FileProgress::Advance(std::uint64_t done, std::uint64_t total) {
  if (m_reporter == nullptr) {
    m_total.store(total, std::memory_order_relaxed);
    // Stored last with release: Forward's acquire load of this count then sees a total at least as
    // new.
    m_done.store(done, std::memory_order_release);
    return;
  }
  if (total < m_minimumTotal || total == 0) return;
  if (!m_started) {
    m_reporter->SetStatusText(m_status.c_str());
    m_reporter->SetProgressRange(0, kSteps);
    m_started = true;
  }
  const double share = static_cast<double>(done) / static_cast<double>(total);
  m_reporter->SetProgressPos(static_cast<int>(share * kSteps));
  // A save's window takes its Cancel button's clicks here.
  m_reporter->PumpMessages();
  if (m_reporter->CancelRequested()) Cancel();
}

void FileProgress::Forward(const Part& to) {
  const std::uint64_t done = m_done.load(std::memory_order_acquire);
  if (done != m_forwarded) {
    m_forwarded = done;
    to.Advance(done, m_total.load(std::memory_order_relaxed));
  }
  // Checked even without a new report, so a cancel still reaches a part that has stalled.
  if (to.Cancelled()) Cancel();
}

bool FileProgress::Cancelled() {
  if (m_reporter != nullptr && m_reporter->CancelRequested()) Cancel();
  return m_cancelled.load(std::memory_order_relaxed);
}

}  // namespace varnelo
