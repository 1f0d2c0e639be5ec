#pragma once

// The progress of a dem run across all its tiles, made of what the worker processes report
// of each tile as they go.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "support/ProgressReporter.h"

namespace varnelo::cli {

// A tile worker's report of its tiles (`dem-tile --progress`): one line "TILE STEPS" each
// time a tile's bar moves, STEPS from 0 to kDemTileSteps, flushed at once.
class TileProgressLines final : public ProgressReporter {
 public:
  TileProgressLines(std::FILE* stream, std::int64_t tile) : m_stream(stream), m_tile(tile) {}
  void SetStatusText(const char*) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPos(int position) override;
  void PumpMessages() override {}

 private:
  std::FILE* m_stream;
  std::int64_t m_tile;
};

// The sum of the tiles' steps over all tiles to make, as a bar position from 0 to kSteps.
// A tile's steps only count upwards (a report lower than one before is stale), a finished
// tile counts whole, so the position never goes back and ends at kSteps.
class DemRunProgress {
 public:
  static constexpr int kSteps = 1000;

  explicit DemRunProgress(std::int64_t tiles) : m_tiles(tiles) {}
  // The lines a worker wrote since the last call, in pieces as they came through its pipe.
  void Read(const char* bytes, std::size_t size);
  void TileSteps(std::int64_t tile, int steps);
  void TileDone(std::int64_t tile);
  int Position() const;

 private:
  std::int64_t m_tiles;
  std::int64_t m_stepsDone = 0;  // of all tiles together
  std::unordered_map<std::int64_t, int> m_steps;
  std::string m_partial;  // a line not ended yet
};

}  // namespace varnelo::cli
