// varnelo-cli profile: the TIN's heights along lines. Loads, welds and triangulates as tin
// does, then follows each line (every polyline on the --line layers, or the --points) over
// the TIN's faces and writes a station at each of its vertices and each crossing of a side,
// and at every D metres with --every, to a CSV file; draws the profiles as a PNG when asked.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/PhaseTimer.h"
#include "cli/SurveyOutput.h"
#include "cli/TinInput.h"
#include "processing/Profile.h"
#include "render/LabelFont.h"
#include "render/PngFile.h"
#include "render/Scene.h"
#include "workspace/ProfileAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

// The lines: the --points, or each polyline on the --line layers (a closed one back to its
// first vertex).
std::vector<ProfileLine> LinesOf(const PolylineList& polylines, const ProfileArguments& arguments) {
  // The choice hangs on arguments.line alone: without --line the numbers of --points become one
  // line, otherwise each taken polyline becomes one, in the order they were taken.
  std::vector<ProfileLine> lines;
  if (!arguments.line) {
    ProfileLine line{"--points", {}};
    // The numbers come in X,Y pairs, so 0,0,10,5,20,0 gives the vertices (0,0), (10,5) and (20,0).
    // Testing i + 1 keeps both reads inside the vector.
    for (std::size_t i = 0; i + 1 < arguments.points.size(); i += 2)
      line.vertices.push_back({arguments.points[i], arguments.points[i + 1]});
    lines.push_back(std::move(line));
    return lines;
  }
  for (const auto& polyline : polylines) {
    ProfileLine line{"layer " + polyline->m_layer, {}};
    // Only X and Y go along: the heights of a profile come from the TIN, not from the polyline.
    for (const Vector3& v : polyline->m_vertices) line.vertices.push_back({v.x, v.y});
    // A closed triangle of 3 vertices becomes a line of 4, the last equal to the first, so its
    // closing side is profiled too. The empty test must come first, as front() on an empty vector
    // is undefined.
    if (polyline->m_closed && !line.vertices.empty()) line.vertices.push_back(line.vertices.front());
    lines.push_back(std::move(line));
  }
  return lines;
}

// The polylines of the --line layers leave the workspace before the build: a line drawn to
// be profiled is no survey data, and its vertices (at the polyline's elevation, often 0)
// would change the very surface it asks about.
PolylineList TakeLines(Workspace& ws, const ProfileArguments& arguments) {
  // Returns the polylines whose layer is named in --line and leaves the others in the workspace,
  // both in their former order. With --points nothing is taken and the workspace is untouched.
  PolylineList lines;
  if (!arguments.line) return lines;
  const std::vector<std::string> layers = LayerNames(*arguments.line);
  PolylineList kept;
  for (auto& polyline : ws.m_polylines) {
    // The layer name must match exactly, including upper and lower case.
    const bool line = std::find(layers.begin(), layers.end(), polyline->m_layer) != layers.end();
    (line ? lines : kept).push_back(std::move(polyline));
  }
  // The loop has moved the elements out of m_polylines, so the list has to be replaced by kept
  // before anything reads it again.
  ws.m_polylines = std::move(kept);
  return lines;
}

// Draws the profiles and writes them to the --png path, which must be set. Returns an empty string
// on success, otherwise the message to report. A missing font is only a warning, as the plot can
// be drawn without texts.
std::string WritePlot(const std::vector<Profile>& profiles, const ProfileArguments& arguments) {
  LabelFont font;
  // Stays null until the font has opened, which is how DrawProfiles is told to leave the texts
  // out. It points at the local font, so the drawing has to happen within this function.
  LabelFont* labels = nullptr;
  if (font.Open(FindLabelFontFile(), SceneLabelPixels(arguments.height))) {
    labels = &font;
  } else {
    std::fputs("warning: no font found (DejaVu Sans): the plot has no texts\n", stderr);
  }
  ProfilePlotScale scale;
  const RgbaImage image = DrawProfiles(profiles, arguments.width, arguments.height, labels, scale);
  const PngError error = WritePng(*arguments.png, image);
  return error == PngError::None ? std::string() : PngFailure(error, *arguments.png);
}

}  // namespace

