/*
 * Declares the subcommands on a CLI11 parser, parses the arguments into one struct per command and
 * runs the command that was parsed. Help goes to stdout with status 0 and parse errors go to
 * stderr with status 2, both with usage lines derived from the declared options, so these follow a
 * change of options by themselves. The Add... helpers near the end give the commands common
 * options whose callbacks check a value before storing it. FinishSave turns the messages of a save
 * into the exit status.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "import/PointColumns.h"

namespace varnelo::cli {

namespace {

constexpr const char* kProgram = "varnelo-cli";

// "-o OUTPUT.dxf": an option as a usage line shows it, by its short name when it has one.
std::string OptionUsage(const CLI::Option& option) {
  // An option without a short name must have a long one, as front() on an empty list is undefined.
  // Positionals are therefore handled before this is called.
  const std::string name =
      option.get_snames().empty() ? "--" + option.get_lnames().front() : "-" + option.get_snames().front();
  return name + " " + option.get_type_name();
}

// "varnelo-cli tin INPUT.dxf -o OUTPUT.dxf [options]": the positional and the required
// arguments of a command, taken from its option table.
std::string CommandUsage(const CLI::App& command) {
  std::string usage = std::string(kProgram) + " " + command.get_name();
  bool optional = false;
  // Options come in the order they were declared, so that order is also the order of the usage
  // line.
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_positional()) {
      usage += " " + option->get_name(true, false);
    } else if (option->get_required()) {
      usage += " " + OptionUsage(*option);
    } else if (option != command.get_help_ptr()) {
      // The help flag alone does not earn a command the "[options]" suffix.
      optional = true;
    }
  }
  return optional ? usage + " [options]" : usage;
}

// CLI11's help layout with the usage lines of the commands: one for a command, all of them
// for the program.
class Formatter final : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // Only a subcommand has a parent; the program itself falls through to the full list.
    if (app->get_parent() != nullptr) return "usage: " + CommandUsage(*app) + "\n";
    std::string usage = "usage: " + name + " <command> [options] ARGUMENTS\n";
    // The empty filter selects all declared subcommands, whereas get_subcommands() without an
    // argument returns those already parsed.
    for (const CLI::App* command : app->get_subcommands({}))
      usage += "       " + CommandUsage(*command) + "\n";
    return usage + "       " + name + " [<command>] --help\n";
  }

  // A command in the program's help begins with its usage line instead of its bare name.
  std::string make_expanded(const CLI::App* command) const override {
    const std::string text = CLI::Formatter::make_expanded(command);
    // Replaces the first line of CLI11's text and keeps the rest from its line break on. If there
    // is no line break, find returns npos, which min cuts to the text's size so that substr yields
    // an empty string instead of throwing.
    return "\n" + CommandUsage(*command) + text.substr(std::min(text.find('\n'), text.size()));
  }
};

// The command the parser had reached, or nullptr for the program itself.
const CLI::App* ParsedCommand(const CLI::App& app) {
  for (const CLI::App* command : app.get_subcommands({})) {
    // The parser marks a command as it enters it, so this also holds after a later argument has
    // made the parse throw.
    if (command->parsed()) return command;
  }
  return nullptr;
}

// A missing required argument named as a user thinks of it: the input or the output file, or
// an option every run of the command needs.
std::string MissingArgumentMessage(const CLI::App& command, const std::string& fallback) {
  for (const CLI::Option* option : command.get_options()) {
    // The first gap in declaration order is reported: with input and output both absent, a command
    // that declares its input first says "missing input file".
    if (!option->get_required() || option->count() > 0) continue;
    if (option->get_positional()) return "missing input file";
    // The long name is matched without its dashes. This test must precede the general one below,
    // which would report the output as a mere option.
    if (option->check_lname("output")) return "missing output file (" + OptionUsage(*option) + ")";
    return "missing option " + OptionUsage(*option);
  }
  return fallback;
}

int UsageError(const CLI::App& app, const Formatter& formatter, const CLI::ParseError& error) {
  const CLI::App* command = ParsedCommand(app);
  std::string message = error.what();
  // CLI11 also throws RequiredError when no command was given. Then command is null and CLI11's
  // own message is kept.
  if (command != nullptr && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    message = MissingArgumentMessage(*command, message);
  }
  const std::string usage = formatter.make_usage(command != nullptr ? command : &app, kProgram);
  std::fprintf(stderr, "%s: %s\n%s", kProgram, message.c_str(), usage.c_str());
  return kExitUsage;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  CLI::App app(
      "varnelo-cli: reads points and 2.5D polylines from ASCII DXF drawings and processes them\n"
      "as the desktop program varnelo does.\n",
      kProgram);
  auto formatter = std::make_shared<Formatter>();
  formatter->column_width(26);
  // Subcommands copy the formatter and the help flag from their parent when they are created, so
  // both are set before the Add... calls.
  app.formatter(formatter);
  app.require_subcommand(1);
  app.set_help_flag("-h,--help", "describe the program or a command and its options");

  // The option callbacks write into these structs by reference during app.parse, so they must live
  // in this scope until the chosen command has run. A value not given keeps its default.
  InfoArguments info;
  GeneralizeArguments generalize;
  TinArguments tin;
  RenderArguments render;
  ContoursArguments contours;
  VolumeArguments volume;
  ProfileArguments profile;
  DemArguments dem;
  DemTileArguments demTile;
  const CLI::App* infoCommand = AddInfoCommand(app, info);
  const CLI::App* generalizeCommand = AddGeneralizeCommand(app, generalize);
  const CLI::App* tinCommand = AddTinCommand(app, tin);
  const CLI::App* renderCommand = AddRenderCommand(app, render);
  const CLI::App* contoursCommand = AddContoursCommand(app, contours);
  const CLI::App* volumeCommand = AddVolumeCommand(app, volume);
  const CLI::App* profileCommand = AddProfileCommand(app, profile);
  const CLI::App* demCommand = AddDemCommand(app, dem);
  const CLI::App* demTileCommand = AddDemTileCommand(app, demTile);
  // Set after the commands, which would otherwise inherit it.
  app.footer(
      "Exit status: 0 done, 1 the input file cannot be opened (\"Error opening file!\") or the work\n"
      "failed, 2 wrong command line.");

  const auto commands = app.get_subcommands({});
  // Checked ahead of the parser to give a mistyped command its own message; an empty first
  // argument is reported here too. An argument with a leading dash, such as --help, and an empty
  // list are left to the parser.
  if (!args.empty() && !args.front().starts_with('-') &&
      std::none_of(commands.begin(), commands.end(),
                   [&args](const CLI::App* command) { return command->get_name() == args.front(); })) {
    std::fprintf(stderr, "%s: unknown command '%s'\n%s", kProgram, args.front().c_str(),
                 formatter->make_usage(&app, kProgram).c_str());
    return kExitUsage;
  }
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler comes first; otherwise a request for
    // help would end as a usage error with status 2.
    const CLI::App* command = ParsedCommand(app);
    // The All mode makes the formatter expand each command through make_expanded, so the program's
    // help includes the options of the commands.
    const std::string help = command != nullptr
                                 ? formatter->make_help(command, "", CLI::AppFormatMode::Normal)
                                 : app.help("", CLI::AppFormatMode::All);
    std::fputs(help.c_str(), stdout);
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    return UsageError(app, *formatter, error);
  }

  // The commands run outside the try block, so the handlers above deal with parsing alone. As
  // exactly one subcommand is required, one of these tests holds after a successful parse.
  if (infoCommand->parsed()) return RunInfo(info);
  if (generalizeCommand->parsed()) return RunGeneralize(generalize);
  if (tinCommand->parsed()) return RunTin(tin);
  if (renderCommand->parsed()) return RunRender(render);
  if (contoursCommand->parsed()) return RunContours(contours);
  if (volumeCommand->parsed()) return RunVolume(volume);
  if (profileCommand->parsed()) return RunProfile(profile);
  if (demCommand->parsed()) return RunDem(dem);
  if (demTileCommand->parsed()) return RunDemTile(demTile);
  return kExitUsage;  // not reached: the parser requires a command
}

// A number option that must be finite and, where asked, above zero.
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, double& value, bool positive,
                             const std::string& help) {
  // The callback runs during the parse, after this function has returned. It therefore holds its
  // own copy of name, and the caller's value must still exist by then.
  return command
      .add_option_function<double>(
          name,
          [&value, name, positive](double given) {
            // The finite test refuses NaN and infinity. With positive set, 0 is refused and 0.001
            // passes; a refused number leaves value unchanged.
            if (!std::isfinite(given) || (positive && !(given > 0.0))) {
              throw CLI::ValidationError(name, positive ? "needs a number above 0" : "needs a number");
            }
            value = given;
          },
          help)
      ->type_name("NUMBER")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void AddInputFile(CLI::App& command, std::string& path, ImportOptions& import) {
  // A name without dashes makes this a positional argument. The empty type name keeps CLI11 from
  // showing a type beside it.
  command
      .add_option("INPUT.dxf", path,
                  "the file to read: an ASCII DXF drawing, a point file (.xyz .txt .csv .pts), a LAS\n"
                  "point cloud (.las) or a GIS vector file (.gpkg .shp .geojson .gml .kml)")
      ->type_name("")
      ->required();
  AddImportOptions(command, import);
}

void AddImportOptions(CLI::App& command, ImportOptions& import) {
  AddFlag(command, "--dxf-3d", import.completeDxf,
          "read every 3D entity of a DXF drawing's model space (3D polylines, 3D faces, lines,\n"
          "blocks; R12 to R2018, with or without subclass markers)");
  command
      .add_option_function<std::string>(
          "--columns",
          [&import](const std::string& text) {
            // The parse serves as a check: a bad order fails here as a usage error, while import
            // stores the text and the parsed columns are dropped.
            PointColumns columns;
            std::string message;
            if (!ParseColumnOrder(text, columns, message)) throw CLI::ValidationError("--columns", message);
            import.columns = text;
          },
          "point files: the order of the columns, e.g. PNEZD, PENZD or XYZ (P point number, N\n"
          "northing, E easting, Z height, D description, X, Y, - skipped); overrides a header")
      ->type_name("ORDER")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  command
      .add_option_function<std::string>(
          "--classes",
          [&import](const std::string& text) {
            std::vector<int> classes;
            std::size_t start = 0;
            // The bound includes text.size() so that an empty text or a trailing comma yields an
            // empty item, which is refused. For "2,9" the first comma is at 1 and start becomes 2;
            // the next search finds none, comma becomes 3, the item is "9" and start becomes 4,
            // which ends the loop. For "2," start becomes 2, equal to the size, and the item is
            // empty.
            while (start <= text.size()) {
              const std::size_t comma = std::min(text.find(',', start), text.size());
              const std::string item = text.substr(start, comma - start);
              int value = -1;
              const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
              // from_chars skips no blanks, so "2, 9" is refused. The end test refuses "2x", and
              // the range test refuses 256.
              if (item.empty() || error != std::errc() || end != item.data() + item.size() || value < 0 ||
                  value > 255) {
                throw CLI::ValidationError("--classes",
                                           "needs classification numbers 0 to 255 separated by commas");
              }
              // Repeated numbers are kept. The list reaches import after the loop, so a refused
              // item leaves the earlier setting in place.
              classes.push_back(value);
              start = comma + 1;
            }
            import.classes = classes;
          },
          "LAS point clouds: keep only these classifications, e.g. 2 (ground) or 2,9")
      ->type_name("LIST")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void AddOutputFile(CLI::App& command, std::string& path, const std::string& typeName,
                   const std::string& help) {
  command.add_option("-o,--output", path, help)
      ->type_name(typeName)
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* AddFlag(CLI::App& command, const std::string& name, bool& value, const std::string& help) {
  return command.add_flag(name, value, help)->disable_flag_override();
}

CLI::Option* AddText(CLI::App& command, const std::string& name, std::optional<std::string>& value,
                     const std::string& valueName, const std::string& help) {
  // The optional stays empty when the option is absent, which keeps that case apart from an empty
  // text given by the user.
  return command
      .add_option_function<std::string>(
          name, [&value](const std::string& text) { value = text; }, help)
      ->type_name(valueName)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

int FinishSave(const std::vector<std::string>& saveMessages) {
  // stdout may still hold buffered output; flushing it first puts the report ahead of the messages
  // when both streams go to the same place.
  std::fflush(stdout);
  for (const std::string& m : saveMessages) std::fprintf(stderr, "%s\n", m.c_str());
  return saveMessages.empty() ? kExitOk : kExitFailure;
}

}  // namespace varnelo::cli
