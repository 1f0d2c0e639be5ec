#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

#include "processing/LocationHierarchy.h"
#include "support/HelperThread.h"

namespace varnelo {

// Locates a sequence of points in order, each one when its turn comes, while the searches
// of the next points advance in between. A search waits for memory at almost every step
// down the history. With a second processor a worker thread takes the next points' searches
// as far as the history allows while this thread inserts; otherwise this thread interleaves
// them with the current one so that their waits overlap. Either way the results are those
// of Locate at each point's turn (see LocationSearch).
class LocateAhead {
 public:
  static constexpr std::size_t kWindow = 32;
  // How many points after the oldest PrefetchAhead serves: each call asks for a little
  // more of each, so a point's memory comes in stages over its last turns.
  static constexpr std::size_t kPrefetchDistance = 4;

  // A worker is started when useWorker is set and the machine has more than one processor.
  LocateAhead(LocationHierarchy& history, bool useWorker);
  ~LocateAhead();
  LocateAhead(const LocateAhead&) = delete;
  LocateAhead& operator=(const LocateAhead&) = delete;

  bool IsFull() const { return m_count == m_capacity; }
  bool IsEmpty() const { return m_count == 0; }
  bool HasWorker() const { return m_worker.IsRunning(); }
  // Appends a point to locate after those added before; the window must not be full.
  void Add(double x, double y);
  // Locates the oldest point added, as Locate would now, and removes it from the window.
  std::optional<Location> Next();
  // For each of the next kPrefetchDistance points whose search has come to rest: asks for
  // the next part of the memory that inserting it will read (see
  // LocationSearch::PrefetchLeaf). Those searches stay with this thread from then on.
  void PrefetchAhead();

 private:
  // Who may touch a slot's search: kQueued and kResting are free to take, kWorking is the
  // worker's, kTaken this thread's.
  enum SlotState : int { kFree, kQueued, kWorking, kResting, kTaken };
  // A slot's lines are the two threads' only meeting point: no two slots share one.
  struct alignas(64) Slot {
    LocationSearch search;
    std::atomic<int> state{kFree};
  };

  void Work();

  const LocationHierarchy& m_history;
  std::array<Slot, kWindow> m_slots;
  std::size_t m_capacity;  // window in use: all slots with a worker, a few without
  std::size_t m_head = 0;  // the oldest point's slot
  std::size_t m_count = 0;
  std::atomic<std::size_t> m_sharedHead{0};  // m_head as the worker sees it
  std::atomic<bool> m_stop{false};
  HelperThread m_worker;
};

}  // namespace varnelo
