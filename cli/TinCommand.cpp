// varnelo-cli tin: the Create TIN&Grid dialog's Create and Save on the command line: load,
// weld, triangulate (with the grid when asked), write the results and print the dialog's
// counts and extents texts, or the same figures as JSON.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/FileProgressBar.h"
#include "cli/Json.h"
#include "cli/TerminalProgress.h"
#include "geometry/ObjectPool.h"
#include "processing/ProgressReporter.h"
#include "workspace/CreateAction.h"
#include "workspace/CreateAndSave.h"
#include "workspace/CreateParameters.h"
#include "workspace/DialogTexts.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

constexpr OptionSpec kTinOptions[] = {
    {"-o", true},
    {"--output", true},
    {"--weld-tolerance", true},
    {"--no-weld", false},
    {"--grid", false},
    {"--resolution", true},
    {"--invert-z", false},
    {"--no-zero-substitute", false},
    {"--zero-substitute", true},
    {"--lower-left", true},
    {"--upper-right", true},
    {"--xyz", true},
    {"--seed", true},
    {"--json", false},
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Passes the reports on to the terminal bar and, from the status texts the run shows, adds
// up the time spent welding, triangulating (with the cleanup) and sampling the grid.
class PhaseTimer final : public ProgressReporter {
 public:
  enum Phase { kNone, kWeld, kTin, kGrid, kPhases };

  explicit PhaseTimer(ProgressReporter& inner) : m_inner(inner) {}

  void SetStatusText(const char* text) override {
    const std::string_view status(text);
    if (status == kWeldingPointsStatus || status == kWeldingPolylinePointsStatus) {
      Switch(kWeld);
    } else if (status == "Creating Grid...") {
      Switch(kGrid);
    } else {
      Switch(kTin);
    }
    m_inner.SetStatusText(text);
  }
  void SetProgressRange(int minimum, int maximum) override { m_inner.SetProgressRange(minimum, maximum); }
  void SetProgressPos(int position) override { m_inner.SetProgressPos(position); }
  void PumpMessages() override { m_inner.PumpMessages(); }

  void Stop() { Switch(kNone); }
  double Seconds(Phase phase) const { return m_seconds[phase]; }

 private:
  void Switch(Phase phase) {
    const Clock::time_point now = Clock::now();
    if (m_phase != kNone) m_seconds[m_phase] += std::chrono::duration<double>(now - m_since).count();
    m_phase = phase;
    m_since = now;
  }

  ProgressReporter& m_inner;
  Phase m_phase = kNone;
  Clock::time_point m_since{};
  double m_seconds[kPhases] = {};
};

// The text of a numeric option for the dialog's reading: as given when it is a number,
// empty (which reads as 0 and is refused like a 0) when it is not.
std::string NumberText(const std::string& text) {
  double value = 0.0;
  return ParseNumber(text, value) ? text : std::string();
}

// "X,Y" into two number texts.
bool SplitCorner(const std::string& text, std::string& x, std::string& y) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  x = text.substr(0, comma);
  y = text.substr(comma + 1);
  double value = 0.0;
  return ParseNumber(x, value) && ParseNumber(y, value);
}

bool ParseSeed(const std::string& text, std::uint32_t& seed) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  return ec == std::errc{} && ptr == text.data() + text.size() && !text.empty();
}

void AppendNumberOrNull(std::string& out, double value) {
  if (std::isfinite(value)) {
    AppendJsonNumber(out, value);
  } else {
    out += "null";
  }
}

void AppendSeconds(std::string& out, const char* name, double seconds, bool last = false) {
  out += '"';
  out += name;
  out += "\":";
  AppendJsonNumber(out, std::round(seconds * 1e6) / 1e6);
  if (!last) out += ',';
}

struct RunFigures {
  std::int32_t inputPoints = 0;
  std::int32_t welded = 0;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  double load = 0, weld = 0, tin = 0, grid = 0, save = 0;
};

