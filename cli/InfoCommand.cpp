// varnelo-cli info: the Load Input Data action of the desktop program, with its report on
// stdout, or the loaded data as JSON.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/FileProgressBar.h"
#include "cli/Json.h"
#include "geometry/InputData.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

// Large JSON output goes out in pieces of about this size.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

// The views point into the given text, so it has to outlive the result; RunInfo keeps the outcome
// for that long. "a\n\nb" gives a and b.
std::vector<std::string_view> NonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) lines.push_back(line);
    // The last line may lack its line break; without this exit, end + 1 would wrap round to 0 and
    // the loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Called after each item of a long list, so the buffer grows to little more than kFlushSize
// however long the list is. What is still in it at the end has to be written by the caller.
void FlushIfLarge(std::string& out) {
  if (out.size() < kFlushSize) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

void AppendTriple(std::string& out, double x, double y, double z) {
  out += '[' + JsonNumber(x).dump() + ", " + JsonNumber(y).dump() + ", " + JsonNumber(z).dump() + ']';
}

// The layout of the README (one point or polyline a line, short arrays on one line) is
// kept by hand and written in pieces, so that millions of points need no document in
// memory; every value is written by the JSON library.
// What a source reports beyond the counts: the lines not read (all of them), the points
// per class of a point cloud, the kinds read and the warnings.
void AppendSourceJson(std::string& out, const ImportReport& report) {
  // Continues an object that is already open: each part starts with the comma that ends the one
  // before. The count is written even when it is 0, the parts below only when there is something
  // to list.
  out += ",\n  \"bad_lines\": " + Json(report.badLines.size()).dump();
  if (!report.badLines.empty()) {
    out += ",\n  \"bad_line_list\": [";
    for (std::size_t i = 0; i < report.badLines.size(); ++i) {
      out += i > 0 ? ",\n    " : "\n    ";
      out += Json{{"line", report.badLines[i].line}, {"reason", report.badLines[i].reason}}.dump();
      FlushIfLarge(out);
    }
    out += "\n  ]";
  }
  if (!report.classes.empty()) {
    Json classes = Json::object();
    // JSON keys are texts, so a class code such as 2 becomes "2".
    for (const auto& [code, count] : report.classes) classes[std::to_string(code)] = count;
    out += ",\n  \"classes\": " + classes.dump();
  }
  if (!report.kinds.empty()) {
    Json kinds = Json::object();
    for (const auto& [kind, count] : report.kinds) kinds[kind] = count;
    out += ",\n  \"kinds\": " + kinds.dump();
  }
  if (!report.warnings.empty()) out += ",\n  \"warnings\": " + Json(report.warnings).dump();
}

// Builds the document from its opening brace to its end. The errors come in as separate lines
// already; the lists of points and polylines are added only for full.
void WriteJson(const Workspace& ws, const LoadOutcome& outcome, const std::vector<std::string_view>& errors,
               bool full) {
  std::string out = "{\n  \"points\": " + Json(ws.m_points.size()).dump() +
                    ",\n  \"polylines\": " + Json(ws.m_polylines.size()).dump() +
                    ",\n  \"polyline_vertices\": " + Json(PointsInPolylines(ws.m_polylines)).dump() +
                    ",\n  \"errors\": [";
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) out += ", ";
    out += JsonString(errors[i]);
  }
  out += ']';
  AppendSourceJson(out, outcome.report);
  if (full) {
    out += ",\n  \"point_list\": [";
    for (std::size_t i = 0; i < ws.m_points.size(); ++i) {
      const Point25D& p = *ws.m_points[i];
      // The comma goes in front of each item but the first, so none is left over after the last.
      out += i > 0 ? ",\n    " : "\n    ";
      AppendTriple(out, p.x, p.y, p.z);
      FlushIfLarge(out);
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket gets a line of its own.
    out += ws.m_points.empty() ? "]" : "\n  ]";
    out += ",\n  \"polyline_list\": [";
    for (std::size_t i = 0; i < ws.m_polylines.size(); ++i) {
      const Polyline25D& polyline = *ws.m_polylines[i];
      out += i > 0 ? ",\n    {\"layer\": " : "\n    {\"layer\": ";
      out += JsonString(polyline.m_layer);
      out += polyline.m_closed ? ", \"closed\": true" : ", \"closed\": false";
      out += ", \"vertices\": [";
      for (std::size_t k = 0; k < polyline.m_vertices.size(); ++k) {
        if (k > 0) out += ", ";
        const Vector3& v = polyline.m_vertices[k];
        AppendTriple(out, v.x, v.y, v.z);
        // Checked at each vertex and not only at each polyline, since a single polyline can be
        // very long.
        FlushIfLarge(out);
      }
      out += "]}";
    }
    out += ws.m_polylines.empty() ? "]" : "\n  ]";
  }
  out += "\n}\n";
  // Writes what is left since the last flush; for a short document that is all of it.
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int RunInfo(const InfoArguments& arguments) {
  Workspace ws;
  const LoadOutcome outcome = LoadWithProgress(ws, arguments.input, arguments.import);
  // A failed load prints nothing on stdout, so a script does not mistake an empty report for an
  // empty drawing. The reason goes to stderr.
  if (!outcome.opened || LoadFailed(outcome)) return WarnAboutLoad(outcome);
  const std::vector<std::string_view> errors = NonEmptyLines(outcome.errorText);
  if (arguments.json) {
    WriteJson(ws, outcome, errors, arguments.full);
  } else {
    std::fputs(LoadReportText(ws, outcome).c_str(), stdout);
  }
  // stdout is buffered and stderr is not. Without this the warnings could appear before or within
  // the report when both go to the same terminal or file.
  std::fflush(stdout);
  // Returns success at this point even with warnings, as the load itself did not fail.
  return WarnAboutLoad(outcome);
}

// The long text is the help shown for this command. Input and import options come from the shared
// helper, as for generalize.
CLI::App* AddInfoCommand(CLI::App& app, InfoArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "info",
      "Loads INPUT.dxf as the desktop program's Load Input Data does and prints its report: the\n"
      "number of points, of polylines and of polyline vertices. Points are POINT entities (also\n"
      "those inside block definitions); polylines are 2D POLYLINEs and LWPOLYLINEs outside block\n"
      "definitions. A problem the reader meets ends its pass: what was read before it is still\n"
      "counted, the report says \"LOADED WITH ERRORS\" and each message also goes to stderr as a\n"
      "\"warning:\" line. Point files, LAS point clouds and GIS vector files are read by their\n"
      "extensions, and --dxf-3d reads every 3D entity of a drawing; their reports add what the\n"
      "source holds (lines not read, classes, kinds read).");
  AddInputFile(*command, arguments.input, arguments.import);
  CLI::Option* json =
      AddFlag(*command, "--json", arguments.json,
              "print {\"points\", \"polylines\", \"polyline_vertices\", \"errors\", \"bad_lines\"} as\n"
              "JSON, with \"bad_line_list\", \"classes\", \"kinds\" and \"warnings\" where the\n"
              "source has them");
  // Tied to --json, so --full alone is refused while the arguments are parsed and RunInfo never
  // has to ignore it.
  AddFlag(*command, "--full", arguments.full,
          "with --json, also \"point_list\": [[x, y, z], ...] and \"polyline_list\": [{\"layer\",\n"
          "\"closed\", \"vertices\": [[x, y, z], ...]}, ...] in file order; numbers read back exactly")
      ->needs(json);
  return command;
}

}  // namespace varnelo::cli
