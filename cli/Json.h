#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace varnelo::cli {

// The key order of a report is part of its format.
using Json = nlohmann::ordered_json;

// A double as JSON, in the shortest text that reads back as exactly this value: a whole
// value as an integer (500000, not 5e+05 or 500000.0), any other in the shortest round-trip
// form; a value that is not finite becomes null.
Json JsonNumber(double value);

// A time in seconds, to the microsecond: finer figures are noise.
Json JsonSeconds(double seconds);

// Bytes as a JSON string literal in ASCII. DXF files of the 8-bit era hold code-page text:
// a byte that is not part of valid UTF-8 is read as Latin-1, so the output is always valid.
std::string JsonString(std::string_view bytes);

}  // namespace varnelo::cli
