/*
 * Keeps bin files as plain memory images of TilePoint without a header, so writer and reader must
 * share the struct's layout and byte order.
 */
#include "tiles/TilePoint.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace varnelo {

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

}  // namespace

bool AppendTilePoints(const std::string& path, const std::vector<TilePoint>& points) {
  File file(std::fopen(path.c_str(), "ab"));
  if (!file) return false;
  if (std::fwrite(points.data(), sizeof(TilePoint), points.size(), file.get()) != points.size()) return false;
  // Buffered data may reach the disk only on closing, so its result counts as well; release keeps
  // the deleter from closing twice.
  return std::fclose(file.release()) == 0;
}

bool ReadTilePoints(const std::string& path, std::vector<TilePoint>& points) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return !error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  // A size that is no whole number of records means a cut-off file: with 32-byte records, 100
  // bytes are refused.
  if (error || bytes % sizeof(TilePoint) != 0) return false;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  const std::size_t count = bytes / sizeof(TilePoint);
  const std::size_t start = points.size();
  points.resize(start + count);
  return std::fread(points.data() + start, sizeof(TilePoint), count, file.get()) == count;
}

}  // namespace varnelo
