/*
 * Loads an input with a bar on the terminal and puts the outcome of a load into messages on stderr
 * and an exit code. The two steps are separate so that a caller can report between them or fill
 * the outcome itself.
 */
#include "cli/FileProgressBar.h"

#include <cstdio>
#include <string_view>

#include "cli/CommandLine.h"

namespace varnelo::cli {

LoadOutcome LoadWithProgress(Workspace& ws, const std::string& path, const ImportOptions& options) {
  TerminalProgress bar;
  FileProgress loading = LoadProgressBar(bar);
  return LoadInputData(ws, path, &loading, options);
}

int WarnAboutLoad(const LoadOutcome& outcome) {
  if (!outcome.opened) {
    std::fprintf(stderr, "%s\n", kErrorOpeningFile);
    return kExitFailure;
  }
  if (LoadFailed(outcome)) {
    std::fprintf(stderr, "%s\n", outcome.failure.c_str());
    return kExitFailure;
  }
  std::string_view errors = outcome.errorText;
  // Takes one line at a time off the front, skips empty ones and also prints a last line without a
  // line break.
  while (!errors.empty()) {
    const std::size_t end = errors.find('\n');
    const std::string_view line = errors.substr(0, end);
    // A view has no null at its end, so the length is passed along.
    if (!line.empty()) std::fprintf(stderr, "warning: %.*s\n", static_cast<int>(line.size()), line.data());
    if (end == std::string_view::npos) break;
    errors.remove_prefix(end + 1);
  }
  const ImportReport& report = outcome.report;
  for (const std::string& warning : report.warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  // Only the first bad line is spelled out; the others are just counted.
  if (!report.badLines.empty()) {
    const BadLine& first = report.badLines.front();
    std::fprintf(stderr, "warning: %zu lines could not be read; the first, line %llu: %s\n",
                 report.badLines.size(), static_cast<unsigned long long>(first.line), first.reason.c_str());
  }
  if (!outcome.passedOver.empty()) {
    std::fprintf(stderr, "warning: %s\n", CompleteReaderHintText(outcome, "--dxf-3d").c_str());
  }
  return kExitOk;
}

}  // namespace varnelo::cli
