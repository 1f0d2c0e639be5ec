#pragma once

// Reads a LandXML surface file with expat, an XML parser of its own, for tests that check
// what our writer made. Needs EXPAT::EXPAT.

#include <expat.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace varnelo::testing {

// What an XML parser finds in a LandXML surface file.
struct ReadSurface {
  bool wellFormed = false;
  std::string rootNamespace;
  std::string version;
  std::string surfaceName;
  std::string surfType;
  std::map<long, std::array<double, 3>> points;  // id: northing, easting, elevation
  std::vector<std::array<long, 3>> faces;
  std::string text;  // of the element being read
};

inline void OnLandXmlStart(void* data, const char* name, const char** attributes) {
  auto& read = *static_cast<ReadSurface*>(data);
  std::map<std::string, std::string> attribute;
  for (int i = 0; attributes[i] != nullptr; i += 2) attribute[attributes[i]] = attributes[i + 1];
  const std::string element = name;
  // Names come as "namespace element" (the parser is namespace-aware).
  const std::size_t space = element.find(' ');
  const std::string local = space == std::string::npos ? element : element.substr(space + 1);
  if (local == "LandXML") {
    read.rootNamespace = element.substr(0, space);
    read.version = attribute["version"];
  } else if (local == "Surface") {
    read.surfaceName = attribute["name"];
  } else if (local == "Definition") {
    read.surfType = attribute["surfType"];
  } else if (local == "P") {
    read.points[std::stol(attribute["id"])];
    read.text = attribute["id"] + " ";
    return;
  }
  read.text.clear();
}

inline void OnLandXmlText(void* data, const char* text, int length) {
  static_cast<ReadSurface*>(data)->text.append(text, static_cast<std::size_t>(length));
}

inline void OnLandXmlEnd(void* data, const char* name) {
  auto& read = *static_cast<ReadSurface*>(data);
  const std::string element = name;
  std::istringstream in(read.text);
  if (element.ends_with(" P")) {
    long id = 0;
    std::array<double, 3> p{};
    in >> id >> p[0] >> p[1] >> p[2];
    read.points[id] = p;
  } else if (element.ends_with(" F")) {
    std::array<long, 3> f{};
    in >> f[0] >> f[1] >> f[2];
    read.faces.push_back(f);
  }
  read.text.clear();
}

inline ReadSurface ParseWithExpat(const std::string& bytes) {
  ReadSurface read;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", ' ');
  XML_SetUserData(parser, &read);
  XML_SetElementHandler(parser, OnLandXmlStart, OnLandXmlEnd);
  XML_SetCharacterDataHandler(parser, OnLandXmlText);
  read.wellFormed = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return read;
}

}  // namespace varnelo::testing
