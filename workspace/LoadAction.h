#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "import/ImportedData.h"
#include "import/SourceKind.h"
#include "support/FileProgress.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The message shown when the chosen input file cannot be opened.
inline constexpr const char* kErrorOpeningFile = "Error opening file!";

// What one load did: whether the file opened, the results of the two reader passes and
// the reader's accumulated error text; for the other sources also what they report, and
// the reason when the source could not be read at all.
struct LoadOutcome {
  bool opened = false;
  bool pointsOk = false;
  bool polylinesOk = false;
  std::string errorText{};
  SourceKind source = SourceKind::kPlainDxf;
  // A source that opened but could not be read: why. The workspace is as it was.
  std::string failure{};
  // The failure is a point file's unknown column order: another load with one may succeed.
  // The line that left the order open and its number of fields.
  bool needsColumns = false;
  std::uint64_t columnsLine = 0;
  std::size_t columnsFound = 0;
  ImportReport report{};
  // What the drawing reader left out that the complete reader takes (3D polylines, 3D faces,
  // lines, blocks, entities without subclass markers), by kind with its count; empty when
  // it left out nothing of that.
  std::vector<std::pair<std::string, std::uint64_t>> passedOver{};
};

// Replaces the loaded points and polylines with those of the file at path, read by the
// reader its extension and options choose (SourceKindOf). A file that cannot be opened, or a
// source that cannot be read, leaves the workspace unchanged; otherwise whatever the
// drawing reader's passes read stays loaded, even when a pass ended with an error. progress,
// when given, sees the drawing reader's two passes as one job of twice the file's size in
// bytes, and another reader's one pass as its own job.
LoadOutcome LoadInputData(Workspace& ws, const std::string& path, FileProgress* progress = nullptr,
                          const ImportOptions& options = {});

// True when the file opened but a reader pass ended with an error, or lines of a text
// source could not be read.
bool LoadHadErrors(const LoadOutcome& o);
// True when the file opened but its source could not be read: nothing was loaded.
bool LoadFailed(const LoadOutcome& o);

// The report of a load that opened the file: counts of points, polylines and polyline
// vertices; after an error it says so and ends with the reader's messages. The other
// sources add what they hold after the counts (lines not read, classes, kinds read,
// warnings).
std::string LoadReportText(const Workspace& ws, const LoadOutcome& o);

// The line a load report gains when the drawing reader left out what the complete reader
// would read: the kinds and counts passed over; `how` names the way to them (the option or
// the file dialog's filter).
std::string CompleteReaderHintText(const LoadOutcome& o, const std::string& how);

// The report's list of lines that could not be read shows this many.
inline constexpr std::size_t kShownBadLines = 10;

}  // namespace varnelo
