// varnelo-cli render: the TIN of `tin` as a picture. Loads, welds and triangulates as tin
// does (without a grid), draws the TIN in the elevation colours with hill shading, the
// polylines, the points and the legend of the colours, fitted to the data, and writes a PNG.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/PhaseTimer.h"
#include "cli/TerminalProgress.h"
#include "cli/TinInput.h"
#include "render/LabelFont.h"
#include "render/PngFile.h"
#include "render/Scene.h"
#include "workspace/ContourAction.h"
#include "workspace/CreateAction.h"
#include "workspace/CreateParameters.h"
#include "workspace/DialogTexts.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

// Larger pictures need gigabytes for the image and its encoding.
constexpr int kLargestSide = 10000;

// LoadAndBuildTin fills build; RunRender measures the other two. draw covers tracing the contours
// and opening the font as well as the drawing itself.
struct RenderFigures {
  TinBuildFigures build;
  double draw = 0, save = 0;
};

// The report as one line of JSON. The keys come out in the order they are set here, so moving a
// statement changes the output.
std::string JsonReport(const Workspace& ws, const RenderArguments& arguments, const RenderFigures& f) {
  Json report = BuildCountsJson(ws, f.build.inputPoints, f.build.welded);
  report["width"] = arguments.width;
  report["height"] = arguments.height;
  report["seconds"] = {{"load", JsonSeconds(f.build.load)},
                       {"weld", JsonSeconds(f.build.weld)},
                       {"tin", JsonSeconds(f.build.tin)},
                       {"draw", JsonSeconds(f.draw)},
                       {"save", JsonSeconds(f.save)}};
  AddBreaklinesJson(report, f.build.breaklines);
  AddDrapeJson(report, f.build.drape);
  AddTrimJson(report, f.build.trim);
  return report.dump() + "\n";
}

// "1600x1200" into its two sides, each from 1 to kLargestSide.
bool ReadSize(const std::string& text, int& width, int& height) {
  // For "1600x1200" the x is at 4, so the sides are the characters 0 to 4 and 5 to 9, the ends
  // excluded. On false, width or height may already have been overwritten: "800x0" sets width to
  // 800 before the height is refused. The caller must then not use them.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto side = [&text](std::size_t begin, std::size_t end, int& value) {
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value);
    // A side must be a number from end to end. "1x2x3" fails as its second side stops at the next
    // x, an empty side fails on first != last, and a number too large for an int comes back as an
    // error.
    return first != last && error == std::errc{} && stop == last && value >= 1 && value <= kLargestSide;
  };
  return side(0, x, width) && side(x + 1, text.size(), height);
}

// Meant for an actual error: any value other than Open, None included, gives the message about
// writing.
const char* PngMessage(PngError error) {
  return error == PngError::Open ? "Error opening .png file!" : "Error writing .png file!";
}

}  // namespace

// Builds the TIN, draws it and writes the PNG, each step only after the one before. A failed build
// and refused contours return before the output is touched. A missing font costs the legend its
// labels but not the picture.
int RunRender(const RenderArguments& arguments) {
  Workspace ws;
  RenderFigures figures;
  const int built = LoadAndBuildTin(ws, arguments.input, arguments.import, arguments.build, figures.build);
  if (built != kExitOk) return built;

  Clock::time_point start = Clock::now();
  // The options hold pointers to font and contours, so both are declared at this level and live
  // until the scene has been drawn.
  LabelFont font;
  SceneOptions options;
  options.m_drawEdges = arguments.edges;
  PolylineList contours;
  // An interval of 0 means no contours were asked for, and m_contours is then left as SceneOptions
  // sets it.
  if (arguments.contourInterval > 0.0) {
    ContourParameters parameters;
    parameters.m_levels = {arguments.contourInterval, 0.0};
    const ContourResult traced = MakeContours(ws.m_mesh, parameters);
    // Treated as a refused option value: the message is printed and no picture is written.
    if (!traced.m_error.empty()) {
      std::fprintf(stderr, "%s\n", traced.m_error.c_str());
      return kExitUsage;
    }
    contours = ContourDrawing(traced, 0);
    options.m_contours = &contours;
  }
  // The size of the labels follows from the height of the picture, so the font is opened for this
  // one picture.
  if (font.Open(FindLabelFontFile(), SceneLabelPixels(arguments.height))) {
    // Without faces the missing labels are not worth a warning, as the picture is then the points
    // and polylines alone.
    options.m_labelFont = &font;
  } else if (!ws.m_mesh.m_faces.empty()) {
    std::fputs("warning: no font found (DejaVu Sans): the legend has no labels\n", stderr);
  }
  const RgbaImage image =
      RenderFittedScene(ws.m_mesh, ws.m_points, ws.m_polylines, arguments.width, arguments.height, options);
  figures.draw = SecondsSince(start);

  start = Clock::now();
  std::vector<std::string> saveMessages;
  const PngError error = WritePng(arguments.output, image);
  // Kept for FinishSave rather than returned at once, so the JSON report is still printed when the
  // picture could not be written.
  if (error != PngError::None) saveMessages.emplace_back(PngMessage(error));
  figures.save = SecondsSince(start);

  // Without --json this function prints nothing to stdout itself.
  if (arguments.json) {
    const std::string json = JsonReport(ws, arguments, figures);
    std::fwrite(json.data(), 1, json.size(), stdout);
  }
  return FinishSave(saveMessages);
}

// Ties the options to the fields of arguments, which must stay alive until parsing is over, as the
// callback of --size writes through a reference to it.
CLI::App* AddRenderCommand(CLI::App& app, RenderArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "render",
      "Draws the TIN as a picture: loads INPUT.dxf, welds and builds the TIN as tin does, and\n"
      "writes OUT.png with the TIN in elevation colours and hill shading, the polylines, the\n"
      "points and a legend of the colours, fitted to the data. Without a TIN (fewer than three\n"
      "points, or all in a line) the points and polylines alone.\n"
      "Without input data: \"Aborting - Input Data not Loaded!\", exit 1.");
  AddInputFile(*command, arguments.input, arguments.import);
  AddOutputFile(*command, arguments.output, "OUT.png", "the PNG file to write");
  command
      ->add_option_function<std::string>(
          "--size",
          [&arguments](const std::string& text) {
            // Throwing here makes the parser refuse the command line, so a half-read size never
            // reaches RunRender.
            if (!ReadSize(text, arguments.width, arguments.height)) {
              throw CLI::ValidationError(
                  "--size", "needs WIDTHxHEIGHT, each from 1 to " + std::to_string(kLargestSide));
            }
          },
          "picture size in pixels (default 1600x1200)")
      ->type_name("WxH")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  AddFlag(*command, "--edges", arguments.edges, "draw the TIN's edges");
  AddNumberOption(*command, "--contours", arguments.contourInterval, true,
                  "draw contours this far apart in height");
  AddTinBuildOptions(*command, arguments.build);
  AddFlag(*command, "--json", arguments.json, "print the counts and times as JSON");
  command->footer("A refused value prints the dialog's message and exits with 2.");
  return command;
}

}  // namespace varnelo::cli