std::string JsonReport(const Workspace& ws, const RunFigures& f) {
  const auto vertices = static_cast<std::int32_t>(ws.m_mesh.m_vertices.size());
  std::string out = "{\"input_points\":" + std::to_string(f.inputPoints) +
                    ",\"welded\":" + std::to_string(f.welded) + ",\"vertices\":" + std::to_string(vertices) +
                    ",\"triangles\":" + std::to_string(ws.m_mesh.m_faces.size()) +
                    ",\"dropped\":" + std::to_string(f.welded - vertices) +
                    ",\"grid_rows\":" + std::to_string(f.rows) +
                    ",\"grid_columns\":" + std::to_string(f.columns) +
                    ",\"grid_points\":" + std::to_string(ws.m_gridPoints.size()) + ",\"extents\":{\"min_x\":";
  AppendNumberOrNull(out, ws.m_mesh.m_minX);
  out += ",\"min_y\":";
  AppendNumberOrNull(out, ws.m_mesh.m_minY);
  out += ",\"max_x\":";
  AppendNumberOrNull(out, ws.m_mesh.m_maxX);
  out += ",\"max_y\":";
  AppendNumberOrNull(out, ws.m_mesh.m_maxY);
  out += "},\"seconds\":{";
  AppendSeconds(out, "load", f.load);
  AppendSeconds(out, "weld", f.weld);
  AppendSeconds(out, "tin", f.tin);
  AppendSeconds(out, "grid", f.grid);
  AppendSeconds(out, "save", f.save, true);
  out += "}}\n";
  return out;
}

