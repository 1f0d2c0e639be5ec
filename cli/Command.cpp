/*
 * Keeps the registered commands in one process-wide list and serves lookup, the sorted listing,
 * usage errors and the check for one input and one output. Registration has to come before lookup,
 * since a later push_back can move the stored commands.
 */
#include "cli/Command.h"

#include "cli/Args.h"

#include <algorithm>
#include <cstdio>

namespace varnelo::cli {

namespace {
std::vector<Command>& Registry() {
  // Built on the first call, so registrations from other source files work in whatever order their
  // initialisers run.
  static std::vector<Command> commands;  // filled during static initialisation
  return commands;
}
}  // namespace

bool RegisterCommand(const Command& command) {
  Registry().push_back(command);
  return true;
}

std::vector<Command> Commands() {
  std::vector<Command> commands = Registry();
  // Sorts a copy; commands with equal order stay in registration order.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const Command& a, const Command& b) { return a.order < b.order; });
  return commands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : Registry()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int UsageError(const Command& command, std::string_view message) {
  // A string_view need not end in a null character, so each text is printed with its length.
  std::fprintf(stderr, "varnelo-cli: %.*s\nusage: varnelo-cli %.*s %.*s\n", static_cast<int>(message.size()),
               message.data(), static_cast<int>(command.name.size()), command.name.data(),
               static_cast<int>(command.usage.size()), command.usage.data());
  return kExitUsage;
}

std::optional<InputOutput> TakeInputOutput(const Command& command, const ParsedArgs& parsed, int& status) {
  if (parsed.positional.size() != 1) {
    status = UsageError(command, parsed.positional.empty() ? "missing input file" : "too many arguments");
    return std::nullopt;
  }
  std::optional<std::string> output = parsed.Value("-o");
  if (!output) output = parsed.Value("--output");
  // An empty "-o" value counts as missing, even when --output holds a name.
  if (!output || output->empty()) {
    status = UsageError(command, "missing output file (-o OUTPUT.dxf)");
    return std::nullopt;
  }
  return InputOutput{parsed.positional.front(), *output};
}

}  // namespace varnelo::cli
