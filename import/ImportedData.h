#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/InputData.h"

namespace varnelo {

// A line of a text source that could not be read: its number (from 1) and why.
struct BadLine {
  std::uint64_t line = 0;
  std::string reason;
};

// What a source held beyond its points and polylines, for the load report.
struct ImportReport {
  // Text sources: every line that could not be read, in file order.
  std::vector<BadLine> badLines;
  // LAS: points read (withheld ones left out) per classification, kept or not.
  std::map<int, std::uint64_t> classes;
  // Entity or geometry kinds read and how many of each, in the order first met
  // ("POINT", "3DFACE", ...).
  std::vector<std::pair<std::string, std::uint64_t>> kinds;
  // Things the user should know that did not stop the read, one message each.
  std::vector<std::string> warnings;
};

// What one reader made of one file. A reader fills a fresh ImportedData and the load moves
// it into the workspace only when the read succeeded, so a failed read replaces nothing.
struct ImportedData {
  PointList points;
  PolylineList polylines;
  ImportReport report;
};

// The end of a read: ok, or the one message that says why nothing was loaded.
struct ImportOutcome {
  bool ok = false;
  std::string message;
};

}  // namespace varnelo
