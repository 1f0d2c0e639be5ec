// The map view as it stays with the workspace's data: the readout against the grid made, its
// caches against a rebuilt mesh, a TIN of another drawing, the runs that hold the workspace,
// its place on the screen, the keyboard, the legend's room and the contours' trace.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/MapOverlays.h"
#include "app/MapView.h"
#include "app/Resources.h"
#include "app/Settings.h"
#include "app/VRNDlg.h"
#include "render/Legend.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/app/MapFixtures.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/ContourAction.h"
#include "workspace/CreateAction.h"
#include "workspace/SaveActions.h"

namespace varnelo {
namespace {

using namespace test;

// The lines of a grid file after its header, each as its three texts.
std::vector<std::array<std::string, 3>> GridFileRows(const std::string& bytes) {
  std::vector<std::array<std::string, 3>> rows;
  std::istringstream in(bytes);
  std::string line;
  std::getline(in, line);
  std::array<std::string, 3> row;
  while (in >> row[0] >> row[1] >> row[2]) rows.push_back(row);
  return rows;
}

// At every node of a grid the map's readout gives the height the grid file holds, and no
// height where the grid has NODATA. Inside a face it is the same plane and the same
// arithmetic, to the last bit; on a side or a corner, where the faces meet, the same to the
// file's last decimal.
TEST_F(GuiTest, MapReadoutAtEveryGridNodeIsTheGridFilesHeight) {
  Workspace ws;
  testing::LoadSurveyWithGrid(ws, 400);
  ws.m_gridNoData = -9999.0;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  NullProgressReporter quiet;
  ASSERT_TRUE(RunCreate(ws, rows, columns, quiet, 5u));
  testing::ScratchFolder dir;
  ASSERT_TRUE(SaveTinResults(ws, dir / "tin.dxf").empty());
  const auto file = GridFileRows(ReadFile(dir / "tin.xyz"));
  ASSERT_EQ(file.size(), ws.m_gridPoints.size());

  ShownMap map(ws);
  FaceLocator faces(ws.m_mesh);
  std::size_t onTin = 0;
  std::size_t inFace = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const Point25D& node = *ws.m_gridPoints[i];
    const std::optional<double> z = map.Canvas().HeightAt(node.x, node.y);
    if (file[i][2] == "-9999.000000") {
      EXPECT_FALSE(z.has_value()) << file[i][0] << " " << file[i][1];
      continue;
    }
    ASSERT_TRUE(z.has_value()) << file[i][0] << " " << file[i][1];
    ++onTin;
    const Face25D* face = faces.Locate(node.x, node.y);
    ASSERT_NE(face, nullptr);
    if (face->ClassifyPoint(node.x, node.y) == PointClass::Inside) {
      ++inFace;
      EXPECT_EQ(*z, node.z) << file[i][0] << " " << file[i][1];
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", *z);
    EXPECT_EQ(text, file[i][2]);
  }
  EXPECT_GT(onTin, file.size() / 2);
  EXPECT_GT(inFace, onTin * 9 / 10);
}

// A new build in place of the TIN, with as many faces and its records likely where the old
// ones were, is drawn and read out anew even before the window is told of it.
TEST_F(GuiTest, MapDrawsAndReadsARebuiltMeshWithoutBeingTold) {
  Workspace ws;
  AddSquareTin(ws);
  ShownMap map(ws);
  const QPoint pixel = map.PixelOf(70, 20);
  const std::uint32_t before = map.Canvas().Picture().At(pixel.x(), pixel.y());
  const WorldPoint at = WorldAt(map.CurrentView(), pixel);
  EXPECT_NEAR(*map.Canvas().HeightAt(at.x, at.y), SquareHeight(at.x - kX0, at.y - kY0), 1e-6);
  const Face25D* firstFace = ws.m_mesh.m_faces.front();
  const std::size_t faceCount = ws.m_mesh.m_faces.size();

  // The heights turned upside down: 60 - z.
  ws.m_mesh.Clear();
  Mesh25D& mesh = ws.m_mesh;
  Vertex25D* a = mesh.AddVertex(kX0, kY0, 50.0);
  Vertex25D* b = mesh.AddVertex(kX0 + 100, kY0, 40.0);
  Vertex25D* c = mesh.AddVertex(kX0 + 100, kY0 + 100, 20.0);
  Vertex25D* d = mesh.AddVertex(kX0, kY0 + 100, 10.0);
  mesh.AddFace(a, b, c);
  mesh.AddFace(a, c, d);
  ASSERT_EQ(mesh.m_faces.size(), faceCount);
  SCOPED_TRACE(mesh.m_faces.front() == firstFace ? "the first face's record reused" : "a new first face");

  map.Canvas().RenderNow();
  EXPECT_NE(map.Canvas().Picture().At(pixel.x(), pixel.y()), before);
  EXPECT_NEAR(*map.Canvas().HeightAt(at.x, at.y), 60.0 - SquareHeight(at.x - kX0, at.y - kY0), 1e-6);
}

// Two drawings a few hundred metres apart, each with points enough for a TIN.
std::string WriteDrawing(const testing::ScratchFolder& dir, const std::string& name, double x0) {
  std::string entities;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) entities += DxfPoint(x0 + 10.0 * i + j, 5000000.0 + 10.0 * j, 100.0 + i * j);
  }
  const std::string path = dir.Path(name);
  WriteFile(path, DxfDrawing(entities));
  return path;
}