int RunTin(const Command& self, const std::vector<std::string>& args) {
  std::string error;
  const auto parsed = ParseArgs(args, kTinOptions, error);
  if (!parsed) return UsageError(self, error);
  int status = kExitUsage;
  const std::optional<InputOutput> files = TakeInputOutput(self, *parsed, status);
  if (!files) return status;
  const std::optional<std::string> xyzPath = parsed->Value("--xyz");
  if (xyzPath && !parsed->Has("--grid")) return UsageError(self, "--xyz needs --grid");

  std::optional<std::uint32_t> seed;
  if (const auto text = parsed->Value("--seed")) {
    std::uint32_t value = 0;
    if (!ParseSeed(*text, value)) return UsageError(self, "--seed needs a whole number from 0 to 4294967295");
    seed = value;
  }

  // The options go through the dialog's own reading and checks, in its order.
  Workspace ws;
  CreateFields fields = ShowCreateParameters(ws);
  if (const auto text = parsed->Value("--weld-tolerance")) fields.weldTolerance = NumberText(*text);
  if (parsed->Has("--no-weld")) fields.weldPoints = false;
  if (parsed->Has("--grid")) fields.createGrid = true;
  if (const auto text = parsed->Value("--resolution")) fields.gridResolution = NumberText(*text);
  if (parsed->Has("--invert-z")) fields.invertZ = true;
  if (parsed->Has("--no-zero-substitute")) fields.substituteZeroZ = false;
  if (const auto text = parsed->Value("--zero-substitute")) {
    double value = 0.0;
    if (!ParseNumber(*text, value)) return UsageError(self, "--zero-substitute needs a number");
    fields.zeroZSubstitute = *text;
  }
  const auto lowerLeft = parsed->Value("--lower-left");
  const auto upperRight = parsed->Value("--upper-right");
  if (lowerLeft || upperRight) {
    if (!lowerLeft || !upperRight || !SplitCorner(*lowerLeft, fields.lowerLeftX, fields.lowerLeftY) ||
        !SplitCorner(*upperRight, fields.upperRightX, fields.upperRightY)) {
      std::fprintf(stderr, "%s\n", kGridCornersMessage);
      return kExitUsage;
    }
  }
  std::string message;
  if (!ReadCreateParameters(ws, fields, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
  }

  RunFigures figures;
  Clock::time_point start = Clock::now();
  const LoadOutcome outcome = LoadWithProgress(ws, files->input);
  figures.load = SecondsSince(start);
  if (!outcome.opened) {
    std::fprintf(stderr, "%s\n", kErrorOpeningFile);
    return kExitFailure;
  }
  std::string_view errors = outcome.errorText;
  while (!errors.empty()) {
    const std::size_t end = errors.find('\n');
    const std::string_view line = errors.substr(0, end);
    if (!line.empty()) std::fprintf(stderr, "warning: %.*s\n", static_cast<int>(line.size()), line.data());
    if (end == std::string_view::npos) break;
    errors.remove_prefix(end + 1);
  }
  if (!IsInputLoaded(ws)) {
    std::fprintf(stderr, "%s\n", kInputNotLoadedMessage);
    return kExitFailure;
  }
  // The corners "All Points" stand for the extents of what was just loaded: the grid's size
  // is known only now.
  if (!CheckGridSize(ws, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
  }

  figures.inputPoints = InputPointCount(ws);
  // The TIN is written while the grid is sampled: "grid" covers that time, and "save" what
  // is left of the save after it.
  CreateAndSaveTin run(ws, files->output, xyzPath);
  {
    TerminalProgress bar;
    PhaseTimer timer(bar);
    figures.welded = run.Create(figures.rows, figures.columns, timer, seed);
    timer.Stop();
    bar.Finish();
    figures.weld = timer.Seconds(PhaseTimer::kWeld);
    figures.tin = timer.Seconds(PhaseTimer::kTin);
    figures.grid = timer.Seconds(PhaseTimer::kGrid);
  }
  // The build's freed record blocks are kept for a next build, which this run does not make:
  // they go back before the save needs memory of its own.
  BlockCache::Release();

  start = Clock::now();
  std::vector<std::string> saveMessages;
  {
    TerminalProgress bar;
    FileProgressBar saving = SaveProgressBar(bar);
    saveMessages = run.Save(&saving);
  }
  figures.save = SecondsSince(start);

  if (parsed->Has("--json")) {
    const std::string json = JsonReport(ws, figures);
    std::fwrite(json.data(), 1, json.size(), stdout);
  } else {
    const std::string text = CreateCountsText(figures.inputPoints, ws, figures.rows, figures.columns) + "\n" +
                             CreateExtentsText(ws.m_mesh);
    std::fputs(text.c_str(), stdout);
  }
  std::fflush(stdout);
  for (const std::string& m : saveMessages) std::fprintf(stderr, "%s\n", m.c_str());
  return saveMessages.empty() ? kExitOk : kExitFailure;
}

[[maybe_unused]] const bool kRegistered = RegisterCommand({
    "tin",
    "INPUT.dxf -o OUTPUT.dxf [options]",
    "    Runs the Create TIN&Grid dialog's Create and Save: loads INPUT.dxf (as info), welds\n"
    "    the points and polyline points, builds the TIN and, with --grid, the grid; writes\n"
    "    OUTPUT.dxf and, with --grid, the grid file OUTPUT.xyz; prints the dialog's counts\n"
    "    and extents texts. Without input data: \"Aborting - Input Data not Loaded!\", exit 1.\n"
    "    --weld-tolerance T     welding tolerance, greater than 0 (default 0.001)\n"
    "    --no-weld              every point becomes a vertex\n"
    "    --grid                 also sample the TIN on a grid\n"
    "    --resolution R         grid spacing, greater than 0 (default 2)\n"
    "    --invert-z             negate the grid heights\n"
    "    --no-zero-substitute   keep grid heights of 0\n"
    "    --zero-substitute V    height written instead of 0 (default 0.01)\n"
    "    --lower-left X,Y       grid corners, both or neither (default: all points)\n"
    "    --upper-right X,Y\n"
    "    --xyz PATH             write the grid file here instead of beside OUTPUT.dxf\n"
    "    --seed N               fixed insertion order (default: from the clock)\n"
    "    --json                 print the counts, extents and times as JSON\n"
    "    A refused value prints the dialog's message and exits with 2.\n",
    30,
    RunTin,
});

}  // namespace

}  // namespace varnelo::cli
