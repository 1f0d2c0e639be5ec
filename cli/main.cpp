// varnelo-cli: the processing of the desktop program on the command line, one subcommand
// per file (see Command.h).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using varnelo::cli::Command;

void PrintUsage(std::FILE* out) {
  std::fputs("usage: varnelo-cli <command> [options] ARGUMENTS\n", out);
  for (const Command& command : varnelo::cli::Commands()) {
    std::fprintf(out, "       varnelo-cli %.*s %.*s\n", static_cast<int>(command.name.size()),
                 command.name.data(), static_cast<int>(command.usage.size()), command.usage.data());
  }
  std::fputs("       varnelo-cli [<command>] --help\n", out);
}

void PrintCommandHelp(std::FILE* out, const Command& command) {
  std::fprintf(out, "  %.*s %.*s\n%.*s", static_cast<int>(command.name.size()), command.name.data(),
               static_cast<int>(command.usage.size()), command.usage.data(),
               static_cast<int>(command.help.size()), command.help.data());
}

void PrintHelp(std::FILE* out) {
  std::fputs(
      "varnelo-cli: reads points and 2.5D polylines from ASCII DXF drawings and processes them\n"
      "as the desktop program varnelo does.\n\n",
      out);
  PrintUsage(out);
  std::fputs("\nCommands:\n", out);
  for (const Command& command : varnelo::cli::Commands()) {
    std::fputc('\n', out);
    PrintCommandHelp(out, command);
  }
  std::fputs(
      "\nOptions for every command:\n"
      "    --help    describe the command and its options\n"
      "\nExit status: 0 done, 1 the input file cannot be opened (\"Error opening file!\") or\n"
      "the work failed, 2 wrong command line.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A load creates up to millions of small objects and a few growing arrays: keep the
  // arrays in the heap, where their old blocks get reused, and grow it in large steps.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return varnelo::cli::kExitUsage;
  }
  const std::string& name = args.front();
  if (name == "--help" || name == "-h" || name == "help") {
    const Command* command = args.size() > 1 ? varnelo::cli::FindCommand(args[1]) : nullptr;
    if (command != nullptr) {
      PrintCommandHelp(stdout, *command);
    } else {
      PrintHelp(stdout);
    }
    return varnelo::cli::kExitOk;
  }
  const Command* command = varnelo::cli::FindCommand(name);
  if (command == nullptr) {
    std::fprintf(stderr, "varnelo-cli: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return varnelo::cli::kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& arg : rest) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      PrintCommandHelp(stdout, *command);
      return varnelo::cli::kExitOk;
    }
  }
  return command->run(*command, rest);
}
