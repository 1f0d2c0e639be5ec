#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/MapOverlays.h"
#include "app/MapView.h"
#include "app/Settings.h"
#include "dxf/DxfParser.h"
#include "render/HillShade.h"
#include "tests/app/GuiTest.h"
#include "tests/app/MapFixtures.h"
#include "workspace/ContourAction.h"

namespace varnelo {
namespace {

using namespace test;

bool NearColour(std::uint32_t a, std::uint32_t b) {
  // Neighbouring ramp entries differ by one step per channel at most.
  return std::abs(int(RedOf(a)) - int(RedOf(b))) <= 1 && std::abs(int(GreenOf(a)) - int(GreenOf(b))) <= 1 &&
         std::abs(int(BlueOf(a)) - int(BlueOf(b))) <= 1;
}

// A pixel inside a face takes the ramp's colour of the plane at its centre, times the face's
// shade while hill shading is on; a pixel off the TIN keeps the background.
TEST_F(GuiTest, MapViewFillsTheTinWithTheRampColourOfItsHeight) {
  Workspace ws;
  AddSquareTin(ws);
  const ColourRamp ramp(10.0, 50.0);
  struct Face {
    double x;
    double y;
    Vector3 a, b, c;
  };
  const Face faces[] = {
      {70, 20, {0, 0, 10}, {100, 0, 20}, {100, 100, 40}},
      {20, 70, {0, 0, 10}, {100, 100, 40}, {0, 100, 50}},
  };
  for (const bool shaded : {false, true}) {
    SCOPED_TRACE(shaded ? "hill shading" : "plain");
    ShownMap map(ws);
    map.Window().Switch(5)->setChecked(shaded);
    map.Canvas().RenderNow();
    const RgbaImage& picture = map.Canvas().Picture();
    ASSERT_EQ(picture.m_width, map.Canvas().width());
    for (const Face& f : faces) {
      const QPoint pixel = map.PixelOf(f.x, f.y);
      const WorldPoint centre = map.CurrentView().PixelToWorld(pixel.x() + 0.5, pixel.y() + 0.5);
      std::uint32_t expected = ramp.Colour(SquareHeight(centre.x - kX0, centre.y - kY0));
      if (shaded) expected = ApplyShade(expected, ShadeLevel(ShadeOfLambert(LambertFactor(f.a, f.b, f.c))));
      const std::uint32_t seen = picture.At(pixel.x(), pixel.y());
      EXPECT_TRUE(NearColour(seen, expected))
          << f.x << " " << f.y << ": " << std::hex << seen << " " << expected;
    }
    // Right of the square, where the fit leaves room for the legend above.
    const QPoint outside = map.PixelOf(105, 5);
    ASSERT_TRUE(map.Canvas().rect().contains(outside));
    EXPECT_EQ(picture.At(outside.x(), outside.y()), kMapBackground);

    // The window shows the picture's pixels as they are (red in the first byte).
    const QImage shown = map.Canvas().grab().toImage();
    for (const QPoint& pixel : {map.PixelOf(20, 70), outside}) {
      const std::uint32_t drawn = picture.At(pixel.x(), pixel.y());
      EXPECT_EQ(shown.pixelColor(pixel), QColor(int(RedOf(drawn)), int(GreenOf(drawn)), int(BlueOf(drawn))));
    }
  }
}

// Each switch of the panel puts its layer in or out of the picture.
TEST_F(GuiTest, MapViewLayerSwitchesShowAndHideTheirLayers) {
  Workspace ws;
  AddSquareTin(ws);
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + 30, kY0 + 10, 1}));
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{kX0 + 60, kY0 + 10, 1}));
  for (const char* layer : {"CONTOURS", "ORIGINAL"}) {
    auto polyline = std::make_unique<Polyline25D>();
    polyline->m_layer = layer;
    const double y = polyline->m_layer == "ORIGINAL" ? 80.0 : 90.0;
    polyline->AppendVertex({kX0 + 10, kY0 + y, 0});
    polyline->AppendVertex({kX0 + 90, kY0 + y, 0});
    ws.m_polylines.push_back(std::move(polyline));
  }
  struct Case {
    const char* name;
    int switchIndex;
    double x;
    double y;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"points", 0, 30, 10, kMapPointColour},
      {"polylines", 1, 50, 90, kMapPolylineColour},
      {"originals dimmed", 1, 50, 80, kMapOriginalColour},
      {"grid nodes", 4, 60, 10, kMapGridNodeColour},
      {"TIN edges", 3, 50, 50, kMapTinEdgeColour},
  };
  ShownMap map(ws);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QCheckBox* box = map.Window().Switch(c.switchIndex);
    const QPoint pixel = map.PixelOf(c.x, c.y);
    for (const bool on : {true, false}) {
      box->setChecked(on);
      map.Canvas().RenderNow();
      // A line one pixel wide may pass beside the nearest pixel: its neighbours count too.
      bool seen = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
          seen = seen || map.Canvas().Picture().At(pixel.x() + dx, pixel.y() + dy) == c.colour;
      }
      EXPECT_EQ(seen, on) << (on ? "on" : "off");
    }
    box->setChecked(c.switchIndex == 0 || c.switchIndex == 1);
  }
  // Without the TIN layer its faces are not filled.
  map.Window().Switch(2)->setChecked(false);
  map.Canvas().RenderNow();
  const QPoint face = map.PixelOf(70, 30);
  EXPECT_EQ(map.Canvas().Picture().At(face.x(), face.y()), kMapBackground);
}

