#include "processing/LocateAhead.h"

#include <cassert>
#include <thread>

namespace varnelo {

namespace {

// Without a worker, a few searches interleaved already overlap most waits.
constexpr std::size_t kInterleaved = 8;

}  // namespace

LocateAhead::LocateAhead(LocationHierarchy& history, bool useWorker)
    : m_history(history), m_capacity(kInterleaved) {
  if (!useWorker || !HasSpareProcessor()) return;
  history.AllowConcurrentSearches();
  // Without a worker this thread does all the searching.
  if (m_worker.Start([this] { Work(); })) m_capacity = kWindow;
}

LocateAhead::~LocateAhead() {
  if (!m_worker.IsRunning()) return;
  m_stop.store(true, std::memory_order_relaxed);
  m_worker.Join();
}

void LocateAhead::Add(double x, double y) {
  assert(!IsFull());
  Slot& slot = m_slots[(m_head + m_count) % kWindow];
  slot.search.Start(m_history, x, y);
  slot.state.store(kQueued, std::memory_order_release);
  ++m_count;
}

std::optional<Location> LocateAhead::Next() {
  assert(!IsEmpty());
  Slot& mine = m_slots[m_head];
  if (HasWorker()) {
    // Take the search over unless the worker is in the middle of a level. Should both
    // threads share one processor after all, yielding lets the worker finish it.
    for (int attempt = 1;; ++attempt) {
      if (mine.state.load(std::memory_order_relaxed) == kTaken) break;  // by PrefetchAhead
      int expected = kQueued;
      if (mine.state.compare_exchange_weak(expected, kTaken, std::memory_order_acquire)) break;
      expected = kResting;
      if (mine.state.compare_exchange_weak(expected, kTaken, std::memory_order_acquire)) break;
      if (attempt % 64 == 0) std::this_thread::yield();
    }
  } else {
    while (mine.search.Step(m_history)) {
      for (std::size_t k = 1; k < m_count; ++k) m_slots[(m_head + k) % kWindow].search.Step(m_history);
    }
  }
  // Where the search rests may have been replaced since: Finish goes on from there.
  const std::optional<Location> found = mine.search.Finish(m_history);
  mine.state.store(kFree, std::memory_order_relaxed);
  m_head = (m_head + 1) % kWindow;
  --m_count;
  m_sharedHead.store(m_head, std::memory_order_relaxed);
  return found;
}

void LocateAhead::PrefetchAhead() {
  for (std::size_t distance = 1; distance <= kPrefetchDistance && distance < m_count; ++distance) {
    Slot& slot = m_slots[(m_head + distance) % kWindow];
    if (HasWorker()) {
      int expected = kResting;
      if (slot.state.load(std::memory_order_relaxed) != kTaken &&
          !slot.state.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) {
        continue;  // still searching
      }
    }
    slot.search.PrefetchLeaf(m_history);
  }
}

// Takes the queued searches but the next one's in turn, a level each, nearest turn first,
// until they rest at a leaf or fail. A level ends where the search would wait for memory,
// so this thread overlaps the searches' waits, and the other thread can take a search
// over at any time. The history grows meanwhile; a search reads only nodes published
// before it reads them.
void LocateAhead::Work() {
  while (!m_stop.load(std::memory_order_relaxed)) {
    bool worked = false;
    // The search at the head is about to be taken: this thread would only hold it up.
    const std::size_t head = m_sharedHead.load(std::memory_order_relaxed);
    for (std::size_t k = 1; k < kWindow; ++k) {
      Slot& slot = m_slots[(head + k) % kWindow];
      // A plain look first: an exchange takes the slot's cache line from the other thread
      // even when it fails.
      if (slot.state.load(std::memory_order_relaxed) != kQueued) continue;
      int expected = kQueued;
      if (!slot.state.compare_exchange_strong(expected, kWorking, std::memory_order_acquire)) continue;
      const bool goesOn = slot.search.StepLevel(m_history);
      slot.state.store(goesOn ? kQueued : kResting, std::memory_order_release);
      worked = true;
    }
    if (!worked) std::this_thread::yield();
  }
}

}  // namespace varnelo
