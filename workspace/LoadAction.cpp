/*
 * Loads an input file into the workspace and words the report about it. The kind of source decides
 * the path: a plain DXF is read straight into the workspace in two passes, while other sources are
 * read into a temporary holder that replaces the workspace's data only on success. Both paths
 * describe what happened in a LoadOutcome, from which the later functions tell failure from
 * partial success and compose their texts.
 */
#include "workspace/LoadAction.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "dxf/DxfParser.h"
#include "geometry/InputData.h"
#include "import/CompleteDxf.h"
#include "import/CompleteDxfHint.h"
#include "import/GisReader.h"
#include "import/LasReader.h"
#include "import/PointFileReader.h"

namespace varnelo {

namespace {

LoadOutcome LoadPlainDxf(Workspace& ws, const std::string& path, FileProgress* progress) {
  DxfParser parser(path);
  // Checked before the old data are cleared, so a file that does not open costs the user nothing.
  if (!parser.IsOpen()) return LoadOutcome{false, false, false, parser.m_errorText};

  ClearPoints(ws.m_points);
  ClearPolylines(ws.m_polylines);
  LoadOutcome outcome{true, false, false, {}};
  const std::uint64_t size = parser.FileSize();
  // Both passes share one scale of twice the file size: for 1000 bytes the points pass starts at 0
  // of 2000 and the polylines pass at 1000 of 2000.
  parser.SetProgress({progress, 0, 2 * size});
  outcome.pointsOk = parser.ReadPoints(ws.m_points);
  parser.SetProgress({progress, size, 2 * size});
  // Runs even when the points pass failed, so that the polylines can still be loaded.
  outcome.polylinesOk = parser.ReadPolylines(ws.m_polylines);
  outcome.errorText = parser.m_errorText;
  outcome.passedOver = FindEntitiesForCompleteReader(path).Kinds();
  return outcome;
}

ImportOutcome ReadSource(SourceKind source, const std::string& path, const ImportOptions& options,
                         ImportedData& data, FileProgress::Part progress, PointFileColumnsNeeded& needed) {
  switch (source) {
    case SourceKind::kCompleteDxf:
      return ReadCompleteDxf(path, data, progress);
    case SourceKind::kPointFile:
      return ReadPointFile(path, options.columns, data, progress, &needed);
    case SourceKind::kLas:
      return ReadLasFile(path, options.classes, data, progress);
    case SourceKind::kLaz:
      return LazNotSupported();
    case SourceKind::kGis:
      return ReadGisFile(path, data, progress);
    // Plain DXF is handled before this function is called; the case is listed so that the switch
    // names it, and it falls to the error below.
    case SourceKind::kPlainDxf:
      break;
  }
  return {false, "unknown source"};
}

bool CanOpen(const std::string& path) {
  // The file is closed again on return. When fopen gives null, unique_ptr does not call fclose.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  return file != nullptr;
}

}  // namespace

LoadOutcome LoadInputData(Workspace& ws, const std::string& path, FileProgress* progress,
                          const ImportOptions& options) {
  const SourceKind source = SourceKindOf(path, options);
  if (source == SourceKind::kPlainDxf) return LoadPlainDxf(ws, path, progress);

  LoadOutcome outcome{CanOpen(path), false, false, {}};
  outcome.source = source;
  if (!outcome.opened) return outcome;
  ImportedData data;
  PointFileColumnsNeeded needed;
  // Reads into local data, so a failure from here on leaves the workspace as it was.
  const ImportOutcome read = ReadSource(source, path, options, data, {progress, 0, 0}, needed);
  if (!read.ok) {
    outcome.failure = read.message.empty() ? std::string("Error reading ") + path : read.message;
    // A column count of zero means the failure had another cause, and asking the user for a column
    // order would not help.
    outcome.needsColumns = needed.columns != 0;
    outcome.columnsLine = needed.line;
    outcome.columnsFound = needed.columns;
    return outcome;
  }
  ClearPoints(ws.m_points);
  ClearPolylines(ws.m_polylines);
  ws.m_points = std::move(data.points);
  ws.m_polylines = std::move(data.polylines);
  // These sources have no separate passes, so both flags are set together; unreadable lines are
  // still noticed through the report.
  outcome.pointsOk = outcome.polylinesOk = true;
  outcome.report = std::move(data.report);
  return outcome;
}

bool LoadHadErrors(const LoadOutcome& o) {
  // A source that failed outright is left to LoadFailed, so the two are never true for the same
  // outcome.
  return o.opened && o.failure.empty() && (!o.pointsOk || !o.polylinesOk || !o.report.badLines.empty());
}

bool LoadFailed(const LoadOutcome& o) {
  return o.opened && !o.failure.empty();
}

namespace {

// The ASPRS names of the standard classes, for the report.
const char* ClassName(int code) {
  static const char* const kNames[] = {
      "never classified",  "unclassified",    "ground",         "low vegetation",
      "medium vegetation", "high vegetation", "building",       "low point (noise)",
      "model key",         "water",           "rail",           "road surface",
      "overlap",           "wire guard",      "wire conductor", "transmission tower",
      "wire connector",    "bridge deck",     "high noise"};
  // The code is the index into the table, which covers 0 to 18; for any other code the report
  // shows the number alone.
  return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : nullptr;
}

void AppendSourceReport(std::string& text, const ImportReport& report) {
  if (!report.badLines.empty()) {
    text += "Lines not read: " + std::to_string(report.badLines.size()) + "\n";
    // Lists at most kShownBadLines entries, though the heading gives the full number: 12 bad lines
    // show 10 and then "(2 more)".
    for (std::size_t i = 0; i < report.badLines.size() && i < kShownBadLines; ++i) {
      text += "  line " + std::to_string(report.badLines[i].line) + ": " + report.badLines[i].reason + "\n";
    }
    if (report.badLines.size() > kShownBadLines) {
      text += "  (" + std::to_string(report.badLines.size() - kShownBadLines) + " more)\n";
    }
  }
  if (!report.classes.empty()) {
    text += "Points by class:\n";
    for (const auto& [code, count] : report.classes) {
      const char* name = ClassName(code);
      // Gives lines such as "  2 ground: 1500", or "  40: 7" for a code without a name.
      text += "  " + std::to_string(code) + (name != nullptr ? std::string(" ") + name : std::string()) +
              ": " + std::to_string(count) + "\n";
    }
  }
  if (!report.kinds.empty()) {
    text += "Read:";
    for (std::size_t i = 0; i < report.kinds.size(); ++i) {
      text += (i > 0 ? ", " : " ") + report.kinds[i].first + " " + std::to_string(report.kinds[i].second);
    }
    text += "\n";
  }
  for (const std::string& warning : report.warnings) text += warning + "\n";
}

}  // namespace

std::string LoadReportText(const Workspace& ws, const LoadOutcome& o) {
  const bool errors = LoadHadErrors(o);
  std::string text = errors ? "INPUT DATA LOADED WITH ERRORS!\n\n" : "INPUT DATA SUCCESFULLY LOADED!\n\n";
  // Long enough for the longest of the three lines: 20 dashes, the label and an int of up to 11
  // characters take under 50 bytes.
  char line[64];
  std::snprintf(line, sizeof line, "Points: %d\n", static_cast<int>(ws.m_points.size()));
  text += line;
  std::snprintf(line, sizeof line, "Polylines: %d\n", static_cast<int>(ws.m_polylines.size()));
  text += line;
  std::snprintf(line, sizeof line, "--------------------\nTotal Points: %d\n",
                static_cast<int>(PointsInPolylines(ws.m_polylines)));
  text += line;
  // Other sources end here, because the error text below is filled only by the drawing reader.
  if (o.source != SourceKind::kPlainDxf) {
    AppendSourceReport(text, o.report);
    return text;
  }
  // The reader's text starts each message with a line feed, so a blank line separates them.
  if (errors) {
    text += o.errorText;
    text += '\n';
  }
  return text;
}

std::string CompleteReaderHintText(const LoadOutcome& o, const std::string& how) {
  std::string kinds;
  for (const auto& [kind, count] : o.passedOver) {
    // Entries are joined as "kind count" with commas between. With nothing passed over the
    // brackets would be empty, so check passedOver before calling.
    kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  }
  return "The drawing also holds what this reader passes over (" + kinds + "): " + how + " reads it.";
}

}  // namespace varnelo
