#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::cli {

// One subcommand of varnelo-cli. Each command lives in its own file and registers itself
// with a namespace-scope `const bool` initialised by RegisterCommand, so adding a command
// is adding a file.
struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments after the command name, for usage lines
  std::string_view help;   // what it does and its options, lines indented by four blanks
  int order;               // place in the help listing
  int (*run)(const Command& self, const std::vector<std::string>& args);
};

bool RegisterCommand(const Command& command);
// Every registered command in help order.
std::vector<Command> Commands();
const Command* FindCommand(std::string_view name);

// Exit statuses shared by all commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Prints "varnelo-cli: <message>" and the command's usage line to stderr; returns kExitUsage.
int UsageError(const Command& command, std::string_view message);

// The "INPUT.dxf -o OUTPUT.dxf" part shared by the commands that write a result: the one
// positional argument and the -o (or --output) value. On a problem it reports the usage
// error and returns its exit status in `status`.
struct InputOutput {
  std::string input;
  std::string output;
};
struct ParsedArgs;
std::optional<InputOutput> TakeInputOutput(const Command& command, const ParsedArgs& parsed, int& status);

}  // namespace varnelo::cli
