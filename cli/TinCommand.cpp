// varnelo-cli tin: the Create TIN&Grid dialog's Create and Save on the command line: load,
// weld, triangulate (with the grid when asked), write the results and print the dialog's
// counts and extents texts, or the same figures as JSON.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/FileProgressBar.h"
#include "cli/Json.h"
#include "cli/PhaseTimer.h"
#include "cli/TerminalProgress.h"
#include "cli/TinInput.h"
#include "landxml/LandXmlWriter.h"
#include "support/ProgressReporter.h"
#include "workspace/CreateAction.h"
#include "workspace/CreateAndSave.h"
#include "workspace/CreateParameters.h"
#include "workspace/DialogNumbers.h"
#include "workspace/DialogTexts.h"
#include "workspace/GridRaster.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

// "X,Y" into two number texts.
bool SplitCorner(const std::string& text, std::string& x, std::string& y) {
  // "10,20" becomes "10" and "20". The split is at the first comma, so any further one stays in y
  // for the number check to judge. The texts are kept as texts, since the dialog's fields take
  // them that way, and are written to x and y even when the check then fails.
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  x = text.substr(0, comma);
  y = text.substr(comma + 1);
  return ReadWholeNumber(x) && ReadWholeNumber(y);
}

// What the run has to report, gathered as it goes along. The empty optionals matter: they tell a
// step that was not asked for from one that took no time or counted nothing.
struct RunFigures {
  std::int32_t inputPoints = 0;
  std::int32_t welded = 0;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  double load = 0, weld = 0, tin = 0, grid = 0, save = 0;
  std::optional<double> landxml;               // only when one was written
  std::optional<double> raster;                // only when a GeoTIFF or ASCII grid was asked for
  std::optional<ConstraintCounts> breaklines;  // only with --breaklines
  std::optional<DrapeCounts> drape;            // only with draped or soft layers
  std::optional<TrimCounts> trim;              // only with --boundary or --max-edge
};

// The figures as one line of JSON, its keys in the order they are set here. It reads the extents
// and the grid points from the workspace, so it may be called only after the build.
std::string JsonReport(const Workspace& ws, const RunFigures& f) {
  Json report = BuildCountsJson(ws, f.inputPoints, f.welded);
  report["grid_rows"] = f.rows;
  report["grid_columns"] = f.columns;
  report["grid_points"] = ws.m_gridPoints.size();
  report["extents"] = {{"min_x", JsonNumber(ws.m_mesh.m_minX)},
                       {"min_y", JsonNumber(ws.m_mesh.m_minY)},
                       {"max_x", JsonNumber(ws.m_mesh.m_maxX)},
                       {"max_y", JsonNumber(ws.m_mesh.m_maxY)}};
  report["seconds"] = {{"load", JsonSeconds(f.load)},
                       {"weld", JsonSeconds(f.weld)},
                       {"tin", JsonSeconds(f.tin)},
                       {"grid", JsonSeconds(f.grid)},
                       {"save", JsonSeconds(f.save)}};
  // Added to the object made just above, so these lines must stay after it; assigning "seconds"
  // later would drop them.
  if (f.landxml) report["seconds"]["landxml"] = JsonSeconds(*f.landxml);
  if (f.raster) report["seconds"]["raster"] = JsonSeconds(*f.raster);
  AddBreaklinesJson(report, f.breaklines);
  AddDrapeJson(report, f.drape);
  AddTrimJson(report, f.trim);
  return report.dump() + "\n";
}

}  // namespace

