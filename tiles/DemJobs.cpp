/*
 * Takes a raster job through its work folder: PrepareDemDir empties it, FinishDemPlan turns the
 * binned points into a saved plan, WriteDemJobs lists a shell command for each tile, and
 * RunDemTile computes one tile. The steps share their data through the folder and the DemPlan, so
 * they must run in that order. Each returns an empty string on success, otherwise the error text.
 */
#include "tiles/DemJobs.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tiles/DemLines.h"
#include "tiles/DemRaster.h"

namespace varnelo {

namespace {

// A word as the shell reads it back: in single quotes unless it is plain.
std::string ShellWord(const std::string& word) {
  // An empty word is quoted too, as the shell would otherwise drop it.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-./=:,+@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: a'b becomes 'a'\''b'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string PrepareDemDir(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return "cannot make " + dir + ": " + error.message();
  // Only these subfolders are emptied; unrelated files in the folder stay.
  for (const char* sub : {"bins", "welded", "tiles"}) {
    const std::filesystem::path path = std::filesystem::path(dir) / sub;
    std::filesystem::remove_all(path, error);
    if (!error) std::filesystem::create_directory(path, error);
    if (error) return "cannot make " + path.string() + ": " + error.message();
  }
  std::filesystem::remove(std::filesystem::path(dir) / "plan.txt", error);
  std::filesystem::remove(std::filesystem::path(dir) / "jobs.txt", error);
  std::filesystem::remove(std::filesystem::path(dir) / "lines.bin", error);
  return {};
}

std::string FinishDemPlan(const std::string& dir, const PointBinner& binner, DemPlan& plan,
                          const PolylineList& breaklines) {
  if (!WeldBins(dir, binner.Bins(), plan)) return "cannot weld the binned points in " + dir;
  // The raw bins are not read again.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(dir) / "bins", ignored);
  if (!LayOutDemGrid(plan)) return "the grid has no nodes or is too large for these corners and resolution";
  if (!MakeDemLines(dir, breaklines, plan)) return "cannot read the welded points in " + dir;
  // Saved last, so a failure in an earlier step writes no plan.
  if (!SaveDemPlan(dir, plan)) return "cannot write the plan in " + dir;
  return {};
}

std::string WriteDemJobs(const std::string& dir, const DemPlan& plan, const std::string& program) {
  const std::string path = dir + "/jobs.txt";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string prefix = ShellWord(program) + " dem-tile " + ShellWord(dir) + " ";
  for (std::int64_t tile = 0; tile < plan.TileCount(); ++tile) file << prefix << tile << "\n";
  // A failed open or write leaves the stream in a failed state, so this one check covers them as
  // well as the flush.
  if (!file.flush()) return "cannot write " + path;
  return {};
}

std::string RunDemTile(const std::string& dir, const DemPlan& plan, std::int64_t tile, TileFigures& figures,
                       ProgressReporter* progress) {
  // Tiles count from 0, so a plan of 6 tiles accepts 0 to 5.
  if (tile < 0 || tile >= plan.TileCount()) {
    return "no tile " + std::to_string(tile) + " in the plan (0 to " + std::to_string(plan.TileCount() - 1) +
           ")";
  }
  BinnedPointSource source(dir, plan);
  TileHeights heights;
  // Fills heights and figures; the raster is written only if this succeeds.
  if (!SampleDemTile(plan, tile, source, heights, figures, progress))
    return "cannot read the binned points in " + dir;
  return WriteTileRaster(TileRasterPath(dir, tile), plan, heights);
}

}  // namespace varnelo