// Runs Create in the main window's Create dialog; `whileOpen` looks at the windows while the
// dialog, with its results, is still open.
void CreateFromMain(CVRNDlg& main, const std::function<void(TemplateDialog&)>& whileOpen) {
  WhenModalShows([&](QWidget* modal) {
    auto& dialog = dynamic_cast<CCreateDlg&>(*modal);
    dialog.m_seed = 2;
    Click(dialog, kIdCreate);
    QCoreApplication::processEvents();
    whileOpen(dialog);
    Click(dialog, kIdCreateClose);
  });
  main.OnCreateTinGrid();
}

std::uint32_t PixelAtWorld(CMapCanvas& canvas, double x, double y) {
  canvas.RenderNow();
  const PixelPoint p = canvas.CurrentView().WorldToPixel(x, y);
  return canvas.Picture().At(static_cast<int>(p.x), static_cast<int>(p.y));
}

// After a Load of another drawing the view says whose TIN it shows and draws it washed out,
// fitted to the loaded points; the next Create makes the TIN the drawing's own again. The
// Create dialog leaves the view usable, and the view shows a new TIN while the dialog is open.
TEST_F(GuiTest, MapSaysWhoseTinItShowsAfterALoad) {
  QSettings().remove(QString::fromUtf8(kMapViewGeometryKey));
  testing::ScratchFolder dir;
  ScriptedPrompts prompts;
  prompts.m_answers = {WriteDrawing(dir, "first.dxf", 500000.0), WriteDrawing(dir, "second.dxf", 500400.0)};
  Shown<CVRNDlg> main;
  main->OnMapView();
  CMapViewWnd& view = *main->MapView();
  CMapCanvas& canvas = *view.Canvas();
  main->OnLoadInputData();
  const double tinX = 500020.0;
  const double tinY = 5000015.0;
  EXPECT_EQ(PixelAtWorld(canvas, tinX, tinY), kMapBackground) << "no TIN yet";

  CreateFromMain(*main, [&](TemplateDialog& dialog) {
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.parentWidget(), &*main);
    EXPECT_FALSE(view.isHidden());
    // The new TIN is in the view while the dialog is still open.
    EXPECT_NE(PixelAtWorld(canvas, tinX, tinY), kMapBackground);
    // The view is no part of the dialog's modal block: a click there gives the map the keys.
    view.activateWindow();
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      canvas.mapTo(&view, canvas.rect().center()));
    EXPECT_TRUE(canvas.hasFocus());
  });
  EXPECT_TRUE(view.TinCaption()->isHidden());
  EXPECT_FALSE(canvas.TinOfOtherData());

  main->OnLoadInputData();  // the second drawing, 400 m east
  EXPECT_FALSE(view.TinCaption()->isHidden());
  EXPECT_EQ(view.TinCaption()->text().toStdString(),
            "TIN of first.dxf \u2014 Create to build this drawing's");
  EXPECT_TRUE(canvas.TinOfOtherData());
  // Fitted to the loaded points: the first drawing's TIN lies off to the left.
  const View& fitted = canvas.CurrentView();
  EXPECT_GT(fitted.m_centreX, 500400.0);
  EXPECT_LT(fitted.m_metresPerPixel * canvas.width(), 300.0);
  EXPECT_EQ(PixelAtWorld(canvas, 500420.0, 5000015.0), kMapBackground) << "no TIN under these points yet";

  CreateFromMain(*main, [&](TemplateDialog&) {
    EXPECT_TRUE(view.TinCaption()->isHidden());
    EXPECT_FALSE(canvas.TinOfOtherData());
    EXPECT_NE(PixelAtWorld(canvas, 500440.0, 5000015.0), kMapBackground);
  });
  main->hide();
}

