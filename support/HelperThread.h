#pragma once

#include <system_error>
#include <thread>
#include <utility>

namespace varnelo {

// Whether the machine has a processor to spare for a helper thread. Every helper thread
// starts through HelperThread, so this is the one place that decides.
bool HasSpareProcessor();

// A thread that takes part of a job off the calling one. Start runs `work` on a thread of
// its own and returns true; where there is no processor to spare, or no thread to be had,
// it starts nothing and returns false, and the caller does the work itself. The thread is
// joined by Join, or at the latest when its HelperThread goes.
class HelperThread {
 public:
  HelperThread() = default;
  ~HelperThread() { Join(); }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  template <typename Work>
  bool Start(Work&& work) {
    if (m_thread.joinable() || !HasSpareProcessor()) return false;
    try {
      m_thread = std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  bool IsRunning() const { return m_thread.joinable(); }

  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::thread m_thread;
};

}  // namespace varnelo
