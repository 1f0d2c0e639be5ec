/*
 * Turns the shared command-line options of a TIN build into workspace settings, runs load and
 * build, and shapes the resulting counts for JSON. The Add...Option functions bind options to
 * variables that must outlive parsing; values stay text or optional until the Apply functions move
 * them on. LoadAndBuildTin ties the steps together: create fields first, then the load, then the
 * layer and trim settings, then the build. The layer settings come after the load because their
 * warnings compare the names with the polylines in the workspace. Counts travel back through the
 * workspace into TinBuildFigures, where an empty optional means the step did not run.
 */
#include "cli/TinInput.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/FileProgressBar.h"
#include "cli/PhaseTimer.h"
#include "workspace/CreateAction.h"
#include "workspace/DialogNumbers.h"
#include "workspace/DialogTexts.h"
#include "workspace/LoadAction.h"

namespace varnelo::cli {

void AddWeldOptions(CLI::App& command, std::optional<std::string>& weldTolerance, bool& noWeld) {
  AddText(command, "--weld-tolerance", weldTolerance, "T",
          "welding tolerance, greater than 0 (default 0.001)");
  AddFlag(command, "--no-weld", noWeld, "every point becomes a vertex");
}

void AddSeedOption(CLI::App& command, std::optional<std::uint32_t>& seed) {
  command
      .add_option_function<std::string>(
          "--seed",
          [&seed](const std::string& text) {
            std::uint32_t value = 0;
            // For an unsigned type from_chars takes no sign and no leading blank, so "-1" and " 7"
            // fail here. "4294967296" gives an out-of-range error, and "12x" parses as 12 but
            // leaves end short of the text's end, which the test below refuses.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
              throw CLI::ValidationError("--seed", "needs a whole number from 0 to 4294967295");
            }
            seed = value;
          },
          "fixed insertion order (default: from the clock)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void AddBreaklinesOption(CLI::App& command, std::optional<std::string>& breaklines) {
  AddText(command, "--breaklines", breaklines, "LAYER[,LAYER...]",
          "every polyline on these layers (names as in the file, case-sensitive) is a hard breakline");
}

std::vector<std::string> LayerNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t from = 0;
  // Each comma closes one name and the rest after the last comma is added below, so the result has
  // at least one entry: "A,,B" gives "A", "" and "B", and an empty text gives one empty name.
  // Blanks are kept.
  for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', from)) {
    names.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  names.push_back(text.substr(from));
  return names;
}

void ApplyBreaklines(Workspace& ws, const std::optional<std::string>& breaklines) {
  // Without the option the workspace keeps whatever breakline layers it already had.
  if (!breaklines) return;
  ws.m_breaklineLayers = LayerNames(*breaklines);
  const std::vector<std::string> missing = LayersWithoutPolylines(ws.m_polylines, ws.m_breaklineLayers);
  if (!missing.empty()) std::fprintf(stderr, "warning: %s\n", LayersWithoutPolylinesText(missing).c_str());
}

void AddBreaklinesJson(Json& report, const std::optional<ConstraintCounts>& counts) {
  if (!counts) return;
  report["breakline_segments"] = counts->segments;
  report["breakline_crossings"] = counts->crossings;
  report["breakline_failed"] = counts->failed;
  // Adds one key to the "seconds" object, so a caller that assigns "seconds" as a whole must do so
  // before calling this.
  report["seconds"]["breaklines"] = JsonSeconds(counts->seconds);
}

// `of` is pasted straight after "layers" in the help texts, so it has to bring its own leading
// blank, as in " of BASE_INPUT". With the prefix "base-" the first option becomes
// --base-drape-breaklines.
void AddSurfaceLineOptions(CLI::App& command, SurfaceLineOptions& options, const std::string& prefix,
                           const std::string& of) {
  AddText(command, "--" + prefix + "drape-breaklines", options.draped, "LAYER[,LAYER...]",
          "the polylines on these layers" + of +
              " give no heights: they take the TIN's at their points and hold as breaklines");
  AddText(command, "--" + prefix + "soft-breaklines", options.soft, "LAYER[,LAYER...]",
          "the polylines on these layers" + of + " become edges of the TIN without changing its surface");
}

void ApplySurfaceLines(Workspace& ws, const SurfaceLineOptions& options) {
  std::vector<std::string> named;
  // Each pair joins an option to the workspace list it fills. The names of both go into `named`,
  // so that one warning covers the two options together.
  for (const auto& [option, layers] :
       {std::pair{&options.draped, &ws.m_drapeLayers}, std::pair{&options.soft, &ws.m_softLayers}}) {
    if (!*option) continue;
    *layers = LayerNames(**option);
    named.insert(named.end(), layers->begin(), layers->end());
  }
  const std::vector<std::string> missing = LayersWithoutPolylines(ws.m_polylines, named);
  if (!missing.empty()) std::fprintf(stderr, "warning: %s\n", LayersWithoutPolylinesText(missing).c_str());
}