// The main window runs as the program runs, and the Create dialog is modal to it: neither
// blocks the map view, which takes a click (and with it the keys) under both, while the main
// window takes none under the Create dialog.
TEST_F(GuiTest, MapViewStaysUsableUnderTheMainWindowAndTheCreateDialog) {
  QSettings().remove(QString::fromUtf8(kMapViewGeometryKey));
  ScriptedPrompts prompts;  // a Load the blocked main window let through would fail the test
  CVRNDlg main;
  bool underCreate = false;
  const auto clickOnTheMap = [&main] {
    CMapViewWnd& view = *main.MapView();
    view.activateWindow();
    QCoreApplication::processEvents();
    view.Canvas()->clearFocus();
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      view.Canvas()->mapTo(&view, view.Canvas()->rect().center()));
    return view.Canvas()->hasFocus();
  };
  WhenModalShows([&](QWidget*) {
    main.OnMapView();
    QCoreApplication::processEvents();
    EXPECT_TRUE(clickOnTheMap()) << "under the main window";
    WhenModalShows([&](QWidget* create) {
      underCreate = true;
      EXPECT_TRUE(clickOnTheMap()) << "under the Create dialog";
      QWidget* load = main.Item(kIdLoadInputData);
      main.activateWindow();
      QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        load->mapTo(&main, load->rect().center()));
      EXPECT_TRUE(prompts.m_requests.empty()) << "the main window took a click";
      static_cast<TemplateDialog*>(create)->EndDialog(kResultOk);
    });
    main.OnCreateTinGrid();
    main.OnExit();
  });
  main.DoModal();
  EXPECT_TRUE(underCreate);
}

// The washed-out TIN of another drawing: every TIN pixel most of the way to the background.
TEST_F(GuiTest, MapDrawsATinOfAnotherDrawingWashedOut) {
  Workspace ws;
  AddSquareTin(ws);
  ShownMap map(ws);
  // The caption takes its room from the map: the pixel is looked for anew each time.
  const auto drawnAt = [&map](const std::string& tinSource) {
    map.Window().SetTinSource(tinSource);
    QCoreApplication::processEvents();
    map.Canvas().RenderNow();
    const QPoint pixel = map.PixelOf(70, 20);
    return map.Canvas().Picture().At(pixel.x(), pixel.y());
  };
  const auto distance = [](std::uint32_t p, std::uint32_t q) {
    return std::abs(int(RedOf(p)) - int(RedOf(q))) + std::abs(int(GreenOf(p)) - int(GreenOf(q))) +
           std::abs(int(BlueOf(p)) - int(BlueOf(q)));
  };
  const std::uint32_t own = drawnAt("");
  const std::uint32_t washed = drawnAt("other.dxf");
  EXPECT_FALSE(map.Window().TinCaption()->isHidden());
  EXPECT_LT(distance(washed, kMapBackground), distance(own, kMapBackground) / 2);
  EXPECT_LE(distance(drawnAt(""), own), 3) << "as before, within a step of the ramp";
  EXPECT_TRUE(map.Window().TinCaption()->isHidden());
}

// A progress window that acts at its first pump.
class ActingProgressDlg final : public CProgressDlg {
 public:
  explicit ActingProgressDlg(std::function<void(CProgressDlg&)> act) : m_act(std::move(act)) {}
  void PumpMessages() override {
    if (m_act) {
      const auto act = std::move(m_act);
      m_act = nullptr;
      act(*this);
    }
    CProgressDlg::PumpMessages();
  }

 private:
  std::function<void(CProgressDlg&)> m_act;
};

