// varnelo-cli generalize: the Generalize Polylines dialog's Generalize and Save on the
// command line.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/FileProgressBar.h"
#include "cli/TerminalProgress.h"
#include "workspace/GeneralizeAction.h"
#include "workspace/LoadAction.h"
#include "workspace/SaveActions.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

constexpr OptionSpec kGeneralizeOptions[] = {
    {"-o", true}, {"--output", true}, {"--tolerance", true}, {"--include-original", false}};

int RunGeneralizeCommand(const Command& self, const std::vector<std::string>& args) {
  std::string error;
  const auto parsed = ParseArgs(args, kGeneralizeOptions, error);
  if (!parsed) return UsageError(self, error);
  int status = kExitUsage;
  const std::optional<InputOutput> files = TakeInputOutput(self, *parsed, status);
  if (!files) return status;

  Workspace ws;
  GeneralizeFields fields = ShowGeneralizeParameters(ws);
  if (const auto text = parsed->Value("--tolerance")) {
    // Only a whole number counts; anything else is refused like the dialog refuses a 0.
    double value = 0.0;
    fields.tolerance = ParseNumber(*text, value) ? *text : std::string();
  }
  if (parsed->Has("--include-original")) fields.skipOriginalLayer = false;
  std::string message;
  if (!ReadGeneralizeParameters(ws, fields, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
  }

  const LoadOutcome outcome = LoadWithProgress(ws, files->input);
  if (!outcome.opened) {
    std::fprintf(stderr, "%s\n", kErrorOpeningFile);
    return kExitFailure;
  }
  const GeneralizeCounts counts = RunGeneralize(ws);
  std::vector<std::string> saveMessages;
  {
    TerminalProgress bar;
    FileProgressBar saving = SaveProgressBar(bar);
    saveMessages = SaveGeneralizeResults(ws, files->output, &saving);
  }
  std::fputs(GeneralizeInfoText(counts).c_str(), stdout);
  std::fflush(stdout);
  for (const std::string& m : saveMessages) std::fprintf(stderr, "%s\n", m.c_str());
  return saveMessages.empty() ? kExitOk : kExitFailure;
}

[[maybe_unused]] const bool kRegistered = RegisterCommand({
    "generalize",
    "INPUT.dxf -o OUTPUT.dxf [--tolerance T] [--include-original]",
    "    Runs the Generalize Polylines dialog's Generalize and Save: loads INPUT.dxf (as\n"
    "    info), thins out its polylines and writes the points and polylines to OUTPUT.dxf;\n"
    "    prints the dialog's info text with the polyline point counts before and after.\n"
    "    --tolerance T          generalization tolerance, greater than 0 (default 0.05)\n"
    "    --include-original     also generalize polylines in layer \"ORIGINAL\"\n"
    "    A refused tolerance prints the dialog's message and exits with 2.\n",
    20,
    RunGeneralizeCommand,
});

}  // namespace

}  // namespace varnelo::cli