// Contours: the switch draws them at the interval in the box over the TIN, a refused
// interval says why and leaves the switch off, and Save Contours writes them as our reader
// loads them.
TEST_F(GuiTest, MapViewDrawsAndSavesContours) {
  Workspace ws;
  AddSquareTin(ws);
  test::ScriptedPrompts prompts;
  ShownMap map(ws);
  const auto contourPixels = [&map] {
    const RgbaImage& picture = map.Canvas().Picture();
    return std::count(picture.m_pixels.begin(), picture.m_pixels.end(), kMapContourColour);
  };
  map.Canvas().RenderNow();
  EXPECT_EQ(contourPixels(), 0);

  map.Window().ContourIntervalBox()->setText("5");
  map.Window().ContourSwitch()->setChecked(true);
  map.Canvas().RenderNow();
  // Heights 10 to 50: levels 15 to 50 in each face that crosses them.
  EXPECT_FALSE(map.Canvas().ContourLines().empty());
  for (const auto& line : map.Canvas().ContourLines()) {
    for (const Vector3& v : line->m_vertices) EXPECT_NEAR(SquareHeight(v.x - kX0, v.y - kY0), v.z, 1e-9);
  }
  EXPECT_GT(contourPixels(), 100);

  for (const char* refused : {"0", "abc", "0.000001"}) {
    SCOPED_TRACE(refused);
    prompts.m_messages.clear();
    map.Window().ContourSwitch()->setChecked(false);
    map.Window().ContourIntervalBox()->setText(refused);
    map.Window().ContourSwitch()->setChecked(true);
    ASSERT_EQ(prompts.m_messages.size(), 1u);
    EXPECT_FALSE(map.Window().ContourSwitch()->isChecked());
    map.Canvas().RenderNow();
    EXPECT_EQ(contourPixels(), 0);
  }
  EXPECT_EQ(prompts.Texts().back(), "Too many contour levels for the interval.");

  testing::ScratchFolder folder;
  const std::string path = folder / "contours.dxf";
  map.Window().ContourIntervalBox()->setText("10");
  prompts.m_answers.push_back(path);
  prompts.m_messages.clear();
  map.Window().SaveContoursButton()->click();
  EXPECT_TRUE(prompts.m_messages.empty());
  DxfParser parser(path);
  PolylineList read;
  ASSERT_TRUE(parser.ReadPolylines(read));
  ASSERT_FALSE(read.empty());
  for (const auto& line : read) {
    EXPECT_EQ(line->m_layer, "CONTOURS");
    EXPECT_EQ(std::fmod(line->m_vertices.front().z, 10.0), 0.0);
  }

  Workspace empty;
  ShownMap nothing(empty);
  prompts.m_messages.clear();
  nothing.Window().SaveContoursButton()->click();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kNoTinForContoursMessage});
}