class ActingCreateDlg final : public CCreateDlg {
 public:
  ActingCreateDlg(Workspace& ws, std::function<void(CProgressDlg&)> act)
      : CCreateDlg(ws), m_act(std::move(act)) {
    m_seed = 6;
  }

 protected:
  std::unique_ptr<CProgressDlg> NewProgressDlg() override {
    return std::make_unique<ActingProgressDlg>(m_act);
  }

 private:
  std::function<void(CProgressDlg&)> m_act;
};

// While a Create run holds the workspace the view zooms and draws from its copy of the TIN,
// reads out no height, and offers nothing that reads the mesh; it shows the new TIN once the
// run is over.
TEST_F(GuiTest, MapDuringARunDrawsItsCopyAndOffersNothingThatReadsTheMesh) {
  Workspace ws;
  AddSquareTin(ws);
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + 50, kY0 + 50, 500.0}));
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{100.0, 0.0}, std::pair{100.0, 100.0}}) {
    ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + x, kY0 + y, 500.0}));
  }
  ShownMap map(ws);
  CMapViewWnd& view = map.Window();
  bool acted = false;
  ActingCreateDlg create(ws, [&](CProgressDlg&) {
    acted = true;
    EXPECT_TRUE(ActionInProgress::Any());
    for (QWidget* control : std::initializer_list<QWidget*>{view.ContourSwitch(), view.ContourIntervalBox(),
                                                            view.SaveContoursButton()}) {
      EXPECT_FALSE(control->isEnabled());
    }
    EXPECT_TRUE(view.FitButton()->isEnabled());
    const double scale = map.CurrentView().m_metresPerPixel;
    SendWheel(&map.Canvas(), map.PixelOf(50, 50), 120);
    map.Canvas().RenderNow();
    EXPECT_LT(map.CurrentView().m_metresPerPixel, scale);
    const QPoint face = map.PixelOf(70, 20);
    EXPECT_NE(map.Canvas().Picture().At(face.x(), face.y()), kMapBackground) << "the TIN from its copy";
    EXPECT_FALSE(map.Canvas().HeightAt(kX0 + 70, kY0 + 20).has_value());
  });
  create.Create(nullptr);
  create.show();
  Click(create, kIdCreate);
  EXPECT_TRUE(acted);
  for (QWidget* control : std::initializer_list<QWidget*>{view.ContourSwitch(), view.ContourIntervalBox(),
                                                          view.SaveContoursButton()}) {
    EXPECT_TRUE(control->isEnabled());
  }
  // The run's TIN was not told to the view (no main window here), yet it is drawn and read.
  map.Canvas().RenderNow();
  EXPECT_NEAR(*map.Canvas().HeightAt(kX0 + 60, kY0 + 50), 500.0, 1e-6);
  create.hide();
}

TEST(MapViewPlaceTest, InsideTheAvailableAreaBesideTheOwnerWhenThereIsRoom) {
  const QRect screen(0, 0, 1600, 1000);
  const QRect owner(500, 300, 260, 240);
  struct Case {
    const char* name;
    std::optional<QRect> remembered;
    QSize size;
    QRect owner;
    QRect expected;
  };
  const Case cases[] = {
      {"right of the owner", std::nullopt, QSize(700, 500), owner, QRect(768, 300, 700, 500)},
      {"left of it when the right is full", std::nullopt, QSize(700, 500), QRect(900, 300, 260, 240),
       QRect(192, 300, 700, 500)},
      {"over it, inside the screen, when neither side has room", std::nullopt, QSize(900, 650),
       QRect(600, 365, 260, 240), QRect(700, 350, 900, 650)},
      {"shrunk to the screen", std::nullopt, QSize(2000, 1200), owner, QRect(0, 0, 1600, 1000)},
      {"remembered, as it was", QRect(100, 100, 800, 600), QSize(900, 650), owner, QRect(100, 100, 800, 600)},
      {"remembered partly off the screen", QRect(1200, 600, 800, 600), QSize(900, 650), owner,
       QRect(800, 400, 800, 600)},
  };
  for (const Case& c : cases) {
    const QRect placed = MapViewFrame(c.remembered, c.size, c.owner, screen);
    EXPECT_EQ(placed, c.expected) << c.name;
    EXPECT_TRUE(screen.contains(placed)) << c.name;
  }
}

