#pragma once

#include <string>
#include <string_view>

namespace varnelo::cli {

// Appends bytes as a JSON string literal. Valid UTF-8 passes through; a byte that is not
// part of valid UTF-8 (DXF files of the 8-bit era hold code-page text) is written as
// \u00XX, that is read as Latin-1, so the output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends the shortest text that reads back as exactly this (finite) double.
void AppendJsonNumber(std::string& out, double value);

}  // namespace varnelo::cli
