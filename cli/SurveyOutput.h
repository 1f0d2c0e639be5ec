#pragma once

// What volume and profile share for their outputs: text files written whole or not at all,
// and the size of a picture.

#include <CLI/CLI.hpp>
#include <string>

#include "render/PngFile.h"
#include "support/NumberText.h"

namespace varnelo::cli {

using varnelo::ExactNumber;

// Writes the text to a temporary file beside the target and puts it in place only when
// complete. Returns the message of a failure ("Error opening file! (PATH)", "Error writing
// file! (PATH)"), empty on success.
std::string WriteTextFile(const std::string& path, const std::string& text);

// The message of a PNG that could not be written, with its path.
std::string PngFailure(PngError error, const std::string& path);

// --size WxH: each side from 1 to 10000; given twice, the last counts.
void AddImageSizeOption(CLI::App& command, int& width, int& height, const std::string& help);

}  // namespace varnelo::cli
