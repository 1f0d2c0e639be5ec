/*
 * Runs DxfParser over DXF text that the tests build in memory and write to a scratch folder, then
 * compares the points, polylines, pass results and error text with what the text should give.
 * ReaderCases supplies a table of inputs with expected results, which ReaderCaseTest runs once for
 * every buffer size. The later tests cover repeated passes, unopened files, the token functions,
 * the locale, and large or random files where a read with the default buffer is the reference for
 * other sizes. A points pass and a polylines pass each start at the top of the file and add to the
 * caller's list and to m_errorText.
 */
#include "dxf/DxfParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/dxf/DxfTestFiles.h"

namespace varnelo {
namespace {

using testdxf::Block;
using testdxf::Entities;
using testdxf::G;
using testdxf::LwPolyline;
using testdxf::Point;
using testdxf::Polyline2d;
using testdxf::Polyline2dHeader;
using testdxf::SeqEnd;
using testdxf::Vertex;
using testing::ScratchFolder;

// The vertices are full 3D positions, with the elevation of the polyline repeated as z in each
// one. Since closed defaults to false, an open polyline can be written as just a layer and its
// vertices.
struct ExpectedPolyline {
  std::string layer;
  std::vector<Vector3> vertices;
  bool closed = false;
};

// One input with the outcome of both passes. A failing pass still has expected objects: those
// completed before the fault stay in the list, so points and polylines are compared whatever the
// two flags say.
struct ReaderCase {
  // The defaults describe two passes that succeed without a message, so a case needs its last
  // three arguments only when something fails. The two flags are both bool and easy to swap:
  // points come first, then polylines.
  ReaderCase(std::string name_, std::string dxf_, std::vector<Vector3> points_,
             std::vector<ExpectedPolyline> polylines_, bool pointsOk_ = true, bool polylinesOk_ = true,
             std::string errorText_ = "")
      : name(std::move(name_)),
        dxf(std::move(dxf_)),
        points(std::move(points_)),
        polylines(std::move(polylines_)),
        pointsOk(pointsOk_),
        polylinesOk(polylinesOk_),
        errorText(std::move(errorText_)) {}