// The view opens inside the screen's available area, however large it would like to be.
TEST_F(GuiTest, MapViewOpensInsideTheScreen) {
  QSettings().remove(QString::fromUtf8(kMapViewGeometryKey));
  Shown<CVRNDlg> main;
  const QRect available = main->screen()->availableGeometry();
  main->move(available.right() - main->frameGeometry().width(),
             available.bottom() - main->frameGeometry().height());
  main->OnMapView();
  QCoreApplication::processEvents();
  const QRect frame = main->MapView()->frameGeometry();
  EXPECT_TRUE(available.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
      << available.width() << "x" << available.height();
  main->hide();
}

// After F, Home or Fit the readout shows the point now under the resting cursor.
TEST_F(GuiTest, MapReadoutFollowsEveryRedraw) {
  Workspace ws;
  AddSquareTin(ws);
  ShownMap map(ws);
  const QPoint cursor(150, 120);
  SendWheel(&map.Canvas(), QPoint(40, 40), 360);
  SendMouse(&map.Canvas(), QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
  map.Canvas().RenderNow();
  const double zoomedX = WorldAt(map.CurrentView(), cursor).x;
  EXPECT_NEAR(map.Window().XReadout()->text().mid(3).toDouble(), zoomedX, 0.0006);
  map.Window().FitButton()->click();
  map.Canvas().RenderNow();
  const WorldPoint fitted = WorldAt(map.CurrentView(), cursor);
  ASSERT_GT(std::abs(fitted.x - zoomedX), 1.0);
  EXPECT_NEAR(map.Window().XReadout()->text().mid(3).toDouble(), fitted.x, 0.0006);
  EXPECT_NEAR(map.Window().YReadout()->text().mid(3).toDouble(), fitted.y, 0.0006);
  EXPECT_NEAR(map.Window().ZReadout()->text().mid(3).toDouble(), SquareHeight(fitted.x - kX0, fitted.y - kY0),
              0.0006);
}

// The map's keys act while it has the keyboard; typing in the interval box types there, and
// what is no interval is refused with the box's own message. A click on the map, and Enter
// in the box, give the keys back to the map.
TEST_F(GuiTest, MapKeysActOnlyWithTheKeyboardAndTheIntervalIsChecked) {
  Workspace ws;
  AddSquareTin(ws);
  ScriptedPrompts prompts;
  ShownMap map(ws);
  CMapViewWnd& window = map.Window();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const View fitted = map.CurrentView();
  const auto zoomIn = [&] {
    SendWheel(&map.Canvas(), QPoint(30, 30), 360);
    ASSERT_NE(map.CurrentView().m_metresPerPixel, fitted.m_metresPerPixel);
  };
  EXPECT_TRUE(map.Canvas().hasFocus()) << "the map has the keys from the start";

  zoomIn();
  QLineEdit* box = window.ContourIntervalBox();
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_TRUE(box->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
  EXPECT_EQ(box->text(), "1f");
  EXPECT_NE(map.CurrentView().m_metresPerPixel, fitted.m_metresPerPixel) << "F went to the box";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kContourIntervalMessage});
  EXPECT_EQ(box->text(), "1") << "the last good interval back";
  EXPECT_TRUE(map.Canvas().hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
  EXPECT_EQ(map.CurrentView().m_metresPerPixel, fitted.m_metresPerPixel);

  for (const char* refused : {"abc", "0", "-2", "2 m"}) {
    SCOPED_TRACE(refused);
    prompts.m_messages.clear();
    QTest::mouseClick(box, Qt::LeftButton);
    box->setText(refused);
    // A click on the map ends the typing as Enter does, and gives the map the keys.
    QTest::mouseClick(&map.Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kContourIntervalMessage});
    EXPECT_EQ(box->text(), "1");
    EXPECT_TRUE(map.Canvas().hasFocus());
  }
  prompts.m_messages.clear();
  QTest::mouseClick(box, Qt::LeftButton);
  box->setText("2.5");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_TRUE(prompts.m_messages.empty());
  EXPECT_EQ(box->text(), "2.5");
}

// The fit keeps the legend's corner free of the data, in a large window and a small one, as
// the command line's picture does; the scale bar's text never touches its bar.
TEST_F(GuiTest, MapFitLeavesTheLegendItsRoom) {
  Workspace ws;
  AddSquareTin(ws);
  for (const QSize size : {QSize(700, 500), QSize(420, 260), QSize(300, 420)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    ShownMap map(ws);
    map.Window().resize(size);
    QCoreApplication::processEvents();
    map.Window().FitButton()->click();
    map.Canvas().RenderNow();
    const int height = map.Canvas().height();
    LabelFont font;
    const bool labels = font.Open(FindLabelFontFile(), SceneLabelPixels(height));
    const LegendSize legend = MeasureLegend(10.0, 50.0, SceneLegendStyle(height), labels ? &font : nullptr);
    const int margin = SceneOptions().m_margin;
    const QRect legendBox(map.Canvas().width() - margin - legend.m_width, margin, legend.m_width,
                          legend.m_height);
    const QPoint topRight = map.PixelOf(100, 100);
    const QPoint bottomLeft = map.PixelOf(0, 0);
    const QRect data(QPoint(bottomLeft.x(), topRight.y()), QPoint(topRight.x(), bottomLeft.y()));
    EXPECT_FALSE(data.intersects(legendBox));
    EXPECT_TRUE(map.Canvas().rect().contains(data));
  }
}

// A view left as fitted makes room for the legend that a first TIN brings; one the user has
// zoomed stays where it is.
TEST_F(GuiTest, MapLeftFittedIsFittedAgainForNewResults) {
  for (const bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "as fitted");
    Workspace ws;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{100.0, 100.0}}) {
      ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + x, kY0 + y, 1.0}));
    }
    ShownMap map(ws);
    if (zoomed) SendWheel(&map.Canvas(), QPoint(100, 100), 120);
    const View before = map.CurrentView();
    AddSquareTin(ws);
    map.Canvas().DataChanged(CMapCanvas::Refit::No);
    map.Canvas().RenderNow();
    if (zoomed) {
      EXPECT_EQ(map.CurrentView().m_centreX, before.m_centreX);
      EXPECT_EQ(map.CurrentView().m_metresPerPixel, before.m_metresPerPixel);
    } else {
      // The data moved left, off the legend's corner.
      EXPECT_LT(map.PixelOf(100, 100).x(), before.WorldToPixel(kX0 + 100, kY0 + 100).x - 10);
      EXPECT_TRUE(map.Canvas().rect().contains(map.PixelOf(0, 0)));
    }
  }
}

