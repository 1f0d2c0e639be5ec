/*
 * Hands failures to write back as message strings, which a command can collect and report together
 * at its end, while a bad --size value throws during parsing, before any work is done. Both ways
 * leave earlier state alone: a text reaches its target only on commit, and a size is stored only
 * when both sides are good.
 */
#include "cli/SurveyOutput.h"

#include <charconv>

#include "support/ReplacingFile.h"

namespace varnelo::cli {

namespace {

constexpr int kLargestSide = 10000;

// Reads the characters from begin up to but not including end. They must all belong to one number
// in range, so "", "12a" and "0" are refused.
bool ReadSide(const std::string& text, std::size_t begin, std::size_t end, int& value) {
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  const auto [stop, error] = std::from_chars(first, last, value);
  return first != last && error == std::errc{} && stop == last && value >= 1 && value <= kLargestSide;
}

}  // namespace

std::string WriteTextFile(const std::string& path, const std::string& text) {
  ReplacingFile file;
  if (!file.Open(path)) return "Error opening file! (" + path + ")";
  // Commit is reached only when the text was appended in full.
  if (!file.Append(text) || !file.Commit()) return "Error writing file! (" + path + ")";
  return {};
}

std::string PngFailure(PngError error, const std::string& path) {
  return std::string(error == PngError::Open ? "Error opening .png file!" : "Error writing .png file!") +
         " (" + path + ")";
}

void AddImageSizeOption(CLI::App& command, int& width, int& height, const std::string& help) {
  command
      .add_option_function<std::string>(
          "--size",
          [&width, &height](const std::string& text) {
            // Read into locals first, so that "800x0" leaves both width and height as they were.
            const std::size_t x = text.find('x');
            int w = 0;
            int h = 0;
            if (x == std::string::npos || !ReadSide(text, 0, x, w) ||
                !ReadSide(text, x + 1, text.size(), h)) {
              throw CLI::ValidationError(
                  "--size", "needs WIDTHxHEIGHT, each from 1 to " + std::to_string(kLargestSide));
            }
            width = w;
            height = h;
          },
          help)
      ->type_name("WxH")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

}  // namespace varnelo::cli