  // Becomes part of the gtest test name, so it must differ from the name of every other case.
  std::string name;
  std::string dxf;
  std::vector<Vector3> points;
  std::vector<ExpectedPolyline> polylines;
  bool pointsOk;
  bool polylinesOk;
  std::string errorText;  // after the point pass and then the polyline pass
};

// A pass adds a line feed and then its message to m_errorText. With the line feed included here,
// the text after several failures is simply these strings joined in the order of the failing
// passes.
const std::string kVertexError = std::string("\n") + DxfParser::kErrorReadingPointVertex;
const std::string kHeaderError = std::string("\n") + DxfParser::kErrorReadingPolylineHeader;
const std::string kBlockError = std::string("\n") + DxfParser::kErrorBlockNotFinished;

// The string constructor takes the count first and the character second, the reverse of the order
// here.
std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

// Many polyline cases put the valid polyline lw before a fault to show that finished work is kept.
// Some put it after the fault as well; a single lwRead in the result then proves that the pass
// stopped there.
std::vector<ReaderCase> ReaderCases() {
  std::vector<ReaderCase> cases;
  // The third argument is the elevation, so the vertex (1, 2) is expected as (1, 2, 7) in lwRead.
  const std::string lw = LwPolyline("L", {{"1", "2"}, {"3", "4"}}, "7");
  const ExpectedPolyline lwRead{"L", {{1, 2, 7}, {3, 4, 7}}};

  // Reaching the end of the file while looking for the next entity is the normal end of a pass, so
  // a file without any token succeeds with nothing read.
  cases.push_back({"EmptyFile", "", {}, {}});
  cases.push_back({"OnlyWhiteSpace", " \n\t\r\n\v\f ", {}, {}});
  // Entities are recognised by markers such as AcDbPoint and not by names such as POINT. Without
  // markers these complete-looking entities are passed over, and that is no error.
  cases.push_back({"WithoutSubclassMarkers",
                   Entities(G("0", "POINT") + G("8", "0") + G("10", "1") + G("20", "2") + G("30", "3") +
                            G("0", "POLYLINE") + G("8", "0") + G("66", "1") + G("10", "0") + G("20", "0") +
                            G("30", "5") + G("0", "VERTEX") + G("8", "0") + G("10", "1") + G("20", "1") +
                            G("0", "SEQEND") + G("0", "LWPOLYLINE") + G("8", "0") + G("90", "1") +
                            G("70", "0") + G("10", "1") + G("20", "1")),
                   {},
                   {}});
  // M gives no elevation and follows a polyline with elevation 7. Its z must be 0, so an elevation
  // may not carry over from one polyline to the next.
  cases.push_back({"PointsAndPolylinesInFileOrder",
                   Entities(Point("500000.125", "5000000.5", "251.25", "P") + lw + Point("-1", "-2", "-3") +
                            LwPolyline("M", {{"5", "6"}})),
                   {{500000.125, 5000000.5, 251.25}, {-1, -2, -3}},
                   {lwRead, {"M", {{5, 6, 0}}}}});
  // After y the reader requires the code 30 but meets the start of the next entity. The points
  // pass ends there, so the valid third point is not read either, while the polylines pass starts
  // afresh and succeeds.
  cases.push_back({"SecondOfThreePointsWithoutZ",
                   Entities(Point("1", "1", "1") + G("0", "POINT") + G("100", "AcDbEntity") + G("8", "0") +
                            G("100", "AcDbPoint") + G("10", "2") + G("20", "2") + Point("3", "3", "3") + lw),
                   {{1, 1, 1}},
                   {lwRead},
                   false,
                   true,
                   kVertexError});
  // The two passes treat blocks differently: the points pass reads 9, 9, 9 from inside the block,
  // while the polylines pass skips both polylines in it and goes on with the one after it.
  cases.push_back({"PointInsideBlockIsReadPolylineIsNot",
                   G("0", "SECTION") + G("2", "BLOCKS") +
                       Block(Point("9", "9", "9") + LwPolyline("B", {{"8", "8"}}) +
                             Polyline2d("B", "1", "0", {{"1", "1"}})) +
                       G("0", "ENDSEC") + Entities(lw),
                   {{9, 9, 9}},
                   {lwRead}});
  // To skip a block the polylines pass must find its end, so running out of file there is an
  // error. The points pass doesn't look for the end of a block and succeeds on the same text.
  cases.push_back({"BlockNotFinished",
                   lw + G("0", "BLOCK") + G("100", "AcDbEntity") + G("100", "AcDbBlockBegin") +
                       Point("1", "2", "3") + LwPolyline("B", {{"8", "8"}}),
                   {{1, 2, 3}},
                   {lwRead},
                   true,
                   false,
                   kBlockError});
  // Tokens are split at white space, not at line ends, so the layer is the one token after the
  // code 8, and "Lines" is left over and skipped.
  cases.push_back({"TwoWordLayerNameGivesFirstWord",
                   Entities(LwPolyline("Contour Lines", {{"1", "2"}})),
                   {},
                   {{"Contour", {{1, 2, 0}}}}});
  // The colour value 8 sets the layer to the token after it: the group code 100.
  cases.push_back({"ColourEightBeforeMarkerNamesLayer100",
                   Entities(G("0", "POLYLINE") + G("100", "AcDbEntity") + G("8", "ROAD") + G("62", "8") +
                            G("100", "AcDb2dPolyline") + G("30", "2") + G("70", "0") +
                            Vertex("ROAD", {"1", "1"}) + SeqEnd("ROAD")),
                   {},
                   {{"100", {{1, 1, 2}}}}});
  // The elevation and flags come from the header: 12.5 becomes the z of all four vertices and the
  // flag value 1 closes the polyline.
  cases.push_back({"Closed2dPolylineWithElevation",
                   Entities(Polyline2d("C", "12.5", "1", {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}})),
                   {},
                   {{"C", {{0, 0, 12.5}, {1, 0, 12.5}, {1, 1, 12.5}, {0, 1, 12.5}}, true}}});
  // Frame control points (16) and vertices without flags are dropped from a spline-fit polyline.
  const std::vector<testdxf::Vertex2d> splineVertices = {
      {"0", "0", "16"}, {"1", "1", "8"}, {"2", "2", "8"}, {"3", "3"}, {"4", "4", "16"}};
  // With the flag value 4, a vertex is kept when its own flag is 8. Of the five vertices that
  // leaves (1, 1) and (2, 2).
  cases.push_back({"SplineFitFlagsFourKeepsFitVertices",
                   Entities(Polyline2d("S", "3", "4", splineVertices)),
                   {},
                   {{"S", {{1, 1, 3}, {2, 2, 3}}}}});
  // The value 5 contains both 4 and 1, yet all five vertices are kept and the polyline is closed.
  // The vertex filter therefore depends on the whole value being 4, not on that bit being set.
  cases.push_back({"SplineFitFlagsFiveKeepsEveryVertex",
                   Entities(Polyline2d("S", "3", "5", splineVertices)),
                   {},
                   {{"S", {{0, 0, 3}, {1, 1, 3}, {2, 2, 3}, {3, 3, 3}, {4, 4, 3}}, true}}});
  // The elevation of a lightweight polyline is optional: A has none and gets z 0, while B takes
  // 40.5 from its header.
  cases.push_back(
      {"LightweightElevation",
       Entities(LwPolyline("A", {{"1", "1"}, {"2", "2"}}) + LwPolyline("B", {{"3", "3"}}, "40.5", "1")),
       {},
       {{"A", {{1, 1, 0}, {2, 2, 0}}}, {"B", {{3, 3, 40.5}}, true}}});
  // The groups for widths, bulges and extrusion between and after the vertices must be skipped
  // without disturbing the coordinates. In the header, the elevation 38 has to be found although
  // 43 stands before it.
  cases.push_back(
      {"LightweightWithWidthsAndBulges",
       Entities(G("0", "LWPOLYLINE") + G("100", "AcDbEntity") + G("8", "W") + G("100", "AcDbPolyline") +
                G("90", "2") + G("70", "1") + G("43", "0.5") + G("38", "2.5") + G("39", "1") + G("10", "1") +
                G("20", "2") + G("40", "0.1") + G("41", "0.2") + G("42", "0.3") + G("10", "3") +
                G("20", "4") + G("42", "-1") + G("210", "0") + G("220", "0") + G("230", "1")),
       {},
       {{"W", {{1, 2, 2.5}, {3, 4, 2.5}}, true}}});
  // Bit 1 of the flags closes a polyline; other bits (plinegen 128, 3D 8) do not, and a
  // value that is no whole number leaves it open.
  cases.push_back(
      {"ClosedFlagBits",
       Entities(LwPolyline("A", {{"1", "1"}, {"2", "1"}, {"2", "2"}}, nullptr, "129") +
                LwPolyline("B", {{"1", "1"}, {"2", "1"}}, nullptr, "128") +
                LwPolyline("C", {{"1", "1"}, {"2", "1"}}, nullptr, "1.0") +
                Polyline2d("D", "0", "9", {{"1", "1"}}) + Polyline2d("E", "0", "8", {{"1", "1"}})),
       {},
       {{"A", {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, true},
        {"B", {{1, 1, 0}, {2, 1, 0}}},
        {"C", {{1, 1, 0}, {2, 1, 0}}},
        {"D", {{1, 1, 0}}, true},
        {"E", {{1, 1, 0}}}}});
  // The header scan of a count-0 polyline runs on to the next "10", here the point's.
  cases.push_back({"LightweightWithoutVertices",
                   Entities(LwPolyline("E", {}) + Point("1", "2", "3")),
                   {{1, 2, 3}},
                   {{"E", {}}}});
  // SEQEND has to end the search for vertices. Otherwise FIRST, which has none, would take the two
  // vertices of SECOND.
  cases.push_back({"PolylineWithoutVertexIsEmptyAndNextIsReadOnItsOwn",
                   Entities(Polyline2dHeader("FIRST", "1", "0") + SeqEnd("FIRST") +
                            Polyline2d("SECOND", "2", "0", {{"5", "5"}, {"6", "6"}})),
                   {},
                   {{"FIRST", {}}, {"SECOND", {{5, 5, 2}, {6, 6, 2}}}}});
  // X has no SEQEND entity of its own; the word stands as the value of group 70. It still ends X,
  // which stays empty, and Y is read as a separate polyline.
  cases.push_back(
      {"FlagValueSeqEndEndsFlagScan",
       Entities(G("0", "POLYLINE") + G("100", "AcDbEntity") + G("8", "X") + G("100", "AcDb2dPolyline") +
                G("30", "1") + G("70", "SEQEND") + Polyline2d("Y", "2", "0", {{"5", "5"}})),
       {},
       {{"X", {}}, {"Y", {{5, 5, 2}}}}});
  // In this case and the next five, the file ends inside a polyline at a place where that counts
  // as the end of the data: the pass succeeds, but the unfinished polyline is dropped. The cases
  // after them show where a missing part is an error instead.
  cases.push_back({"EndOfFileAfter2dHeader", lw + Polyline2dHeader("H", "1", "0"), {}, {lwRead}});
  cases.push_back({"EndOfFileInVertices",
                   lw + Polyline2dHeader("H", "1", "0") + Vertex("H", {"1", "1"}) + G("0", "VERTEX"),
                   {},
                   {lwRead}});
  cases.push_back({"EndOfFileInSplineVertex",
                   lw + Polyline2dHeader("H", "1", "4") + Vertex("H", {"1", "1"}),
                   {},
                   {lwRead}});
  // The count promises three vertices, but the file ends before the first code 10, and that is
  // accepted. Once a vertex has been read, a missing one is an error, as in
  // VertexCountBeyondVerticesEndsWithError.
  cases.push_back(
      {"EndOfFileInLightweightHeader",
       lw + G("0", "LWPOLYLINE") + G("100", "AcDbPolyline") + G("90", "3") + G("70", "0") + G("43", "0"),
       {},
       {lwRead}});
  // The code 38 without a value at the end of the file is no error, whereas a value that is
  // present but is no number fails in ElevationGroup38NotANumber.
  cases.push_back(
      {"EndOfFileAfterElevationCode",
       lw + G("0", "LWPOLYLINE") + G("100", "AcDbPolyline") + G("90", "3") + G("70", "0") + "38\n",
       {},
       {lwRead}});
  cases.push_back({"EndOfFileAfter2dElevationCode",
                   lw + G("0", "POLYLINE") + G("100", "AcDb2dPolyline") + "30\n",
                   {},
                   {lwRead}});
  // Points are stricter than polylines about the end of the file: once the marker and x are there,
  // a missing y or z makes the pass fail. The next case shows the same for a code 30 that has no
  // value after it.
  cases.push_back({"TruncatedAfterPointX",
                   Point("1", "1", "1") + G("0", "POINT") + G("100", "AcDbPoint") + G("10", "1.0"),
                   {{1, 1, 1}},
                   {},
                   false,
                   true,
                   kVertexError});
  cases.push_back(
      {"TruncatedAfterLastPointZCode",
       Point("1", "1", "1") + G("0", "POINT") + G("100", "AcDbPoint") + G("10", "1") + G("20", "2") + "30\n",
       {{1, 1, 1}},
       {},
       false,
       true,
       kVertexError});
  // Cuts off the last y with its code, so the second vertex of T has only an x. T is dropped as a
  // whole, including its complete first vertex, because a polyline is added to the list only when
  // it is finished.
  std::string truncated = lw + LwPolyline("T", {{"1", "1"}, {"2", "2"}});
  truncated.resize(truncated.size() - std::string("20\n2\n").size());
  cases.push_back({"TruncatedInLightweightVertex", truncated, {}, {lwRead}, true, false, kVertexError});
  // The vertex count 90 is mandatory, so finding the flags in its place is a header error and not
  // a polyline without vertices.
  cases.push_back({"NoVertexCount",
                   lw + G("0", "LWPOLYLINE") + G("100", "AcDbPolyline") + G("70", "0"),
                   {},
                   {lwRead},
                   true,
                   false,
                   kHeaderError});
  // Here the end of the file is an error, unlike in EndOfFileInLightweightHeader, because the
  // flags after the count are still missing.
  cases.push_back({"NoFlagsAfterVertexCount",
                   lw + G("0", "LWPOLYLINE") + G("100", "AcDbPolyline") + G("90", "1"),
                   {},
                   {lwRead},
                   true,
                   false,
                   kHeaderError});
  // A 2D polyline must have the code 30. Its absence is a header error, while a code 30 followed
  // by the end of the file is accepted, as in EndOfFileAfter2dElevationCode.
  cases.push_back({"No2dElevation",
                   lw + G("0", "POLYLINE") + G("100", "AcDb2dPolyline") + G("70", "0"),
                   {},
                   {lwRead},
                   true,
                   false,
                   kHeaderError});
  // A vertex needs 20 right after its x. With 30 in that place the pass fails, and H is not added
  // even as an empty polyline.
  cases.push_back({"No2dVertexY",
                   Entities(Polyline2dHeader("H", "1", "0") + G("0", "VERTEX") + G("100", "AcDb2dVertex") +
                            G("10", "1") + G("30", "0") + SeqEnd("H")),
                   {},
                   {},
                   true,
                   false,
                   kVertexError});
  // The point has 40 where 30 is required, and the polyline has no count. Both messages are
  // expected, the points message first because the test runs that pass first.
  cases.push_back(
      {"BothPassesFail",
       G("100", "AcDbPoint") + G("10", "1") + G("20", "2") + G("40", "3") + G("100", "AcDbPolyline"),
       {},
       {},
       false,
       false,
       kVertexError + kHeaderError});
  // Covers signs, a missing digit on either side of the decimal point and both cases of the
  // exponent letter. "-0" must keep its sign, and "0.000125e+4" gives 1.25.
  cases.push_back({"ExponentAndSignedNumbers",
                   Entities(Point("1.5E+02", "-2.5e-1", "1e3") + Point("+7", ".5", "5.") +
                            Point("-0", "2E-0", "0.000125e+4")),
                   {{150, -0.25, 1000}, {7, 0.5, 5}, {-0.0, 2, 1.25}},
                   {}});
  // A value too small for a double is not an error, unlike one that is too large. It becomes zero
  // with its sign kept, so -1e-400 gives -0.0, while 4.9e-324, the smallest positive double, is
  // preserved.
  cases.push_back(
      {"UnderflowReadsAsZero", Entities(Point("1e-400", "-1e-400", "4.9e-324")), {{0, -0.0, 4.9e-324}}, {}});
  // A number ends at the first byte that cannot continue it; the rest is the next token.
  cases.push_back({"NumberEndsAtFirstForeignByte",
                   Entities(LwPolyline("N", {{"1.5", "2.5,0"}}) + LwPolyline("E", {{"3", "4e"}}) +
                            LwPolyline("F", {{"5", "6E+"}}) + LwPolyline("G", {{"7", "8.e-x"}})),
                   {},
                   {{"N", {{1.5, 2.5, 0}}}, {"E", {{3, 4, 0}}}, {"F", {{5, 6, 0}}}, {"G", {{7, 8, 0}}}}});
  // The same rule leads to an error when more of the entity must follow: x is read as 3, and ",5"
  // then stands where the code 20 is required.
  cases.push_back(
      {"DecimalCommaIsNoSeparator", Entities(Point("3,5", "1", "1")), {}, {}, false, true, kVertexError});

  // Where a number is expected but none begins, or it overflows, the pass ends with its error.
  const std::vector<std::pair<const char*, const char*>> notNumbers = {
      {"Letters", "abc"},        {"Infinity", "inf"}, {"NaN", "nan"},
      {"NegativeNaN", "-nan"},   {"UpperInf", "INF"}, {"Overflow", "1e999"},
      {"NegOverflow", "-1e400"}, {"Minus", "-"},      {"Point", "."},
      {"PlusMinus", "+-1"},      {"Exponent", "e5"},  {"DoubleMinus", "--1"}};
  // The bad text is the y of the second of three points. The expected result is the first point
  // alone: the second is not stored with some substitute value, and the third is not reached.
  for (const auto& [name, bad] : notNumbers) {
    cases.push_back({std::string("CoordinateNotANumber") + name,
                     Entities(Point("1", "1", "1") + Point("2", bad, "2") + Point("3", "3", "3")),
                     {{1, 1, 1}},
                     {},
                     false,
                     true,
                     kVertexError});
  }
  // The second lw is valid but must not be read, since the pass ends at the bad elevation. The
  // same layout is used in the cases below that have lw on both sides.
  cases.push_back({"2dElevationNotANumber",
                   Entities(lw + Polyline2d("H", "x", "0", {{"1", "1"}}) + lw),
                   {},
                   {lwRead},
                   true,
                   false,
                   kHeaderError});
  // Leaving out the elevation gives 0, but one that is present must be a finite number: 1e500
  // overflows and ends the pass.
  cases.push_back({"ElevationGroup38NotANumber",
                   Entities(lw + LwPolyline("H", {{"1", "1"}}, "1e500") + lw),
                   {},
                   {lwRead},
                   true,
                   false,
                   kHeaderError});
  const std::vector<std::pair<const char*, const char*>> badCounts = {
      {"Negative", "-3"}, {"Letter", "x"}, {"Overflow", "99999999999999999999999"}};
  // The rest of each polyline is well formed, so the count alone causes the failure: it must be an
  // unsigned whole number that fits the integer type used for it.
  for (const auto& [name, bad] : badCounts) {
    cases.push_back({std::string("VertexCountNotANumber") + name,
                     Entities(lw + G("0", "LWPOLYLINE") + G("100", "AcDbPolyline") + G("90", bad) +
                              G("70", "0") + G("10", "1") + G("20", "1")),
                     {},
                     {lwRead},
                     true,
                     false,
                     kHeaderError});
  }
  // The first vertex of H is good, but H is dropped whole because of the second. The next case
  // shows the same for a 2D polyline with a bad x.
  cases.push_back({"LightweightVertexNotANumber",
                   Entities(lw + LwPolyline("H", {{"1", "1"}, {"2", "nan"}}) + lw),
                   {},
                   {lwRead},
                   true,
                   false,
                   kVertexError});
  cases.push_back({"2dVertexNotANumber",
                   Entities(lw + Polyline2d("H", "1", "0", {{"1", "1"}, {"inf", "1"}}) + lw),
                   {},
                   {lwRead},
                   true,
                   false,
                   kVertexError});
  // 4000000000 is accepted as a count, so the error is about a vertex and not about the header.
  // The count can't be trusted as a size: a reader that set aside memory from it up front would
  // ask for billions of vertices when the file holds one.
  cases.push_back({"VertexCountBeyondVerticesEndsWithError",
                   Entities(G("0", "LWPOLYLINE") + G("100", "AcDbPolyline") + G("90", "4000000000") +
                            G("70", "0") + G("10", "1") + G("20", "1")),
                   {},
                   {},
                   true,
                   false,
                   kVertexError});

  // Codes padded with blanks must equal the plain ones, so "  0" matches "0". Carriage returns,
  // tabs, vertical tabs and form feeds count as white space and may touch a number.
  cases.push_back(
      {"CrLfTabsAndRightAlignedCodes",
       "  0\r\nPOINT\r\n100\r\nAcDbEntity\r\n  8\r\nL\r\n100\r\nAcDbPoint\r\n 10\r\n\t1.0\r\n 20\r\n2.0"
       "\v\r\n 30\r\n3.0\f\r\n  0\r\nEOF\r\n",
       {{1, 2, 3}},
       {}});
  // A marker must match the whole token exactly. Here it differs in case or has an extra letter at
  // either end, so nothing is read and neither pass fails.
  cases.push_back(
      {"MarkersAreCaseSensitiveAndWhole",
       Entities(G("100", "acdbpoint") + G("10", "1") + G("20", "1") + G("30", "1") + G("100", "AcDbPointX") +
                G("10", "1") + G("20", "1") + G("30", "1") + G("100", "AcDbPolylineX") + G("90", "1") +
                G("70", "0") + G("10", "1") + G("20", "1") + G("100", "XAcDbPolyline") + G("90", "1") +
                G("70", "0") + G("10", "1") + G("20", "1")),
       {},
       {}});
  // The last number is ended by the end of the file instead of white space and must still count,
  // which completes the point 4, 5, 6.
  cases.push_back({"FileEndsWithoutLineFeed",
                   Point("1", "2", "3") + Polyline2d("Z", "4", "0", {{"1", "1"}}) +
                       "0\nPOINT\n100\nAcDbPoint\n10\n4\n20\n5\n30\n6",
                   {{1, 2, 3}, {4, 5, 6}},
                   {{"Z", {{1, 1, 4}}}}});
  // SEQEND as the very last token, with no white space after it, still finishes the polyline.
  // Without that word the polyline would be dropped, as in EndOfFileInVertices.
  cases.push_back({"FileEndsWithSeqEnd",
                   Polyline2dHeader("Z", "4", "0") + Vertex("Z", {"1", "1"}) + "0\nSEQEND",
                   {},
                   {{"Z", {{1, 1, 4}}}}});

  // The layer name and the token below are far longer than the small buffers in use, so a token
  // has to be collected over many refills and must not be cut to a fixed length.
  const std::string longLayer = Repeat('L', 5000);
  const std::string longToken = Repeat('#', 20000);
  // A thousand digits are more than a double can hold, and the result must still be the double
  // nearest to one third.
  const std::string manyDigits = "0." + Repeat('3', 1000);
  // The digits before the exponent alone stand for 1e400, which is beyond the range of a double.
  // Applying e-400 brings the value back to 1, so overflow may be judged only after the whole
  // number is known.
  const std::string bigThenScaled = "1" + Repeat('0', 400) + ".5e-400";
  cases.push_back({"LongTokensAndNumbers",
                   Entities(G("999", longToken) + Point(manyDigits.c_str(), bigThenScaled.c_str(), "1") +
                            LwPolyline(longLayer.c_str(), {{"1", "1"}})),
                   {{1.0 / 3.0, 1, 1}},
                   {{longLayer, {{1, 1, 0}}}}});
  return cases;
}

// Plain == treats 0.0 and -0.0 as equal, so the sign bit is compared too. A NaN equals nothing,
// not even itself, and so makes this return false.
bool SameDouble(double a, double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

// The test name says everything; keep gtest from dumping the case's bytes into every label.
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

// The parameter pairs a case with a buffer size, which makes each combination a separate test with
// its own name.
class ReaderCaseTest : public ::testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {};

TEST_P(ReaderCaseTest, ReadsWhatTheCaseExpects) {
  const auto& [c, bufferSize] = GetParam();
  ScratchFolder dir;
  const std::string path = dir.Write("case.dxf", c.dxf);
  DxfParser parser(path, bufferSize);
  ASSERT_TRUE(parser.IsOpen());
  EXPECT_EQ(parser.m_errorText, "");

  PointList points;
  PolylineList polylines;
  // The points pass has to come first, because errorText in the table lists the messages in that
  // order.
  EXPECT_EQ(parser.ReadPoints(points), c.pointsOk);
  EXPECT_EQ(parser.ReadPolylines(polylines), c.polylinesOk);
  EXPECT_EQ(parser.m_errorText, c.errorText);

  // The sizes are checked with ASSERT because the loop indexes both lists; going on after a
  // mismatch could read past the end of the shorter one. The same holds for the polylines and
  // their vertices below.
  ASSERT_EQ(points.size(), c.points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_TRUE(SameDouble(points[i]->x, c.points[i].x)) << points[i]->x;
    EXPECT_TRUE(SameDouble(points[i]->y, c.points[i].y)) << points[i]->y;
    EXPECT_TRUE(SameDouble(points[i]->z, c.points[i].z)) << points[i]->z;
  }
  ASSERT_EQ(polylines.size(), c.polylines.size());
  for (std::size_t i = 0; i < polylines.size(); ++i) {
    SCOPED_TRACE("polyline " + std::to_string(i));
    EXPECT_EQ(polylines[i]->m_layer, c.polylines[i].layer);
    EXPECT_EQ(polylines[i]->m_closed, c.polylines[i].closed);
    ASSERT_EQ(polylines[i]->m_vertices.size(), c.polylines[i].vertices.size());
    for (std::size_t k = 0; k < polylines[i]->m_vertices.size(); ++k) {
      const Vector3& v = polylines[i]->m_vertices[k];
      const Vector3& e = c.polylines[i].vertices[k];
      EXPECT_TRUE(SameDouble(v.x, e.x) && SameDouble(v.y, e.y) && SameDouble(v.z, e.z))
          << "vertex " << k << ": " << v.x << " " << v.y << " " << v.z;
    }
  }
}

// Buffer sizes from one byte upwards make every token and number straddle a boundary
// somewhere; the default size reads each fixture in one piece.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderCaseTest,
                         ::testing::Combine(::testing::ValuesIn(ReaderCases()),
                                            ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3},
                                                              std::size_t{7}, std::size_t{64},
                                                              DxfParser::kDefaultBufferSize)),
                         [](const auto& param) {
                           // The buffer size is part of the name because gtest needs unique names
                           // and each case runs once per size, for example EmptyFile_buffer1 and
                           // EmptyFile_buffer2.
                           std::string name = std::get<0>(param.param).name + "_buffer" +
                                              std::to_string(std::get<1>(param.param));
                           for (char& ch : name) {
                             // gtest accepts only letters, digits and underscores here. The cast
                             // matters because isalnum is undefined for a negative char.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The order polylines, points, points, polylines shows that a pass doesn't depend on where the
// previous one left the file. The file has two points, so index 2 is its first point from the
// second points pass and index 3 its last.
TEST(DxfParser, EachPassRereadsTheWholeFileAndAppends) {
  ScratchFolder dir;
  const std::string path = dir.Write(
      "twice.dxf", Entities(Point("1", "2", "3") + LwPolyline("A", {{"1", "1"}}) + Point("4", "5", "6")));
  DxfParser parser(path);
  PointList points;
  PolylineList polylines;
  EXPECT_TRUE(parser.ReadPolylines(polylines));
  EXPECT_TRUE(parser.ReadPoints(points));
  EXPECT_TRUE(parser.ReadPoints(points));
  EXPECT_TRUE(parser.ReadPolylines(polylines));
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[2]->x, 1.0);
  EXPECT_EQ(points[3]->z, 6.0);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[1]->m_layer, "A");
  EXPECT_EQ(parser.m_errorText, "");
}

// The file has one good point and then one whose x is no number. Each failed pass adds the good
// point and the message again, because neither the list nor the error text is cleared at the start
// of a pass.
TEST(DxfParser, ErrorTextGrowsWithEveryFailedPass) {
  ScratchFolder dir;
  const std::string path = dir.Write("bad.dxf", Point("1", "1", "1") + G("100", "AcDbPoint") + G("10", "x"));
  DxfParser parser(path);
  PointList points;
  EXPECT_FALSE(parser.ReadPoints(points));
  EXPECT_FALSE(parser.ReadPoints(points));
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(parser.m_errorText, kVertexError + kVertexError);
}

TEST(DxfParser, FileThatCannotBeOpened) {
  ScratchFolder dir;
  for (const std::string& path : {dir.Path("missing.dxf"), dir.Path("")}) {
    SCOPED_TRACE(path);
    DxfParser parser(path);
    EXPECT_FALSE(parser.IsOpen());
    EXPECT_EQ(parser.m_errorText, DxfParser::kCantOpenFile);
    // Without an open file, the token functions report that nothing was found.
    EXPECT_FALSE(parser.FindToken("0"));
    EXPECT_FALSE(parser.ExpectToken("0"));
    PolylineList polylines;
    // The two passes differ on an unopened file: ReadPolylines fails without adding a message,
    // while ReadPoints appends one. The text is therefore checked after each call, and the order
    // of the calls matters.
    EXPECT_FALSE(parser.ReadPolylines(polylines));
    EXPECT_EQ(parser.m_errorText, "Can't open file");
    PointList points;
    EXPECT_FALSE(parser.ReadPoints(points));
    EXPECT_EQ(parser.m_errorText, "Can't open file\nFile not opened!");
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(polylines.empty());
  }
}

// FindToken skips ahead until a token matches, while ExpectToken reads exactly one token and
// compares it. Both move forward only.
TEST(DxfParser, FindAndExpectToken) {
  ScratchFolder dir;
  struct Case {
    const char* content;
    bool lastMetEndOfFile;  // the last token is not followed by white space
  };
  // The last token must be recognised whether white space or the end of the file follows it. The
  // buffer of two bytes puts refills in the middle of this short text.
  for (const Case& c : {Case{"A  B\r\nC", true}, Case{"A  B\r\nC\n", false}}) {
    SCOPED_TRACE(c.content);
    DxfParser parser(dir.Write("tokens.dxf", c.content), 2);
    EXPECT_TRUE(parser.FindToken("B"));
    EXPECT_TRUE(parser.ExpectToken("C"));
    // C has been consumed, so no token is left to match. The search for A fails too, although the
    // file begins with it, because a search doesn't return to the start.
    EXPECT_FALSE(parser.ExpectToken("C"));
    EXPECT_FALSE(parser.FindToken("A"));
  }
  // ExpectToken consumes the token even when it doesn't match. "AB" is matched whole, the failed
  // call uses up "A", and the following search therefore finds the single "B", after which none is
  // left.
  DxfParser parser(dir.Write("tokens.dxf", "AB A B"));
  EXPECT_TRUE(parser.ExpectToken("AB"));
  EXPECT_FALSE(parser.ExpectToken("B"));  // reads "A"
  EXPECT_TRUE(parser.FindToken("B"));
  EXPECT_FALSE(parser.FindToken("B"));
}

// A file several times the default buffer, read with buffers of many sizes, gives the same
// objects as the construction put in.
TEST(DxfParser, LargeFileReadsTheSameWithAnyBuffer) {
  ScratchFolder dir;
  std::string content;
  std::size_t expectedPoints = 0;
  std::size_t expectedVertices = 0;
  // The number of entities depends on the default buffer size, so points and vertices are counted
  // as they are added instead of being fixed in the test.
  for (int i = 0; content.size() < 3 * DxfParser::kDefaultBufferSize; ++i) {
    const std::string x = std::to_string(500000 + i) + ".125";
    // For i = 7 this gives "7.5e-1", the 0.75 checked below.
    const std::string z = std::to_string(i % 97) + ".5e-1";
    content += Point(x.c_str(), "5000000.25", z.c_str(), "SURVEY");
    ++expectedPoints;
    // This includes i = 0, so there is at least one polyline, and each adds three vertices.
    if (i % 50 == 0) {
      content += LwPolyline("CONTOUR", {{x.c_str(), "1"}, {"2", "3"}, {"4", "5"}}, "12.5");
      expectedVertices += 3;
    }
  }
  const std::string path = dir.Write("large.dxf", Entities(content));

  PointList reference;
  PolylineList referencePolylines;
  {
    // The parser lives only in this block, while the lists it filled are used until the end of the
    // test. The objects read must stay valid without it.
    DxfParser parser(path);
    ASSERT_TRUE(parser.ReadPoints(reference));
    ASSERT_TRUE(parser.ReadPolylines(referencePolylines));
  }
  // The reference is first checked against the counts kept while building. Without this, a fault
  // shared by all buffer sizes would go unnoticed, since the reads below are compared only with
  // the reference.
  ASSERT_EQ(reference.size(), expectedPoints);
  EXPECT_EQ(PointsInPolylines(referencePolylines), expectedVertices);
  EXPECT_EQ(reference[7]->x, 500007.125);
  EXPECT_EQ(reference[7]->z, 0.75);

  // 4093 and 1000003 are primes, so the buffer boundaries fall at changing places within the
  // entities.
  for (const std::size_t bufferSize : {std::size_t{4093}, std::size_t{65536}, std::size_t{1000003}}) {
    SCOPED_TRACE(bufferSize);
    DxfParser parser(path, bufferSize);
    PointList points;
    PolylineList polylines;
    ASSERT_TRUE(parser.ReadPoints(points));
    ASSERT_TRUE(parser.ReadPolylines(polylines));
    ASSERT_EQ(points.size(), reference.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Plain == is enough here because none of the generated coordinates is zero, so the sign of
      // zero plays no part.
      ASSERT_TRUE(points[i]->x == reference[i]->x && points[i]->y == reference[i]->y &&
                  points[i]->z == reference[i]->z)
          << "point " << i;
    }
    ASSERT_EQ(polylines.size(), referencePolylines.size());
    for (std::size_t i = 0; i < polylines.size(); ++i) {
      EXPECT_EQ(polylines[i]->m_layer, "CONTOUR");
      ASSERT_EQ(polylines[i]->m_vertices.size(), 3u);
      EXPECT_EQ(polylines[i]->m_vertices[0].x, referencePolylines[i]->m_vertices[0].x);
      EXPECT_EQ(polylines[i]->m_vertices[2].z, 12.5);
    }
  }
}

// Random streams of the tokens the reader reacts to, numbers of every form and odd white
// space: whatever a stream holds, the buffer size must not change what is read.
TEST(DxfParser, RandomStreamsReadTheSameWithAnyBuffer) {
  // Tokens picked singly rarely line up into a complete entity, so the entries with '|' supply
  // whole ones. Each gap gets its own random white space.
  const char* const vocabulary[] = {
      "AcDbPoint", "AcDbPolyline", "AcDb2dPolyline", "AcDb2dVertex", "AcDbBlockBegin", "AcDbBlockEnd",
      "VERTEX", "SEQEND", "0", "8", "10", "20", "30", "38", "70", "90", "4", "16", "1.5", "-2.25e+3", "1e",
      "2E+", "3e-x", ".5", "5.", "-", "nan", "1e999", "12abc", "3,5", "LAYER", "+7",
      "0.000000000000000000001234567890123456789",
      // whole entities, '|' standing for white space
      "AcDbPoint|10|500000.125|20|5000000.5|30|251.75", "AcDbPoint|10|1e2|20|-3|30|2E-1",
      "AcDbPolyline|90|2|70|1|43|0|38|12.5|10|1|20|2|42|0.5|10|3|20|4",
      "AcDb2dPolyline|30|7.25|70|4|AcDb2dVertex|10|1|20|2|70|8|0|AcDb2dVertex|10|3|20|4|70|16|0|SEQEND",
      "AcDb2dPolyline|30|-1|70|0|VERTEX|AcDb2dVertex|10|5|20|6|30|0|SEQEND", "8|Some Layer",
      "AcDbBlockBegin|AcDbPoint|10|1|20|2|30|3|AcDbBlockEnd"};
  const char* const spaces[] = {"\n", "\r\n", " ", "\t", "\n  ", "\v", "\f"};
  // The fixed start value makes every run produce the same streams, so a failure can be repeated.
  std::uint32_t state = 12345;
  // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
  // low bits of such a generator repeat after short periods, so the lowest eight are shifted out
  // before the remainder is taken. The argument must not be 0.
  const auto next = [&state](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  ScratchFolder dir;
  std::size_t objectsRead = 0;
  std::size_t failedPasses = 0;
  for (int file = 0; file < 60; ++file) {
    std::string content;
    const std::uint32_t tokens = 20 + next(200);
    for (std::uint32_t i = 0; i < tokens; ++i) {
      // The entry is picked once, when the loop starts; the loop then copies it character by
      // character and replaces each '|' with white space.
      for (const char* c = vocabulary[next(std::size(vocabulary))]; *c != '\0'; ++c) {
        if (*c == '|') {
          content += spaces[next(std::size(spaces))];
        } else {
          content += *c;
        }
      }
      // White space separates one entry from the next. After the last it is added about half the
      // time, so streams end both with and without it.
      if (i + 1 < tokens || next(2) == 0) content += spaces[next(std::size(spaces))];
    }
    const std::string path = dir.Write("random.dxf", content);
    // The file is overwritten in every round, so the trace is what shows the stream that caused a
    // failure.
    SCOPED_TRACE(content);

    PointList referencePoints;
    PolylineList referencePolylines;
    DxfParser reference(path);
    const bool pointsOk = reference.ReadPoints(referencePoints);
    const bool polylinesOk = reference.ReadPolylines(referencePolylines);
    objectsRead += referencePoints.size() + PointsInPolylines(referencePolylines);
    // Each stream can add up to two failures, one for each pass.
    failedPasses += (pointsOk ? 0 : 1) + (polylinesOk ? 0 : 1);
    for (const std::size_t bufferSize : {1, 2, 5, 17}) {
      SCOPED_TRACE(bufferSize);
      PointList points;
      PolylineList polylines;
      DxfParser parser(path, bufferSize);
      // A failing pass is a valid result here: the other buffer sizes must fail on the same
      // streams, with the same text and the same objects read before the fault.
      EXPECT_EQ(parser.ReadPoints(points), pointsOk);
      EXPECT_EQ(parser.ReadPolylines(polylines), polylinesOk);
      EXPECT_EQ(parser.m_errorText, reference.m_errorText);
      ASSERT_EQ(points.size(), referencePoints.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        // The vocabulary holds "nan" and "1e999", and neither may reach a list as a coordinate.
        EXPECT_TRUE(std::isfinite(points[i]->x) && std::isfinite(points[i]->y) &&
                    std::isfinite(points[i]->z));
        EXPECT_TRUE(SameDouble(points[i]->x, referencePoints[i]->x) &&
                    SameDouble(points[i]->y, referencePoints[i]->y) &&
                    SameDouble(points[i]->z, referencePoints[i]->z));
      }
      ASSERT_EQ(polylines.size(), referencePolylines.size());
      for (std::size_t i = 0; i < polylines.size(); ++i) {
        EXPECT_EQ(polylines[i]->m_layer, referencePolylines[i]->m_layer);
        ASSERT_EQ(polylines[i]->m_vertices.size(), referencePolylines[i]->m_vertices.size());
        for (std::size_t k = 0; k < polylines[i]->m_vertices.size(); ++k) {
          const Vector3& a = polylines[i]->m_vertices[k];
          const Vector3& b = referencePolylines[i]->m_vertices[k];
          EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
          EXPECT_TRUE(SameDouble(a.x, b.x) && SameDouble(a.y, b.y) && SameDouble(a.z, b.z));
        }
      }
    }
  }
  // The streams must reach the interesting paths, not only fail early.
  EXPECT_GT(objectsRead, 100u);
  EXPECT_GT(failedPasses, 10u);
}

// Numbers are read the same whatever the process locale says about the decimal separator.
TEST(DxfParser, NumbersIgnoreTheLocale) {
  // Passing a null pointer asks for the current locale without changing it. The name is copied
  // into a string because later setlocale calls may overwrite the buffer it points to.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  bool switched = false;
  // Systems name their locales differently and may not have all of them installed, so the first
  // one that can be set is used.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  ScratchFolder dir;
  // Both parsers add to this one list. The point with the decimal comma fails before it is stored,
  // so the single entry checked at the end comes from the second file.
  PointList points;
  DxfParser comma(dir.Write("comma.dxf", Point("1.5", "2,5", "3")));
  const bool commaOk = comma.ReadPoints(points);
  DxfParser dot(dir.Write("dot.dxf", Point("1.5", "2.25", "3e-1")));
  const bool dotOk = dot.ReadPoints(points);
  // The locale belongs to the whole process, so it is restored before the results are checked: a
  // failing ASSERT returns at once and would otherwise leave later tests running with a decimal
  // comma.
  std::setlocale(LC_NUMERIC, saved.c_str());

  EXPECT_FALSE(commaOk);  // "2,5" reads as 2 and leaves ",5" where "30" should be
  EXPECT_TRUE(dotOk);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]->x, 1.5);
  EXPECT_EQ(points[0]->y, 2.25);
  EXPECT_EQ(points[0]->z, 0.3);
  if (!switched) GTEST_LOG_(INFO) << "no locale with a decimal comma installed; checked in the C locale only";
}

}  // namespace
}  // namespace varnelo