// The wheel zooms about the cursor and a drag moves the picture with the mouse: the world
// point under the cursor stays there. Wheel steps are drawn once per turn of the loop.
TEST_F(GuiTest, MapViewZoomAndPanKeepThePointUnderTheCursor) {
  Workspace ws;
  AddSquareTin(ws);
  ShownMap map(ws);
  QWidget* canvas = &map.Canvas();
  const QPoint at(123, 77);
  const WorldPoint before = WorldAt(map.CurrentView(), at);
  const double scale = map.CurrentView().m_metresPerPixel;
  for (int i = 0; i < 3; ++i) SendWheel(canvas, at, 120);
  EXPECT_TRUE(map.Canvas().RenderPending()) << "drawn at the next turn of the loop, not per wheel step";
  EXPECT_NEAR(map.CurrentView().m_metresPerPixel, scale / std::pow(1.25, 3), scale * 1e-12);
  WorldPoint after = WorldAt(map.CurrentView(), at);
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
  QCoreApplication::processEvents();
  EXPECT_FALSE(map.Canvas().RenderPending());

  SendWheel(canvas, at, -240);
  after = WorldAt(map.CurrentView(), at);
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);

  const QPoint from(200, 200);
  const QPoint to(260, 150);
  const WorldPoint grabbed = WorldAt(map.CurrentView(), from);
  SendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(canvas, QEvent::MouseMove, QPoint(230, 180), Qt::NoButton, Qt::LeftButton);
  SendMouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  const WorldPoint dropped = WorldAt(map.CurrentView(), to);
  EXPECT_NEAR(dropped.x, grabbed.x, 1e-6);
  EXPECT_NEAR(dropped.y, grabbed.y, 1e-6);
  // A move without a button pressed pans nothing.
  SendMouse(canvas, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  EXPECT_NEAR(WorldAt(map.CurrentView(), to).x, grabbed.x, 1e-6);
}

double NumberAfter(const QString& text, const QString& prefix) {
  EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
  return text.mid(prefix.size()).toDouble();
}

// The status bar reads the cursor's X and Y, and the TIN's height there; off the TIN the
// height is blank, and all three are when the cursor leaves the map.
TEST_F(GuiTest, MapViewReadsOutTheTinHeightUnderTheCursor) {
  Workspace ws;
  AddSquareTin(ws);
  ShownMap map(ws);
  CMapViewWnd& window = map.Window();
  struct Case {
    double x;
    double y;
    bool onTin;
  };
  for (const Case& c : {Case{70, 20, true}, Case{20, 70, true}, Case{55, 45, true}, Case{-3, 50, false},
                        Case{50, 104, false}}) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
    const QPoint pixel = map.PixelOf(c.x, c.y);
    SendMouse(&map.Canvas(), QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    const WorldPoint world = WorldAt(map.CurrentView(), pixel);
    EXPECT_NEAR(NumberAfter(window.XReadout()->text(), "X: "), world.x, 0.0006);
    EXPECT_NEAR(NumberAfter(window.YReadout()->text(), "Y: "), world.y, 0.0006);
    if (c.onTin) {
      EXPECT_NEAR(NumberAfter(window.ZReadout()->text(), "Z: "), SquareHeight(world.x - kX0, world.y - kY0),
                  0.0006);
    } else {
      EXPECT_EQ(window.ZReadout()->text(), "");
    }
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&map.Canvas(), &leave);
  EXPECT_EQ(window.XReadout()->text(), "");
  EXPECT_EQ(window.ZReadout()->text(), "");
}

// With every switch as it starts, the view draws the command line's picture of the data for
// the view it shows (the legend included), fitted and after a zoom.
TEST_F(GuiTest, MapViewDrawsTheCommandLinesPicture) {
  Workspace ws;
  AddSquareTin(ws);
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + 30, kY0 + 10, 1}));
  auto polyline = std::make_unique<Polyline25D>();
  polyline->AppendVertex({kX0 - 20, kY0 + 90, 0});
  polyline->AppendVertex({kX0 + 90, kY0 + 120, 0});
  ws.m_polylines.push_back(std::move(polyline));
  ShownMap map(ws);
  for (const int notches : {0, 2}) {
    SCOPED_TRACE(notches);
    SendWheel(&map.Canvas(), map.PixelOf(30, 10), 120 * notches);
    map.Canvas().RenderNow();
    const View& view = map.CurrentView();
    LabelFont font;
    SceneOptions options;
    if (font.Open(FindLabelFontFile(), SceneLabelPixels(view.m_height))) options.m_labelFont = &font;
    RgbaImage expected;
    expected.Reset(view.m_width, view.m_height, 0);
    ASSERT_TRUE(DrawScene(ws.m_mesh, ws.m_points, ws.m_polylines, view, options, expected));
    EXPECT_TRUE(map.Canvas().Picture().m_pixels == expected.m_pixels);
    EXPECT_GT(std::count(expected.m_pixels.begin(), expected.m_pixels.end(), options.m_pointColour), 0);
  }
}