// Sets the fields, loads, builds the TIN and the grid, saves and reports, in that order. Refused
// values and a failed load return before anything is built or written. From the save on, failures
// are collected instead, so one output that cannot be written does not keep the others from being
// tried.
int RunTin(const TinArguments& arguments) {
  // The options go through the dialog's own reading and checks, in its order.
  Workspace ws;
  // Starts from the values the dialog would show. Each option below replaces its field only when
  // it was given, so the defaults stay in one place.
  CreateFields fields = ShowCreateParameters(ws);
  ApplyWeldOptions(arguments.build.weldTolerance, arguments.build.noWeld, fields);
  if (arguments.grid) fields.createGrid = true;
  if (arguments.resolution) fields.gridResolution = OptionNumberText(*arguments.resolution);
  if (arguments.invertZ) fields.invertZ = true;
  if (arguments.noZeroSubstitute) fields.substituteZeroZ = false;
  if (arguments.zeroSubstitute) fields.zeroZSubstitute = *arguments.zeroSubstitute;
  const auto& lowerLeft = arguments.lowerLeft;
  const auto& upperRight = arguments.upperRight;
  // One corner alone is refused just like one that is not two numbers. SplitCorner writes straight
  // into the fields, which does no harm on a failure since the run ends here.
  if (lowerLeft || upperRight) {
    if (!lowerLeft || !upperRight || !SplitCorner(*lowerLeft, fields.lowerLeftX, fields.lowerLeftY) ||
        !SplitCorner(*upperRight, fields.upperRightX, fields.upperRightY)) {
      std::fprintf(stderr, "%s\n", kGridCornersMessage);
      return kExitUsage;
    }
  }
  // The check on the option has already refused a text that is not a finite number.
  if (arguments.noData) ws.m_gridNoData = ReadWholeNumber(*arguments.noData);
  RunFigures figures;
  // Also sets the load time. Its exit code is passed on unchanged.
  const int loaded = ReadFieldsAndLoad(ws, fields, arguments.input, arguments.import, figures.load);
  if (loaded != kExitOk) return loaded;
  // These three act on the loaded workspace and must be done before run.Create, which builds from
  // it.
  ApplyBreaklines(ws, arguments.build.breaklines);
  ApplySurfaceLines(ws, arguments.build.surfaceLines);
  ApplyTrim(ws, arguments.build.trim);
  // The corners "All Points" stand for the extents of what was just loaded: the grid's size
  // is known only now.
  std::string message;
  if (!CheckGridSize(ws, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
  }

  // Counted before the build, so the report can give the input beside the number welded.
  figures.inputPoints = InputPointCount(ws);
  // The TIN is written while the grid is sampled: "grid" covers that time, and "save" what
  // is left of the save after it.
  CreateAndSaveTin run(ws, arguments.output, arguments.xyz);
  BuildSeconds build;
  // Returns what run.Create returns, the welded count. The rows and columns come back through the
  // references, and build holds the times once the call is over.
  figures.welded = CreateWithProgress(
      [&](ProgressReporter& progress) {
        return run.Create(figures.rows, figures.columns, progress, arguments.build.seed);
      },
      build);
  figures.weld = build.weld;
  figures.tin = build.tin;
  figures.grid = build.grid;
  // The build's counts are copied over only now that it has run.
  figures.breaklines = ws.m_breaklineCounts;
  figures.drape = ws.m_drapeCounts;
  figures.trim = ws.m_trimCounts;
  // No next build: the memory goes back before the save needs memory of its own.
  ReleaseBuildMemory();

  const Clock::time_point start = Clock::now();
  std::vector<std::string> saveMessages;
  {
    // The block ends the bar's life here: its destructor finishes the line, so the messages and
    // counts that follow start on a fresh one.
    TerminalProgress bar;
    FileProgress saving = SaveProgressBar(bar);
    saveMessages = run.Save(&saving);
  }
  figures.save = SecondsSince(start);
  if (arguments.landxml) {
    // Has a clock of its own, as the save time has already been taken and does not include this
    // file.
    const Clock::time_point landxmlStart = Clock::now();
    // Only the file's name goes into the LandXML, not its folder: "data/site.dxf" gives
    // "site.dxf".
    const std::string name = std::filesystem::path(arguments.input).filename().string();
    const std::string failure = WriteLandXml(ws.m_mesh, *arguments.landxml, name);
    // The path is added to tell this failure from those of the other outputs.
    if (!failure.empty()) saveMessages.push_back(failure + " (" + *arguments.landxml + ")");
    figures.landxml = SecondsSince(landxmlStart);
  }
  // The rasters come after the .xyz, whose nodes they hold: a failed one leaves it written.
  const std::pair<const std::optional<std::string>*, RasterFormat> rasters[] = {
      {&arguments.geotiff, RasterFormat::GeoTiff}, {&arguments.asc, RasterFormat::EsriAscii}};
  for (const auto& [path, format] : rasters) {
    // path points at the optional in arguments: *path is the optional and **path its text. A
    // raster that was not asked for is skipped and leaves figures.raster empty.
    if (!*path) continue;
    const Clock::time_point rasterStart = Clock::now();
    const std::string failure = SaveGridRaster(ws, **path, format);
    if (!failure.empty()) saveMessages.push_back(failure);
    // Adds up over both formats: 0.4 s for the GeoTIFF and 0.2 s for the ASCII grid are reported
    // as 0.6. The first one starts from 0, as the optional is still empty.
    figures.raster = figures.raster.value_or(0.0) + SecondsSince(rasterStart);
  }

  // Printed even when a save failed, so the counts are not lost. With --json the dialog's texts
  // are left out, which keeps stdout a single JSON value.
  if (arguments.json) {
    const std::string json = JsonReport(ws, figures);
    std::fwrite(json.data(), 1, json.size(), stdout);
  } else {
    const std::string text = CreateCountsText(figures.inputPoints, ws, figures.rows, figures.columns) + "\n" +
                             CreateExtentsText(ws.m_mesh);
    std::fputs(text.c_str(), stdout);
  }
  // Turns the collected messages into the exit code, so it has to come after the last output.
  return FinishSave(saveMessages);
}

// Declares the options and stores their values in arguments, which must outlive the parse. Several
// numbers are kept as texts, because RunTin passes them to the dialog's fields and its checks.
CLI::App* AddTinCommand(CLI::App& app, TinArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "tin",
      "Runs the Create TIN&Grid dialog's Create and Save: loads INPUT.dxf (as info), welds the\n"
      "points and polyline points, builds the TIN and, with --grid, the grid; writes OUTPUT.dxf\n"
      "and, with --grid, the grid file OUTPUT.xyz; prints the dialog's counts and extents texts.\n"
      "Without input data: \"Aborting - Input Data not Loaded!\", exit 1.");
  AddInputFile(*command, arguments.input, arguments.import);
  AddOutputFile(*command, arguments.output);
  AddWeldOptions(*command, arguments.build.weldTolerance, arguments.build.noWeld);
  // Kept so that the options that make sense only with a grid can require it through needs.
  CLI::Option* grid = AddFlag(*command, "--grid", arguments.grid, "also sample the TIN on a grid");
  AddText(*command, "--resolution", arguments.resolution, "R", "grid spacing, greater than 0 (default 2)");
  AddFlag(*command, "--invert-z", arguments.invertZ, "negate the grid heights");
  AddFlag(*command, "--no-zero-substitute", arguments.noZeroSubstitute, "keep grid heights of 0");
  // The check returns an empty string to accept a value and a message to refuse it, as CLI11
  // expects.
  AddText(*command, "--zero-substitute", arguments.zeroSubstitute, "V",
          "height written instead of 0 (default 0.01)")
      ->check(CLI::Validator(
          [](const std::string& text) { return ReadWholeNumber(text) ? std::string() : "needs a number"; },
          ""));
  // Taken as plain text: that both corners are there and hold numbers is checked in RunTin, which
  // answers with the dialog's message.
  AddText(*command, "--lower-left", arguments.lowerLeft, "X,Y",
          "grid corners, both or neither (default: all points)");
  AddText(*command, "--upper-right", arguments.upperRight, "X,Y", "the other grid corner");
  AddText(*command, "--xyz", arguments.xyz, "PATH", "write the grid file here instead of beside OUTPUT.dxf")
      ->needs(grid);
  AddText(*command, "--landxml", arguments.landxml, "PATH", "write the TIN as a LandXML 1.2 surface too");
  // Stricter than the check of --zero-substitute: the value must also be finite, so an infinity or
  // a NaN is refused.
  const auto finiteNumber = CLI::Validator(
      [](const std::string& text) {
        const std::optional<double> value = ReadWholeNumber(text);
        return value && std::isfinite(*value) ? std::string() : "needs a number";
      },
      "");
  AddText(*command, "--nodata", arguments.noData, "V",
          "give grid nodes outside the TIN the height V and declare V as NODATA in the rasters\n"
          "(default with --boundary or --max-edge: -9999)")
      ->needs(grid)
      ->check(finiteNumber);
  AddText(*command, "--geotiff", arguments.geotiff, "PATH", "also write the grid as a GeoTIFF (Float64)")
      ->needs(grid);
  // Like --xyz, --nodata and --geotiff, refused by the parser when --grid is missing, so RunTin
  // need not test for that.
  AddText(*command, "--asc", arguments.asc, "PATH", "also write the grid as an ESRI ASCII grid")->needs(grid);
  AddBreaklinesOption(*command, arguments.build.breaklines);
  AddSurfaceLineOptions(*command, arguments.build.surfaceLines);
  AddTrimOptions(*command, arguments.build.trim);
  AddSeedOption(*command, arguments.build.seed);
  AddFlag(*command, "--json", arguments.json, "print the counts, extents and times as JSON");
  command->footer("A refused value prints the dialog's message and exits with 2.");
  return command;
}

}  // namespace varnelo::cli
