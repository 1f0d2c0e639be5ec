/*
 * Splits command-line arguments into positionals, flags and option values in one left-to-right
 * pass over a caller's option table, and reads numbers strictly. Parsed options are looked up by
 * the exact spelling typed, dashes included, so "-o" and "--output" are separate keys.
 */
#include "cli/Args.h"

#include <charconv>
#include <cmath>

namespace varnelo::cli {

std::optional<std::string> ParsedArgs::Value(std::string_view option) const {
  const auto it = values.find(option);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args, std::span<const OptionSpec> known,
                                    std::string& error) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is positional because of its length, while "-5" is looked up as an option.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without '=' equals is npos and substr keeps the whole argument. The first '=' splits, so
    // "--a=b=c" gives "--a" and "b=c".
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const OptionSpec* option = nullptr;
    for (const OptionSpec& candidate : known) {
      if (candidate.name == name) option = &candidate;
    }
    if (option == nullptr) {
      error = "unknown option '" + std::string(name) + "'";
      return std::nullopt;
    }
    if (!option->takesValue) {
      if (equals != std::string::npos) {
        error = "option '" + std::string(name) + "' takes no value";
        return std::nullopt;
      }
      parsed.flags.insert(std::string(name));
    } else if (equals != std::string::npos) {
      parsed.values[std::string(name)] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken even if it starts with a dash, and ++i keeps the loop from
      // reading it again.
      parsed.values[std::string(name)] = args[++i];
    } else {
      error = "option '" + std::string(name) + "' needs a value";
      return std::nullopt;
    }
  }
  return parsed;
}

bool ParseNumber(std::string_view text, double& value) {
  // from_chars refuses a leading '+', so one is dropped here; the second check stops "+-5" from
  // reading as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  double result = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  // Refuses trailing text as in "12m", and "inf" or "nan", which from_chars accepts. On failure
  // value stays untouched.
  if (ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(result)) return false;
  value = result;
  return true;
}

}  // namespace varnelo::cli
