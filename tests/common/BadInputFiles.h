#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace varnelo::testing {

// count bytes of noise, the same for the same seed.
inline std::string RandomBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

// A binary DXF holds its group codes as binary integers and its strings zero-terminated,
// so no token of it is a marker the reader reacts to: its sentinel, then a point.
inline std::string BinaryDxf() {
  std::string bytes("AutoCAD Binary DXF\r\n\x1a\0", 22);
  const auto code = [&](std::uint16_t c) { bytes.append(reinterpret_cast<const char*>(&c), 2); };
  const auto text = [&](const std::string& s) { bytes.append(s.c_str(), s.size() + 1); };
  const auto number = [&](double v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
  code(0), text("SECTION"), code(2), text("ENTITIES"), code(0), text("POINT"), code(100), text("AcDbPoint");
  code(10), number(1.0), code(20), number(2.0), code(30), number(3.0);
  code(0), text("ENDSEC"), code(0), text("EOF");
  return bytes;
}

}  // namespace varnelo::testing
