/*
 * Writes a tile's progress as text lines on the worker's side and, in the process that started the
 * workers, adds such lines up to one bar position.
 */
#include "cli/DemProgress.h"

#include <algorithm>
#include <cinttypes>

#include "tiles/TileSampler.h"

namespace varnelo::cli {

void TileProgressLines::SetProgressPos(int position) {
  std::fprintf(m_stream, "%" PRId64 " %d\n", m_tile, position);
  std::fflush(m_stream);
}

void DemRunProgress::Read(const char* bytes, std::size_t size) {
  m_partial.append(bytes, size);
  std::size_t from = 0;
  for (std::size_t end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n', from)) {
    long long tile = 0;
    int steps = 0;
    // Anything else a worker prints is no report.
    if (std::sscanf(m_partial.c_str() + from, "%lld %d", &tile, &steps) == 2) TileSteps(tile, steps);
    from = end + 1;
  }
  m_partial.erase(0, from);
}

void DemRunProgress::TileSteps(std::int64_t tile, int steps) {
  // A tile not heard of before starts at 0. Only the growth is added: reports of 300, 200 and 500
  // add 300, nothing and 200.
  int& known = m_steps[tile];
  const int now = std::clamp(steps, 0, kDemTileSteps);
  if (now <= known) return;
  m_stepsDone += now - known;
  known = now;
}

void DemRunProgress::TileDone(std::int64_t tile) {
  TileSteps(tile, kDemTileSteps);
}

int DemRunProgress::Position() const {
  // Nothing to make counts as finished and avoids a division by 0. With 4 tiles and 1500 steps
  // done, 1000 * 1500 / 4000 gives 375.
  if (m_tiles <= 0) return kSteps;
  const double whole = static_cast<double>(m_tiles) * kDemTileSteps;
  return static_cast<int>(static_cast<double>(kSteps) * static_cast<double>(m_stepsDone) / whole);
}

}  // namespace varnelo::cli
