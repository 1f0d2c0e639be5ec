/*
 * Covers the two directions between the Create dialog's text fields and the workspace:
 * ShowCreateParameters turns stored values into text, ReadCreateParameters checks the text and
 * stores it. Reading goes in a fixed order (breakline layers, weld flag and tolerance, grid
 * resolution, Z options, corners, grid size) and stops at the first refusal, so values before it
 * are stored and those after it are not. Many tests therefore set a later field as well and check
 * that it did or did not arrive. Shown text is rounded, so showing and reading again can change a
 * stored value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/CreateParameters.h"
#include "workspace/DialogTexts.h"

namespace varnelo {
namespace {

TEST(CreateParameters, DefaultsAsShown) {
  const Workspace ws;
  const CreateFields f = ShowCreateParameters(ws);
  EXPECT_TRUE(f.weldPoints);
  EXPECT_EQ(f.weldTolerance, "0.001");
  EXPECT_FALSE(f.createGrid);
  EXPECT_EQ(f.gridResolution, "2");
  EXPECT_FALSE(f.invertZ);
  EXPECT_TRUE(f.substituteZeroZ);
  EXPECT_EQ(f.zeroZSubstitute, "0.01");
  // Corners stored as zeros mean the extent of all points and are shown as this text, not as 0.00.
  EXPECT_EQ(f.lowerLeftX, "All Points");
  EXPECT_EQ(f.lowerLeftY, "All Points");
  EXPECT_EQ(f.upperRightX, "All Points");
  EXPECT_EQ(f.upperRightY, "All Points");
  EXPECT_EQ(f.breaklineLayers, "");
}

TEST(CreateParameters, ShownDefaultsReadBackUnchanged) {
  Workspace ws;
  CreateFields f = ShowCreateParameters(ws);
  std::string message;
  ASSERT_TRUE(ReadCreateParameters(ws, f, message));
  EXPECT_TRUE(message.empty());
  EXPECT_EQ(ws.m_weldTolerance, 0.001);
  EXPECT_EQ(ws.m_gridResolution, 2.0);
  EXPECT_EQ(ws.m_zeroZSubstitute, 0.01);
  // "All Points" read back leaves the zeros in place, so the meaning survives the round trip.
  EXPECT_EQ(ws.m_gridUpperRight.x, 0.0);
}

// The breakline layers field: names between commas without the spaces around them, and
// shown again joined by ", "; no text is refused, so the layers are stored even when a later
// value is not.
TEST(CreateParameters, BreaklineLayersReadAndShown) {
  struct Case {
    const char* text;
    std::vector<std::string> layers;
    const char* shown;
  };
  // Names are split at commas, trimmed of blanks and tabs, and dropped when nothing is left.
  // "Kerb,,\tDitch\t, ," gives five pieces, of which only Kerb and Ditch remain. Case is kept, so
  // kerb and Kerb are two layers.
  const Case cases[] = {
      {"", {}, ""},
      {"   ", {}, ""},
      {"Kerb", {"Kerb"}, "Kerb"},
      {" Kerb ,Ditch,  Top of bank ", {"Kerb", "Ditch", "Top of bank"}, "Kerb, Ditch, Top of bank"},
      {"Kerb,,\tDitch\t, ,", {"Kerb", "Ditch"}, "Kerb, Ditch"},
      {"kerb,Kerb", {"kerb", "Kerb"}, "kerb, Kerb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Workspace ws;
    // An old layer shows that the field replaces the list, also with an empty one, and does not
    // add to it.
    ws.m_breaklineLayers = {"Old"};
    CreateFields f = ShowCreateParameters(ws);
    EXPECT_EQ(f.breaklineLayers, "Old");
    f.breaklineLayers = c.text;
    f.weldTolerance = "0";  // refused, after the layers
    std::string message;
    EXPECT_FALSE(ReadCreateParameters(ws, f, message));
    EXPECT_EQ(message, kWeldToleranceMessage);
    EXPECT_EQ(ws.m_breaklineLayers, c.layers);
    EXPECT_EQ(ShowCreateParameters(ws).breaklineLayers, c.shown);
  }
}

TEST(CreateParameters, RefusedWeldToleranceStoresOnlyTheFlag) {
  // None of these texts gives a value above zero: a comma is not taken as a decimal point, text
  // that is no number counts as 0, and -0 is not greater than 0.
  for (const char* text : {"0", "-1", "abc", "", "0,5", "-0"}) {
    SCOPED_TRACE(text);
    Workspace ws;
    ws.m_weldTolerance = 0.25;
    CreateFields f = ShowCreateParameters(ws);
    f.weldPoints = false;
    f.weldTolerance = text;
    f.createGrid = true;
    f.gridResolution = "7";
    std::string message;
    EXPECT_FALSE(ReadCreateParameters(ws, f, message));
    EXPECT_EQ(message, "Weld tolerance has to be greater than zero!");
    // The flag is stored before the tolerance is checked. The grid fields come after it, so they
    // keep their defaults although the dialog had new ones.
    EXPECT_FALSE(ws.m_weldPoints);
    EXPECT_EQ(ws.m_weldTolerance, 0.25);
    EXPECT_FALSE(ws.m_createGrid);
    EXPECT_EQ(ws.m_gridResolution, 2.0);
    // Showing the workspace again replaces the refused text by the stored value.
    EXPECT_EQ(ShowCreateParameters(ws).weldTolerance, "0.25");
  }
}

TEST(CreateParameters, ExponentToleranceAccepted) {
  Workspace ws;
  CreateFields f = ShowCreateParameters(ws);
  f.weldTolerance = "1e-3";
  std::string message;
  EXPECT_TRUE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(ws.m_weldTolerance, 0.001);
}

TEST(CreateParameters, ResolutionCheckedEvenWithoutGrid) {
  Workspace ws;
  CreateFields f = ShowCreateParameters(ws);
  f.weldTolerance = "0.5";
  f.createGrid = false;
  f.gridResolution = "0";
  f.invertZ = true;
  std::string message;
  EXPECT_FALSE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(message, "Grid resolution has to be greater than zero!");
  // The tolerance comes before the refused resolution and is stored; the Z inversion comes after
  // it and is not. The resolution is checked even with the grid switched off.
  EXPECT_EQ(ws.m_weldTolerance, 0.5);
  EXPECT_FALSE(ws.m_createGrid);
  EXPECT_EQ(ws.m_gridResolution, 2.0);
  EXPECT_FALSE(ws.m_invertZ);
}

TEST(CreateParameters, ZeroSubstituteTakesAnyValue) {
  for (const char* text : {"0", "-3.5", "junk"}) {
    SCOPED_TRACE(text);
    Workspace ws;
    CreateFields f = ShowCreateParameters(ws);
    f.zeroZSubstitute = text;
    f.substituteZeroZ = false;
    std::string message;
    EXPECT_TRUE(ReadCreateParameters(ws, f, message));
    // Unlike the tolerance and the resolution, this value has no range check: "junk" becomes 0 and
    // is accepted, and -3.5 is kept as it is.
    EXPECT_EQ(ws.m_zeroZSubstitute, text[0] == '-' ? -3.5 : 0.0);
    EXPECT_FALSE(ws.m_substituteZeroZ);
  }
}

TEST(CreateParameters, LongToleranceShownWithSixDigitsAndStoredShortenedLater) {
  Workspace ws;
  CreateFields f = ShowCreateParameters(ws);
  f.weldTolerance = "0.00123456789";
  std::string message;
  ASSERT_TRUE(ReadCreateParameters(ws, f, message));
  // The first read keeps all digits. The loss comes from showing: six significant digits turn
  // 0.00123456789 into 0.00123457, and the next read stores that shorter value.
  EXPECT_EQ(ws.m_weldTolerance, 0.00123456789);
  f = ShowCreateParameters(ws);
  EXPECT_EQ(f.weldTolerance, "0.00123457");
  ASSERT_TRUE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(ws.m_weldTolerance, 0.00123457);
}

TEST(CreateParameters, CornersShownWithTwoDecimals) {
  Workspace ws;
  CreateFields f = ShowCreateParameters(ws);
  f.lowerLeftX = "10.125";
  f.lowerLeftY = "20.999";
  f.upperRightX = "30";
  f.upperRightY = "40.5";
  std::string message;
  ASSERT_TRUE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(ws.m_gridLowerLeft.x, 10.125);
  EXPECT_EQ(ws.m_gridLowerLeft.y, 20.999);
  f = ShowCreateParameters(ws);
  // 10.125 is exact in binary and thus a true tie, which goes to the even digit: 10.12. 20.999
  // rounds up to 21.00. Reading the fields again makes these rounded values the stored corners.
  EXPECT_EQ(f.lowerLeftX, "10.12");
  EXPECT_EQ(f.lowerLeftY, "21.00");
  EXPECT_EQ(f.upperRightX, "30.00");
  EXPECT_EQ(f.upperRightY, "40.50");
  ASSERT_TRUE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(ws.m_gridLowerLeft.x, 10.12);
  EXPECT_EQ(ws.m_gridLowerLeft.y, 21.0);
}

TEST(CreateParameters, BadCornersAreZeroedAndShowAllPoints) {
  const struct {
    const char* name;
    const char* llx;
    const char* lly;
    const char* urx;
    const char* ury;
  } rows[] = {
      {"EqualX", "10", "10", "10", "20"},
      {"EqualY", "10", "10", "20", "10"},
      {"Swapped", "20", "20", "10", "10"},
      {"Unreadable", "a", "b", "c", "d"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Workspace ws;
    // Valid corners are stored first, so the zeros checked below can only come from the refusal.
    ws.m_gridLowerLeft = {1, 2, 0};
    ws.m_gridUpperRight = {3, 4, 0};
    CreateFields f = ShowCreateParameters(ws);
    f.lowerLeftX = r.llx;
    f.lowerLeftY = r.lly;
    f.upperRightX = r.urx;
    f.upperRightY = r.ury;
    f.invertZ = true;
    std::string message;
    EXPECT_FALSE(ReadCreateParameters(ws, f, message));
    EXPECT_EQ(message, "Grid corner points not correctly defined!");
    // The Z inversion is stored although the run is refused, since the corners are read after it.
    EXPECT_TRUE(ws.m_invertZ);
    EXPECT_EQ(ws.m_gridLowerLeft.x, 0.0);
    EXPECT_EQ(ws.m_gridLowerLeft.y, 0.0);
    EXPECT_EQ(ws.m_gridUpperRight.x, 0.0);
    EXPECT_EQ(ws.m_gridUpperRight.y, 0.0);
    // The refusal also rewrites the caller's fields, so the dialog shows what is now stored
    // without another call to ShowCreateParameters.
    EXPECT_EQ(f.lowerLeftX, "All Points");
    EXPECT_EQ(f.upperRightY, "All Points");
  }
}

TEST(CreateParameters, OneAllPointsKeepsStoredCorners) {
  Workspace ws;
  ws.m_gridLowerLeft = {1, 2, 0};
  ws.m_gridUpperRight = {3, 4, 0};
  CreateFields f = ShowCreateParameters(ws);
  // 100 to 5 would be refused as swapped, but a single "All Points" is enough for none of the four
  // fields to be used.
  f.lowerLeftX = "100";
  f.lowerLeftY = "All Points";
  f.upperRightX = "5";
  f.upperRightY = "7";
  std::string message;
  EXPECT_TRUE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(ws.m_gridLowerLeft.x, 1.0);
  EXPECT_EQ(ws.m_gridUpperRight.y, 4.0);

  // Only the exact text counts: with blanks around it, it is a number (0).
  f.lowerLeftY = " All Points";
  f.lowerLeftX = "All points";
  f.upperRightX = "All Points ";
  f.upperRightY = "7";
  // The three altered texts count as 0, giving the corners (0, 0) and (0, 7). y is in order but x
  // is equal, so the corners are refused.
  EXPECT_FALSE(ReadCreateParameters(ws, f, message));
  EXPECT_EQ(message, "Grid corner points not correctly defined!");
}

TEST(CreateParameters, StoredExtentsShowAsNumbers) {
  Workspace ws;
  ws.m_gridLowerLeft = {500000.004, 5000000.006, 0};
  ws.m_gridUpperRight = {500100.5, 5000200.25, 0};
  const CreateFields f = ShowCreateParameters(ws);
  // Large coordinates keep their two decimals: six significant digits, as for the tolerance, would
  // cut 500100.5 to whole metres.
  EXPECT_EQ(f.lowerLeftX, "500000.00");
  EXPECT_EQ(f.lowerLeftY, "5000000.01");
  EXPECT_EQ(f.upperRightX, "500100.50");
  EXPECT_EQ(f.upperRightY, "5000200.25");
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

// Loaded data: points and one polyline, by their plan coordinates.
struct GridSizeCase {
  const char* name;
  bool createGrid;
  const char* resolution;
  const char* corners[4];  // lower-left x, y, upper-right x, y; "All Points" or numbers
  std::vector<std::pair<double, double>> points;
  std::vector<std::pair<double, double>> polyline;
  // Whether the grid size passes; the values are stored in either case.
  bool accepted;
};

TEST(CreateParameters, GridTooLargeIsRefusedAfterStoringTheValues) {
  const char* const all = "All Points";
  // Nodes are counted at both ends, so a side of 14142 at a step of 1 has 14143 of them. 14143 *
  // 14143 = 200024449 is above the limit of 200 million, 14142 * 14142 = 199996164 is below it.
  // With all points, the extent of the loaded points and polyline vertices takes the place of the
  // corners; with nothing loaded there is no extent to refuse.
  const GridSizeCase cases[] = {
      {"1e9 x 1e3 nodes", true, "0.001", {"0", "0", "1000000", "1"}, {}, {}, false},
      {"1e10 columns do not fit 32 bits", true, "1e-9", {"0", "0", "10", "10"}, {}, {}, false},
      {"14143 x 14143 nodes, just above 200 million", true, "1", {"0", "0", "14142", "14142"}, {}, {}, false},
      {"14142 x 14142 nodes, just below", true, "1", {"0", "0", "14141", "14141"}, {}, {}, true},
      {"infinite corner", true, "1", {"0", "0", "1e400", "1"}, {}, {}, false},
      {"no grid asked for", false, "0.001", {"0", "0", "1000000", "1"}, {}, {}, true},
      {"all points: extent of the loaded points",
       true,
       "0.001",
       {all, all, all, all},
       {{0, 0}, {1e6, 1}},
       {},
       false},
      {"all points: polyline vertices count",
       true,
       "1",
       {all, all, all, all},
       {{0, 0}},
       {{0, 0}, {1e5, 1e5}},
       false},
      {"all points: small extent", true, "0.01", {all, all, all, all}, {{0, 0}, {100, 100}}, {}, true},
      {"all points, nothing loaded", true, "1e-9", {all, all, all, all}, {}, {}, true},
  };
  for (const GridSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    for (const auto& [x, y] : c.points)
      ws.m_points.push_back(std::make_unique<Point25D>(Point25D{x, y, 1.0}));
    if (!c.polyline.empty()) {
      auto polyline = std::make_unique<Polyline25D>();
      for (const auto& [x, y] : c.polyline) polyline->AppendVertex({x, y, 2.0});
      ws.m_polylines.push_back(std::move(polyline));
    }
    CreateFields f = ShowCreateParameters(ws);
    f.createGrid = c.createGrid;
    f.gridResolution = c.resolution;
    // Set in each case to show that the size check comes after this value is stored.
    f.invertZ = true;
    f.lowerLeftX = c.corners[0];
    f.lowerLeftY = c.corners[1];
    f.upperRightX = c.corners[2];
    f.upperRightY = c.corners[3];
    std::string message;
    EXPECT_EQ(ReadCreateParameters(ws, f, message), c.accepted);
    EXPECT_EQ(message, c.accepted ? "" : "Grid too large for the chosen resolution!");
    // Each value on its own is valid, so all of them are kept for the next try.
    EXPECT_EQ(ws.m_gridResolution, std::atof(c.resolution));
    EXPECT_TRUE(ws.m_invertZ);
    EXPECT_EQ(ws.m_createGrid, c.createGrid);
    // Compared as text through string_view, since two char pointers would be compared by address.
    // Cases with "All Points" store no corners, so there is nothing to check for them.
    if (std::string_view(c.corners[0]) != all) {
      EXPECT_EQ(ws.m_gridUpperRight.y, std::atof(c.corners[3]));
    }
    // A grid that is too large leaves the corner fields as typed; only badly defined corners are
    // reset to "All Points".
    EXPECT_EQ(f.lowerLeftX, c.corners[0]);
    std::string again;
    // Checking the stored workspace on its own must give the same verdict and message as the
    // dialog, which works only because the refused values were stored.
    EXPECT_EQ(CheckGridSize(ws, again), c.accepted);
    EXPECT_EQ(again, message);
  }
}

}  // namespace
}  // namespace varnelo
