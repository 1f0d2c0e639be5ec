// varnelo-cli info: the Load Input Data action of the desktop program, with its report on
// stdout, or the loaded data as JSON.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/FileProgressBar.h"
#include "cli/Json.h"
#include "geometry/InputData.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

constexpr OptionSpec kInfoOptions[] = {{"--json", false}, {"--full", false}};

// Large JSON output goes out in pieces of about this size.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

std::vector<std::string_view> NonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void FlushIfLarge(std::string& out) {
  if (out.size() < kFlushSize) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

void AppendTriple(std::string& out, double x, double y, double z) {
  out += '[';
  AppendJsonNumber(out, x);
  out += ", ";
  AppendJsonNumber(out, y);
  out += ", ";
  AppendJsonNumber(out, z);
  out += ']';
}

void WriteJson(const Workspace& ws, const std::vector<std::string_view>& errors, bool full) {
  std::string out = "{\n  \"points\": " + std::to_string(PointCount(ws.m_points)) +
                    ",\n  \"polylines\": " + std::to_string(PolylineCount(ws.m_polylines)) +
                    ",\n  \"polyline_vertices\": " + std::to_string(PointsInPolylines(ws.m_polylines)) +
                    ",\n  \"errors\": [";
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) out += ", ";
    AppendJsonString(out, errors[i]);
  }
  out += ']';
  if (full) {
    out += ",\n  \"point_list\": [";
    for (std::size_t i = 0; i < ws.m_points.size(); ++i) {
      const Point25D& p = *ws.m_points[i];
      out += i > 0 ? ",\n    " : "\n    ";
      AppendTriple(out, p.x, p.y, p.z);
      FlushIfLarge(out);
    }
    out += ws.m_points.empty() ? "]" : "\n  ]";
    out += ",\n  \"polyline_list\": [";
    for (std::size_t i = 0; i < ws.m_polylines.size(); ++i) {
      const Polyline25D& polyline = *ws.m_polylines[i];
      out += i > 0 ? ",\n    {\"layer\": " : "\n    {\"layer\": ";
      AppendJsonString(out, polyline.m_layer);
      out += ", \"vertices\": [";
      for (std::size_t k = 0; k < polyline.m_vertices.size(); ++k) {
        if (k > 0) out += ", ";
        const Vector3& v = polyline.m_vertices[k];
        AppendTriple(out, v.x, v.y, v.z);
        FlushIfLarge(out);
      }
      out += "]}";
    }
    out += ws.m_polylines.empty() ? "]" : "\n  ]";
  }
  out += "\n}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

int RunInfo(const Command& self, const std::vector<std::string>& args) {
  std::string error;
  const auto parsed = ParseArgs(args, kInfoOptions, error);
  if (!parsed) return UsageError(self, error);
  if (parsed->positional.size() != 1) {
    return UsageError(self, parsed->positional.empty() ? "missing input file" : "too many arguments");
  }
  const bool json = parsed->Has("--json");
  const bool full = parsed->Has("--full");
  if (full && !json) return UsageError(self, "--full needs --json");

  Workspace ws;
  const LoadOutcome outcome = LoadWithProgress(ws, parsed->positional.front());
  if (!outcome.opened) {
    std::fprintf(stderr, "%s\n", kErrorOpeningFile);
    return kExitFailure;
  }
  const std::vector<std::string_view> errors = NonEmptyLines(outcome.errorText);
  if (json) {
    WriteJson(ws, errors, full);
  } else {
    std::fputs(LoadReportText(ws, outcome).c_str(), stdout);
  }
  std::fflush(stdout);
  for (const std::string_view message : errors) {
    std::fprintf(stderr, "warning: %.*s\n", static_cast<int>(message.size()), message.data());
  }
  return kExitOk;
}

[[maybe_unused]] const bool kRegistered = RegisterCommand({
    "info",
    "INPUT.dxf [--json [--full]]",
    "    Loads INPUT.dxf as the desktop program's Load Input Data does and prints its\n"
    "    report: the number of points, of polylines and of polyline vertices. Points are\n"
    "    POINT entities (also those inside block definitions); polylines are 2D POLYLINEs\n"
    "    and LWPOLYLINEs outside block definitions. A problem the reader meets ends its\n"
    "    pass: what was read before it is still counted, the report says \"LOADED WITH\n"
    "    ERRORS\" and each message also goes to stderr as a \"warning:\" line.\n"
    "    --json    print {\"points\", \"polylines\", \"polyline_vertices\", \"errors\"} as JSON\n"
    "    --full    with --json, also \"point_list\": [[x, y, z], ...] and \"polyline_list\":\n"
    "              [{\"layer\", \"vertices\": [[x, y, z], ...]}, ...] in file order; numbers\n"
    "              are written so that they read back exactly\n",
    10,
    RunInfo,
});

}  // namespace

}  // namespace varnelo::cli
