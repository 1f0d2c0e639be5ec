#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::cli {

// An option a command accepts: "--name" alone, or "--name VALUE" / "--name=VALUE".
struct OptionSpec {
  std::string_view name;  // with the leading dashes
  bool takesValue;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::set<std::string, std::less<>> flags;
  std::map<std::string, std::string, std::less<>> values;

  bool Has(std::string_view option) const { return flags.contains(option) || values.contains(option); }
  std::optional<std::string> Value(std::string_view option) const;
};

// Splits args into options and positional arguments ("--" ends the options). On an unknown
// option or a missing value returns nothing and sets error.
std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args, std::span<const OptionSpec> known,
                                    std::string& error);

// Reads a whole argument as a decimal number ("." as separator, whatever the locale).
bool ParseNumber(std::string_view text, double& value);

}  // namespace varnelo::cli
