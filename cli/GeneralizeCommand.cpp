// varnelo-cli generalize: the Generalize Polylines dialog's Generalize and Save on the
// command line.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/FileProgressBar.h"
#include "cli/TerminalProgress.h"
#include "workspace/DialogNumbers.h"
#include "workspace/GeneralizeAction.h"
#include "workspace/LoadAction.h"
#include "workspace/SaveActions.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

// The parameters are settled before the input is loaded, so a wrong tolerance is reported at once,
// even for a large or missing file.
int RunGeneralize(const GeneralizeArguments& arguments) {
  Workspace ws;
  GeneralizeFields fields = ShowGeneralizeParameters(ws);
  if (arguments.tolerance) {
    // Only a number that is the whole text counts; anything else is refused like the dialog
    // refuses a 0.
    fields.tolerance = ReadWholeNumber(*arguments.tolerance) ? *arguments.tolerance : std::string();
  }
  if (arguments.includeOriginal) fields.skipOriginalLayer = false;
  std::string message;
  if (!ReadGeneralizeParameters(ws, fields, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
  }

  const int loaded = WarnAboutLoad(LoadWithProgress(ws, arguments.input, arguments.import));
  if (loaded != kExitOk) return loaded;
  // The overload for the workspace, not this function again; it works with the parameters stored
  // there above.
  const GeneralizeCounts counts = RunGeneralize(ws);
  std::vector<std::string> saveMessages;
  {
    // The block ends the bar's line before the info text and the messages about saving are
    // printed.
    TerminalProgress bar;
    FileProgress saving = SaveProgressBar(bar);
    saveMessages = SaveGeneralizeResults(ws, arguments.output, &saving);
  }
  // Printed even when saving failed; the exit code comes from the save messages alone.
  std::fputs(GeneralizeInfoText(counts).c_str(), stdout);
  return FinishSave(saveMessages);
}

// The tolerance stays text until RunGeneralize, so that a bad one gets the dialog's message and
// not the option parser's.
CLI::App* AddGeneralizeCommand(CLI::App& app, GeneralizeArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "generalize",
      "Runs the Generalize Polylines dialog's Generalize and Save: loads INPUT.dxf (as info),\n"
      "thins out its polylines and writes the points and polylines to OUTPUT.dxf; prints the\n"
      "dialog's info text with the polyline point counts before and after.");
  AddInputFile(*command, arguments.input, arguments.import);
  AddOutputFile(*command, arguments.output);
  AddText(*command, "--tolerance", arguments.tolerance, "T",
          "generalization tolerance, greater than 0 (default 0.05)");
  AddFlag(*command, "--include-original", arguments.includeOriginal,
          "also generalize polylines in layer \"ORIGINAL\"");
  command->footer("A refused tolerance prints the dialog's message and exits with 2.");
  return command;
}

}  // namespace varnelo::cli
