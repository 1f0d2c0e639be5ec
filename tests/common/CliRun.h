#pragma once

// Runs varnelo-cli as a user would and collects what it printed, with small DXF inputs
// (DxfText) and the bundled sample. Needs VARNELO_CLI, the path of the built tool.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "geometry/Vector3.h"
#include "tests/common/DxfText.h"
#include "tests/common/OutputFileSupport.h"

namespace varnelo::testing {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Arguments are quoted for the shell; stdout and stderr go to files in the folder, and
// stdin reads nothing.
inline CliResult RunCli(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  std::string command = ShellQuoted(VARNELO_CLI);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  const std::string outPath = (folder / "cli-stdout.txt").string();
  const std::string errPath = (folder / "cli-stderr.txt").string();
  command += " >" + ShellQuoted(outPath) + " 2>" + ShellQuoted(errPath) + " </dev/null";
  CliResult result;
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadBytes(outPath);
  result.err = ReadBytes(errPath);
  return result;
}

inline CliResult RunCli(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return RunCli(folder.Path(), args);
}

// The bundled sample drawing.
inline std::string SamplePath() {
  return std::string(VARNELO_SOURCE_DIR) + "/examples/survey-sample.dxf";
}

// The whole-number value of `key` in a JSON object's top level; -1 when it has none or the
// text is no JSON object.
inline long JsonInt(const std::string& json, const std::string& key) {
  const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
  if (!report.is_object()) return -1;
  const auto found = report.find(key);
  return found != report.end() && found->is_number_integer() ? found->get<long>() : -1;
}

// A kite whose Delaunay diagonal is the short one, B-D, low; a polyline on layer "Kerb" runs
// along the long one, A-C, high (9 against 1: no vertex lies on a level of 5). The contour at
// 5 crosses the kite at x 5 and 15 (3 m long) on the Delaunay TIN; made a breakline, the kerb
// holds the ground up along y = 0 and the contours run beside it at y -1.5 and 1.5 (10 m long).
inline std::string KerbKite() {
  return DxfText()
      .Point(0, 0, 9)
      .Point(10, -3, 1)
      .Point(20, 0, 9)
      .Point(10, 3, 1)
      .Polyline({{0, 0, 9}, {20, 0, 9}}, "Kerb")
      .Text();
}

// How often a whole line of a written DXF file equals text.
inline int CountLines(const std::string& bytes, const std::string& text) {
  int count = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == text) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace varnelo::testing