// F, Home and the Fit to Data button bring the whole data back into view after a zoom.
TEST_F(GuiTest, MapViewFitsTheDataByKeyAndButton) {
  Workspace ws;
  AddSquareTin(ws);
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + 300, kY0 - 50, 1}));
  ShownMap map(ws);
  const View fitted = map.CurrentView();
  EXPECT_NEAR(fitted.m_centreY, kY0 + 25, 1e-6);
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{300.0, -50.0}, std::pair{100.0, 100.0}}) {
    EXPECT_TRUE(map.Canvas().rect().contains(map.PixelOf(x, y))) << x << " " << y;
  }
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"F", [&] { QTest::keyClick(&map.Canvas(), Qt::Key_F); }},
      {"Home", [&] { QTest::keyClick(&map.Canvas(), Qt::Key_Home); }},
      {"button", [&] { map.Window().FitButton()->click(); }},
  };
  for (const auto& [name, fit] : ways) {
    SCOPED_TRACE(name);
    SendWheel(&map.Canvas(), QPoint(10, 10), 360);
    ASSERT_NE(map.CurrentView().m_metresPerPixel, fitted.m_metresPerPixel);
    fit();
    EXPECT_EQ(map.CurrentView().m_metresPerPixel, fitted.m_metresPerPixel);
    EXPECT_EQ(map.CurrentView().m_centreX, fitted.m_centreX);
    EXPECT_EQ(map.CurrentView().m_centreY, fitted.m_centreY);
  }
}

// New results on the same input (a Create, a Generalize) are drawn in the view as it is; new
// input is fitted.
TEST_F(GuiTest, MapViewKeepsItsPlaceForResultsAndFitsNewInput) {
  Workspace ws;
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0, kY0, 1}));
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + 100, kY0 + 100, 1}));
  ShownMap map(ws);
  SendWheel(&map.Canvas(), QPoint(50, 60), 120);
  const View zoomed = map.CurrentView();
  AddSquareTin(ws);
  map.Canvas().DataChanged(CMapCanvas::Refit::No);
  map.Canvas().RenderNow();
  EXPECT_EQ(map.CurrentView().m_metresPerPixel, zoomed.m_metresPerPixel);
  EXPECT_EQ(map.CurrentView().m_centreX, zoomed.m_centreX);
  const QPoint face = map.PixelOf(70, 30);
  EXPECT_NE(map.Canvas().Picture().At(face.x(), face.y()), kMapBackground) << "the new TIN is drawn";

  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + 1000, kY0, 1}));
  map.Canvas().DataChanged(CMapCanvas::Refit::Yes);
  EXPECT_NEAR(map.CurrentView().m_centreY, kY0 + 50, 1e-6);
  EXPECT_TRUE(map.Canvas().rect().contains(map.PixelOf(1000, 0)));
  EXPECT_TRUE(map.Canvas().rect().contains(map.PixelOf(0, 100)));
  EXPECT_LT(map.CurrentView().m_metresPerPixel * map.Canvas().width(), 1300.0) << "as large as fits";
}

// The window comes back where and as large as it was left.
TEST_F(GuiTest, MapViewRemembersItsSize) {
  QSettings().remove(QString::fromUtf8(kMapViewGeometryKey));
  Workspace ws;
  {
    CMapViewWnd first(ws);
    first.show();
    first.resize(640, 520);
    QCoreApplication::processEvents();
    first.hide();
  }
  EXPECT_FALSE(QSettings().value(QString::fromUtf8(kMapViewGeometryKey)).toByteArray().isEmpty());
  CMapViewWnd second(ws);
  EXPECT_EQ(second.size(), QSize(640, 520));
}

TEST(MapOverlaysTest, ScaleBarTakesARoundLength) {
  struct Case {
    double most;
    double length;
    const char* text;
  };
  for (const Case& c :
       {Case{1.0, 1.0, "1 m"}, Case{1.99, 1.0, "1 m"}, Case{2.0, 2.0, "2 m"}, Case{4.9, 2.0, "2 m"},
        Case{7.3, 5.0, "5 m"}, Case{10.0, 10.0, "10 m"}, Case{0.37, 0.2, "0.2 m"},
        Case{180.0, 100.0, "100 m"}, Case{2600.0, 2000.0, "2 km"}, Case{999.0, 500.0, "500 m"}}) {
    EXPECT_DOUBLE_EQ(RoundScaleLength(c.most), c.length) << c.most;
    EXPECT_EQ(ScaleLengthText(RoundScaleLength(c.most)).toStdString(), c.text) << c.most;
  }
  for (const double nothing : {0.0, -3.0, std::nan("")}) EXPECT_EQ(RoundScaleLength(nothing), 0.0);
}

}  // namespace
}  // namespace varnelo
