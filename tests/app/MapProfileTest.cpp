/*
 * Drives the map view's profile line with synthetic mouse and key events, then checks the canvas,
 * the Profile button and the profile window. The button starts the drawing, clicks add points, and
 * Enter or Escape ends it and leaves the button unchecked. Heights are checked against the plane
 * formula of the square TIN, so the expected values don't come from the mesh.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <sstream>

#include "app/MapView.h"
#include "tests/app/GuiTest.h"
#include "tests/app/MapFixtures.h"
#include "workspace/ProfileAction.h"

namespace varnelo {
namespace {

using test::GuiTest;
using test::kX0;
using test::kY0;
using test::ScriptedPrompts;
using test::SendMouse;
using test::ShownMap;

void Click(QWidget* widget, QPoint at) {
  // The release reports no buttons because Qt gives the state after the event. With no move
  // between the two events, they make a click and not a drag.
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Clicks draw the line, Enter ends it; the profile's stations lie on the TIN's faces, with
// one where the line crosses the diagonal between them.
TEST_F(GuiTest, ADrawnLineShowsItsProfile) {
  Workspace ws;
  test::AddSquareTin(ws);
  ShownMap map(ws);
  CMapCanvas* canvas = &map.Canvas();
  map.Window().ProfileButton()->click();
  ASSERT_TRUE(canvas->DrawsProfileLine());
  Click(canvas, map.PixelOf(10, 5));
  Click(canvas, map.PixelOf(90, 5));
  // This leg runs north at x = 90 and meets the diagonal at about (90, 90), where both face
  // formulas give 10 + 9 + 18 = 10 - 9 + 36 = 37. The first leg, at y = 5 from x = 10, stays in
  // the lower-right face.
  Click(canvas, map.PixelOf(90, 95));
  ASSERT_EQ(canvas->ProfileLinePoints().size(), 3u);
  QTest::keyClick(canvas, Qt::Key_Return);
  EXPECT_FALSE(canvas->DrawsProfileLine());
  EXPECT_FALSE(map.Window().ProfileButton()->isChecked());
  CProfileWnd* profile = map.Window().ProfileWindow();
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(profile->isVisible());
  EXPECT_NE(profile->Summary()->text().indexOf(QStringLiteral("Stations: ")), -1);

  std::istringstream csv(profile->Csv());
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "station,x,y,z");
  int rows = 0;
  bool onDiagonal = false;
  while (std::getline(csv, line)) {
    if (line.empty() || line[0] == '#') continue;
    double s = 0, x = 0, y = 0, z = 0;
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream row(line);
    ASSERT_TRUE(row >> s >> c1 >> x >> c2 >> y >> c3 >> z) << line;
    // The height is worked out from the row's own x and y, since a click lands on a whole pixel
    // and so only near the point asked for.
    EXPECT_NEAR(z, test::SquareHeight(x - kX0, y - kY0), 1e-6) << line;
    onDiagonal = onDiagonal || std::abs((x - kX0) - (y - kY0)) < 1e-6;
    ++rows;
  }
  EXPECT_EQ(rows, 4) << "three clicked points and the crossing of the diagonal";
  EXPECT_TRUE(onDiagonal);
  profile->close();
}

// A drag pans and adds no point; Escape drops the line and shows nothing; without a TIN the
// user hears why there is no profile.
TEST_F(GuiTest, ProfileLineDragsEscapeAndNoTin) {
  Workspace ws;
  test::AddSquareTin(ws);
  {
    ShownMap map(ws);
    CMapCanvas* canvas = &map.Canvas();
    map.Window().ProfileButton()->click();
    // Copied as a number, because CurrentView returns a reference and the drag changes the view.
    const double centreX = canvas->CurrentView().m_centreX;
    SendMouse(canvas, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own; the held left button is what makes it a drag, here 60
    // pixels to the right.
    SendMouse(canvas, QEvent::MouseMove, QPoint(160, 100), Qt::NoButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, QPoint(160, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(canvas->ProfileLinePoints().empty());
    EXPECT_NE(canvas->CurrentView().m_centreX, centreX) << "the drag panned";
    Click(canvas, map.PixelOf(10, 10));
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(canvas->DrawsProfileLine());
    EXPECT_FALSE(map.Window().ProfileButton()->isChecked());
    EXPECT_EQ(map.Window().ProfileWindow(), nullptr);
  }
  const Workspace empty;
  ShownMap map(empty);
  ScriptedPrompts prompts;
  map.Window().ProfileButton()->click();
  Click(&map.Canvas(), QPoint(100, 100));
  Click(&map.Canvas(), QPoint(200, 150));
  QTest::keyClick(&map.Canvas(), Qt::Key_Return);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kProfileNoTinText});
  EXPECT_EQ(map.Window().ProfileWindow(), nullptr);
}

}  // namespace
}  // namespace varnelo