TEST(MapOverlaysTest, ScaleBarTextStaysClearOfTheBar) {
  QFont font = QApplication::font();
  for (const int points : {7, 9, 14, 24}) {
    font.setPointSize(points);
    const QFontMetrics metrics(font);
    for (const QSize size : {QSize(200, 150), QSize(260, 180), QSize(700, 500), QSize(1400, 900)}) {
      for (const double metresPerPixel : {0.013, 1.0, 2.7, 480.0}) {
        SCOPED_TRACE(::testing::Message()
                     << points << "pt " << size.width() << "x" << size.height() << " " << metresPerPixel);
        View view;
        view.m_metresPerPixel = metresPerPixel;
        view.m_width = size.width();
        view.m_height = size.height();
        const QRect area(QPoint(0, 0), size);
        const ScaleBarLayout bar = LayoutScaleBar(area, view, metrics);
        ASSERT_GT(bar.length, 0.0);
        EXPECT_FALSE(bar.textRect.intersects(bar.barRect));
        EXPECT_LE(bar.textRect.bottom(), bar.barRect.top() - 1);
        EXPECT_GE(bar.textRect.width(), metrics.horizontalAdvance(bar.text));
        EXPECT_TRUE(bar.box.contains(bar.textRect));
        EXPECT_TRUE(bar.box.contains(bar.barRect));
        EXPECT_LE(bar.pixels, size.width() / 5 + 1);
      }
    }
  }
}