void AddDrapeJson(Json& report, const std::optional<DrapeCounts>& counts) {
  if (!counts) return;
  report["draped_vertices"] = counts->drapedVertices;
  report["drape_outside"] = counts->outside;
  report["soft_crossings"] = counts->softCrossings;
  report["drape_failed"] = counts->failed;
  report["seconds"]["drape"] = JsonSeconds(counts->seconds);
}

std::string OptionNumberText(const std::string& text) {
  return ReadWholeNumber(text) ? text : std::string();
}

void ApplyWeldOptions(const std::optional<std::string>& weldTolerance, bool noWeld, CreateFields& fields) {
  // Fields change only for options that were given; otherwise the values that came with `fields`
  // stand. --no-weld can switch welding off but nothing here switches it on.
  if (weldTolerance) fields.weldTolerance = OptionNumberText(*weldTolerance);
  if (noWeld) fields.weldPoints = false;
}

int LoadTinInput(Workspace& ws, const std::string& path, const ImportOptions& options) {
  const int loaded = WarnAboutLoad(LoadWithProgress(ws, path, options));
  if (loaded != kExitOk) return loaded;
  // A load can report success and still leave nothing to build from; that case ends as a failure
  // of its own.
  if (!IsInputLoaded(ws)) {
    std::fprintf(stderr, "%s\n", kInputNotLoadedMessage);
    return kExitFailure;
  }
  return kExitOk;
}

int ReadFieldsAndLoad(Workspace& ws, CreateFields& fields, const std::string& path,
                      const ImportOptions& options, double& loadSeconds) {
  std::string message;
  // The parameters are read before the file is opened, so a refused tolerance ends the run without
  // waiting for a long load. loadSeconds is then left untouched, whereas a load that fails still
  // has its time recorded.
  if (!ReadCreateParameters(ws, fields, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
  }
  const Clock::time_point start = Clock::now();
  const int loaded = LoadTinInput(ws, path, options);
  loadSeconds = SecondsSince(start);
  return loaded;
}

Json BuildCountsJson(const Workspace& ws, std::int32_t inputPoints, std::int32_t welded) {
  // Signed on purpose: the subtraction for "dropped" below would otherwise be done in the unsigned
  // type of size().
  const auto vertices = static_cast<std::int32_t>(ws.m_mesh.m_vertices.size());
  // Lines without heights add vertices of their own after the weld.
  std::int32_t added = 0;
  // Example: 100 welded points, 5 draped vertices, 3 soft vertices and 2 soft crossings make 110
  // expected vertices; a mesh with 108 reports 2 dropped.
  if (const std::optional<DrapeCounts>& lines = ws.m_drapeCounts) {
    added = lines->drapedVertices + lines->softVertices + lines->softCrossings;
  }
  return {
      {"input_points", inputPoints},
      {"welded", welded},
      {"vertices", vertices},
      {"triangles", ws.m_mesh.m_faces.size()},
      {"dropped", welded + added - vertices},
  };
}

void AddTinBuildOptions(CLI::App& command, TinBuildArguments& build) {
  AddWeldOptions(command, build.weldTolerance, build.noWeld);
  AddBreaklinesOption(command, build.breaklines);
  AddSurfaceLineOptions(command, build.surfaceLines);
  AddTrimOptions(command, build.trim);
  AddSeedOption(command, build.seed);
}

int LoadAndBuildTin(Workspace& ws, const std::string& input, const ImportOptions& options,
                    const TinBuildArguments& arguments, TinBuildFigures& figures,
                    const std::function<void(Workspace&)>& afterLoad) {
  CreateFields fields = ShowCreateParameters(ws);
  ApplyWeldOptions(arguments.weldTolerance, arguments.noWeld, fields);
  fields.createGrid = false;
  const int loaded = ReadFieldsAndLoad(ws, fields, input, options, figures.load);
  if (loaded != kExitOk) return loaded;
  // Runs before the layers are applied and the points counted, so the warnings and inputPoints
  // reflect what the callback left in the workspace.
  if (afterLoad) afterLoad(ws);
  ApplyBreaklines(ws, arguments.breaklines);
  ApplySurfaceLines(ws, arguments.surfaceLines);
  ApplyTrim(ws, arguments.trim);

  figures.inputPoints = InputPointCount(ws);
  BuildSeconds build;
  figures.welded = CreateWithProgress(
      [&](ProgressReporter& progress) {
        // Needed for the call only: with createGrid off, nothing reads them afterwards.
        std::int32_t rows = 0;
        std::int32_t columns = 0;
        return *RunCreate(ws, rows, columns, progress, arguments.seed);  // the terminal bar never cancels
      },
      build);
  figures.weld = build.weld;
  figures.tin = build.tin;
  // RunCreate reports its welded count through the return value; the counts of the optional steps
  // are picked up from the workspace.
  figures.breaklines = ws.m_breaklineCounts;
  figures.drape = ws.m_drapeCounts;
  figures.trim = ws.m_trimCounts;
  ReleaseBuildMemory();
  return kExitOk;
}

}  // namespace varnelo::cli
