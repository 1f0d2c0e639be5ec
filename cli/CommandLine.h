#pragma once

#include <string>
#include <vector>

namespace varnelo::cli {

// Exit statuses shared by all commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs varnelo-cli on its arguments (without the program name): parses the command line,
// prints help or a usage error, or runs the chosen command. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace varnelo::cli
