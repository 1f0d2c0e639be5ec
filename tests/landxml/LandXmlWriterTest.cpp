/*
 * Writes small meshes to a scratch folder with WriteLandXml and reads them back through an Expat
 * parser, so that the checks see what an XML reader sees and not the raw text. WriteLandXml
 * returns an empty string on success and a message on failure. The escaping done by XmlText is
 * checked by itself, on bytes that XML or UTF-8 does not allow.
 */
#include "landxml/LandXmlWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/LandXmlRead.h"
#include "tests/common/OutputFileSupport.h"

namespace varnelo::testing {
namespace {

TEST(LandXmlWriter, ParserReadsBackThePointsAndFacesOfTheTin) {
  Mesh25D mesh;
  // Survey coordinates whose shortest texts are long: every digit must come back.
  Vertex25D* a = mesh.AddVertex(500000.123456789, 5000000.987654321, 241.0000001);
  Vertex25D* b = mesh.AddVertex(500010.1, 5000000.2, 242.3);
  Vertex25D* c = mesh.AddVertex(500005.0, 5000010.0, -0.5);
  Vertex25D* d = mesh.AddVertex(500015.0, 5000011.0, 1e-7);
  mesh.AddFace(a, b, c);
  mesh.AddFace(b, d, c);
  ScratchFolder folder;
  const std::string path = folder / "surface.xml";
  ASSERT_EQ(WriteLandXml(mesh, path, "survey <east> & \"west\".dxf"), "");

  const ReadSurface read = ParseWithExpat(ReadBytes(path));
  ASSERT_TRUE(read.wellFormed);
  EXPECT_EQ(read.rootNamespace, "http://www.landxml.org/schema/LandXML-1.2");
  EXPECT_EQ(read.version, "1.2");
  EXPECT_EQ(read.surfaceName, "survey <east> & \"west\".dxf");
  EXPECT_EQ(read.surfType, "TIN");
  ASSERT_EQ(read.points.size(), mesh.m_vertices.size());
  for (const Vertex25D* v : mesh.m_vertices) {
    // The file numbers points from 1: the vertex with m_index 0 is point 1. The face corners below
    // are shifted the same way.
    const auto& p = read.points.at(v->m_index + 1);
    EXPECT_EQ(p[0], v->y);  // northing first
    EXPECT_EQ(p[1], v->x);
    EXPECT_EQ(p[2], v->z);
  }
  ASSERT_EQ(read.faces.size(), mesh.m_faces.size());
  for (std::size_t f = 0; f < mesh.m_faces.size(); ++f) {
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(read.faces[f][k], mesh.m_faces[f]->m_v[k]->m_index + 1);
  }
}

TEST(LandXmlWriter, NamesThatAreNoValidXmlTextAreMadeSafe) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // Bad bytes are replaced one for one: the two bytes left of a cut sequence give two question
  // marks, not one.
  const Case cases[] = {
      {"plain", "site.dxf", "site.dxf"},
      {"markup", "a<b>&'c\"", "a&lt;b&gt;&amp;&apos;c&quot;"},
      {"accented UTF-8", "Gel\xC3\xA4nde.dxf", "Gel\xC3\xA4nde.dxf"},
      {"Latin-1 byte", "Gel\xE4nde.dxf", "Gel?nde.dxf"},
      {"cut sequence", "a\xE2\x82", "a??"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"control character", std::string("a\x01z"), "a?z"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlText(c.in), c.out) << c.name;
}

TEST(LandXmlWriter, UnwritableTargetIsReportedAndLeavesNoFile) {
  Mesh25D mesh;
  ScratchFolder folder;
  // The folder in between is never created, so opening the file is what fails.
  const std::string path = folder / "missing-folder/surface.xml";
  EXPECT_EQ(WriteLandXml(mesh, path, "x.dxf"), "Error opening file!");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace varnelo::testing
