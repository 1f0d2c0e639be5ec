// varnelo-cli contours: contour lines of the TIN of `tin`. Loads, welds and triangulates as
// tin does (without a grid), traces the contours at base + i * interval, thins them when
// asked and writes them to a DXF file as LWPOLYLINEs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/PhaseTimer.h"
#include "cli/TinInput.h"
#include "workspace/ContourAction.h"
#include "workspace/CreateAction.h"
#include "workspace/CreateParameters.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

// Counts and times that RunContours gathers as it goes. LoadAndBuildTin receives the build part to
// fill; the two doubles are seconds measured around tracing and saving.
struct ContourFigures {
  TinBuildFigures build;
  std::size_t vertices = 0;
  double contours = 0, save = 0;
};

// Extends the counts common to TIN builds with the contour figures. The save time is part of the
// report, so this has to be called after SaveContours.
std::string JsonReport(const Workspace& ws, const ContourResult& contours, const ContourFigures& f) {
  Json report = BuildCountsJson(ws, f.build.inputPoints, f.build.welded);
  report["contours"] = contours.m_lines.size();
  report["contour_vertices"] = f.vertices;
  report["seconds"] = {{"load", JsonSeconds(f.build.load)},
                       {"weld", JsonSeconds(f.build.weld)},
                       {"tin", JsonSeconds(f.build.tin)},
                       {"contours", JsonSeconds(f.contours)},
                       {"save", JsonSeconds(f.save)}};
  AddBreaklinesJson(report, f.build.breaklines);
  AddDrapeJson(report, f.build.drape);
  AddTrimJson(report, f.build.trim);
  return report.dump() + "\n";
}

}  // namespace

int RunContours(const ContoursArguments& arguments) {
  Workspace ws;
  ContourFigures figures;
  // A status other than kExitOk is returned unchanged, before any contour is traced or the output
  // is written.
  const int built = LoadAndBuildTin(ws, arguments.input, arguments.import, arguments.build, figures.build);
  if (built != kExitOk) return built;

  ContourParameters parameters;
  // The interval comes first, then the base. With interval 0.5 and base 100 the levels include
  // 99.5, 100 and 100.5.
  parameters.m_levels = {arguments.interval, arguments.base};
  // 0 means that the option was not given, since its callback refuses numbers below 1. The same
  // holds for the generalize tolerance, which must be above 0 when given.
  parameters.m_indexEvery = arguments.indexEvery;
  parameters.m_generalizeTolerance = arguments.generalize;
  Clock::time_point start = Clock::now();
  const ContourResult contours = MakeContours(ws.m_mesh, parameters);
  figures.contours = SecondsSince(start);
  // Tested before saving, so an error leaves the output file unwritten. The status matches the
  // help footer, which promises 2 for a refused value.
  if (!contours.m_error.empty()) {
    std::fprintf(stderr, "%s\n", contours.m_error.c_str());
    return kExitUsage;
  }
  // Counts the vertices of the lines as MakeContours returned them, for both forms of the report.
  for (const ContourLine& line : contours.m_lines) figures.vertices += line.m_vertices.size();

  start = Clock::now();
  // Messages from the save do not end the run here: the counts are still printed, and FinishSave
  // then reports the messages and returns kExitFailure.
  const std::vector<std::string> saveMessages = SaveContours(contours, parameters, arguments.output);
  figures.save = SecondsSince(start);

  if (arguments.json) {
    const std::string json = JsonReport(ws, contours, figures);
    std::fwrite(json.data(), 1, json.size(), stdout);
  } else {
    std::printf("Contours: %zu\nContour vertices: %zu\n", contours.m_lines.size(), figures.vertices);
  }
  return FinishSave(saveMessages);
}

// The options keep references into arguments, which must therefore outlive the parse. Their order
// here shapes the usage line: "contours INPUT.dxf -o OUTPUT.dxf --interval NUMBER [options]".
CLI::App* AddContoursCommand(CLI::App& app, ContoursArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "contours",
      "Contour lines of the TIN: loads INPUT.dxf, welds and builds the TIN as tin does, and\n"
      "writes OUTPUT.dxf with a contour at every level base + i * interval that crosses the TIN,\n"
      "one LWPOLYLINE each in layer CONTOURS (every K-th level in CONTOURS_INDEX), higher\n"
      "ground on the left. Without input data: \"Aborting - Input Data not Loaded!\", exit 1.");
  AddInputFile(*command, arguments.input, arguments.import);
  AddOutputFile(*command, arguments.output);
  // Required and above 0, so the struct's default of 0.0 cannot get through a successful parse.
  AddNumberOption(*command, "--interval", arguments.interval, true, "the height between levels")->required();
  // The base may be zero or negative, as it merely shifts the levels.
  AddNumberOption(*command, "--base", arguments.base, false,
                  "a level the others are counted from (default 0)");
  command
      ->add_option_function<std::int64_t>(
          "--index-every",
          [&arguments](std::int64_t k) {
            // Throwing ValidationError sends a bad number down the same path as other parse
            // errors, with the usage line and status 2. K = 1 is accepted and makes every level an
            // index level.
            if (k < 1) throw CLI::ValidationError("--index-every", "needs a whole number above 0");
            arguments.indexEvery = k;
          },
          "put every K-th level (counted from the base) in layer CONTOURS_INDEX")
      ->type_name("K")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  AddNumberOption(*command, "--generalize", arguments.generalize, true,
                  "thin each contour (Douglas-Peucker) with this tolerance");
  AddTinBuildOptions(*command, arguments.build);
  AddFlag(*command, "--json", arguments.json, "print the counts and times as JSON");
  command->footer("A refused value prints its message and exits with 2.");
  return command;
}

}  // namespace varnelo::cli