// A lattice of 100 x 100 squares rising 0.5 m per 1 m: contours every centimetre would make
// some 2 million vertices.
void AddSteepLattice(Workspace& ws) {
  Mesh25D& mesh = ws.m_mesh;
  constexpr int kSide = 100;
  for (int j = 0; j <= kSide; ++j) {
    for (int i = 0; i <= kSide; ++i) mesh.AddVertex(kX0 + i, kY0 + j, 0.5 * (i + j));
  }
  const auto at = [&mesh](int i, int j) {
    return mesh.m_vertices[static_cast<std::size_t>(j * (kSide + 1) + i)];
  };
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      mesh.AddFace(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      mesh.AddFace(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

// Contours that would be very many are asked about first; the trace runs with the progress
// window, whose Cancel leaves the contours off without a word. The map stays usable meanwhile.
TEST_F(GuiTest, ManyContoursAreAskedAboutAndTheirTraceCanBeCancelled) {
  Workspace ws;
  AddSteepLattice(ws);
  ScriptedPrompts prompts;
  ShownMap map(ws);
  CMapViewWnd& window = map.Window();
  window.ContourIntervalBox()->setText("0.01");

  prompts.m_replies = {false};
  window.ContourSwitch()->setChecked(true);
  ASSERT_EQ(prompts.m_questions.size(), 1u);
  EXPECT_EQ(prompts.m_questions.front().substr(0, 48), "Contours every 0.01 m would have about 2.0 milli");
  EXPECT_FALSE(window.ContourSwitch()->isChecked());
  EXPECT_TRUE(map.Canvas().ContourLines().empty());

  bool traced = false;
  window.m_newProgressDlg = [&] {
    return std::make_unique<ActingProgressDlg>([&](CProgressDlg& progress) {
      traced = true;
      EXPECT_TRUE(progress.isVisible());
      EXPECT_EQ(progress.m_statusText->text().toStdString(), kTracingContoursStatus);
      EXPECT_FALSE(window.ContourSwitch()->isEnabled());
      SendWheel(&map.Canvas(), QPoint(50, 50), 120);  // the map zooms meanwhile
      QTest::mouseClick(progress.m_cancelButton, Qt::LeftButton);
    });
  };
  prompts.m_replies = {true};
  window.ContourSwitch()->setChecked(true);
  EXPECT_TRUE(traced);
  EXPECT_EQ(prompts.m_questions.size(), 2u);
  EXPECT_TRUE(prompts.m_messages.empty());
  EXPECT_FALSE(window.ContourSwitch()->isChecked());
  EXPECT_TRUE(map.Canvas().ContourLines().empty());
  EXPECT_TRUE(window.ContourSwitch()->isEnabled());

  // A few levels are traced at once, without a question.
  window.m_newProgressDlg = [] { return std::make_unique<CProgressDlg>(); };
  window.ContourIntervalBox()->setText("10");
  window.ContourSwitch()->setChecked(true);
  EXPECT_EQ(prompts.m_questions.size(), 2u);
  EXPECT_FALSE(map.Canvas().ContourLines().empty());
}

// Contours shown follow a new TIN once the run that made it is over.
TEST_F(GuiTest, ContoursShownAreTracedAnewForANewTin) {
  Workspace ws;
  AddSquareTin(ws);
  ScriptedPrompts prompts;
  ShownMap map(ws);
  map.Window().ContourIntervalBox()->setText("5");
  map.Window().ContourSwitch()->setChecked(true);
  ASSERT_FALSE(map.Canvas().ContourLines().empty());
  const auto level = [&map] { return map.Canvas().ContourLines().front()->m_vertices.front().z; };
  const double before = level();

  ws.m_mesh.Clear();
  Mesh25D& mesh = ws.m_mesh;
  Vertex25D* a = mesh.AddVertex(kX0, kY0, 110.0);
  Vertex25D* b = mesh.AddVertex(kX0 + 100, kY0, 120.0);
  Vertex25D* c = mesh.AddVertex(kX0 + 100, kY0 + 100, 140.0);
  mesh.AddFace(a, b, c);
  map.Window().DataChanged(CMapCanvas::Refit::No);
  QCoreApplication::processEvents();
  ASSERT_FALSE(map.Canvas().ContourLines().empty());
  EXPECT_GE(level(), 110.0);
  EXPECT_LT(before, 110.0);
  EXPECT_TRUE(map.Window().ContourSwitch()->isChecked());
}

}  // namespace
}  // namespace varnelo