// Loads and builds the TIN, traces the lines over it, writes the CSV and, when asked, the plot,
// then reports. A failed build or a lack of lines ends the run before a file is written; a failure
// to write is collected and only shows in the exit code once the report is out.
int RunProfile(const ProfileArguments& arguments) {
  Workspace ws;
  TinBuildFigures build;
  // Filled by the callback below, which takes the lines out of the loaded workspace. LinesOf may
  // read it only after LoadAndBuildTin has returned.
  PolylineList linePolylines;
  const int built = LoadAndBuildTin(ws, arguments.input, arguments.import, arguments.build, build,
                                    [&](Workspace& loaded) { linePolylines = TakeLines(loaded, arguments); });
  if (built != kExitOk) return built;
  const std::vector<ProfileLine> lines = LinesOf(linePolylines, arguments);
  // Can only happen with --line, since --points yields exactly one line.
  if (lines.empty()) {
    std::fprintf(stderr, "No polylines on the line layers: %s\n", arguments.line.value_or("").c_str());
    return kExitFailure;
  }

  Clock::time_point start = Clock::now();
  const std::vector<Profile> profiles = TraceProfiles(ws, lines, arguments.every);
  const double profileSeconds = SecondsSince(start);

  start = Clock::now();
  // Read again by the report below, so the CSV text has to be made before the counts are printed.
  std::size_t stations = 0;
  std::vector<std::string> messages;
  std::string failure = WriteTextFile(arguments.output, ProfileCsvText(lines, profiles, stations));
  if (!failure.empty()) messages.push_back(std::move(failure));
  // The plot is tried even when the CSV could not be written, so one run can report both failures.
  if (arguments.png) {
    // failure may have been moved from above; assigning it anew makes it usable again.
    failure = WritePlot(profiles, arguments);
    if (!failure.empty()) messages.push_back(std::move(failure));
  }
  // Covers making the CSV text, drawing the plot and writing both files.
  const double saveSeconds = SecondsSince(start);

  if (arguments.json) {
    Json report = BuildCountsJson(ws, build.inputPoints, build.welded);
    report["lines"] = lines.size();
    report["stations"] = stations;
    // A braced list of name and value pairs becomes a JSON object, and the ordered type keeps the
    // names in the order given here.
    report["seconds"] = {{"load", JsonSeconds(build.load)},
                         {"weld", JsonSeconds(build.weld)},
                         {"tin", JsonSeconds(build.tin)},
                         {"profile", JsonSeconds(profileSeconds)},
                         {"save", JsonSeconds(saveSeconds)}};
    AddBreaklinesJson(report, build.breaklines);
    AddDrapeJson(report, build.drape);
    AddTrimJson(report, build.trim);
    const std::string json = report.dump() + "\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
  } else {
    std::printf("Profiles: %zu\nStations: %zu\n", lines.size(), stations);
  }
  return FinishSave(messages);
}

// Binds the options to the fields of arguments. The callbacks hold a reference to it and run
// during parsing, so arguments must outlive the parse.
CLI::App* AddProfileCommand(CLI::App& app, ProfileArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "profile",
      "The TIN's heights along lines: loads INPUT.dxf, welds and builds the TIN as tin does, and\n"
      "writes OUT.csv (station,x,y,z) with a station at every vertex of each line and every side of\n"
      "a face it crosses, and every D metres with --every. Each polyline on the --line layers is\n"
      "a line of its own (a block of its own in the CSV), or --points gives one.");
  AddInputFile(*command, arguments.input, arguments.import);
  AddOutputFile(*command, arguments.output, "OUT.csv", "the CSV file to write");
  // Kept so that --points can exclude it below.
  CLI::Option* line =
      AddText(*command, "--line", arguments.line, "LAYER[,LAYER...]",
              "profile every polyline on these layers (names as in the file, case-sensitive)");
  command
      ->add_option_function<std::string>(
          "--points",
          [&arguments](const std::string& text) {
            // The numbers are gathered here and handed over only once all have passed, so a
            // refused text leaves arguments.points as it was.
            std::vector<double> numbers;
            std::size_t from = 0;
            // The test is <= so that an empty last field is still looked at: for "1,2," the third
            // round starts at 4, the text's length, finds no characters and is refused. After a
            // good last field from is the length plus 1 and the loop ends.
            while (from <= text.size()) {
              // Without a further comma find returns npos, which min cuts down to the end of the
              // text.
              const std::size_t comma = std::min(text.find(',', from), text.size());
              double value = 0.0;
              const char* first = text.data() + from;
              const char* last = text.data() + comma;
              const auto [end, error] = std::from_chars(first, last, value);
              // The whole field must be a number: "1.5x" stops before the x and a leading space is
              // refused by from_chars. It does read "inf" and "nan", hence the test for a finite
              // value.
              if (first == last || error != std::errc{} || end != last || !std::isfinite(value))
                throw CLI::ValidationError("--points",
                                           "needs X1,Y1,X2,Y2[,...]: numbers separated by commas");
              numbers.push_back(value);
              from = comma + 1;
            }
            // Four numbers are the least that make a line; five would leave an X without its Y.
            if (numbers.size() < 4 || numbers.size() % 2 != 0)
              throw CLI::ValidationError("--points", "needs at least two points, X and Y each");
            arguments.points = numbers;
          },
          "profile the line through these points")
      ->type_name("X1,Y1,X2,Y2[,...]")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->excludes(line);
  AddNumberOption(*command, "--every", arguments.every, true, "a station every D along each line as well");
  AddText(*command, "--png", arguments.png, "OUT.png", "draw the profiles (distance against height)");
  AddImageSizeOption(*command, arguments.width, arguments.height,
                     "the plot's size in pixels (default 1600x800)");
  AddTinBuildOptions(*command, arguments.build);
  AddFlag(*command, "--json", arguments.json, "print the counts and times as JSON");
  // Runs once the options have been parsed. Both options together are already refused by excludes,
  // so only the lack of both is left to catch here.
  command->final_callback([&arguments] {
    if (!arguments.line && arguments.points.empty())
      throw CLI::RequiredError("--line LAYER or --points X1,Y1,X2,Y2");
  });
  command->footer("A refused value prints its message and exits with 2.");
  return command;
}

}  // namespace varnelo::cli
