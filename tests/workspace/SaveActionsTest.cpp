/*
 * Checks what saving a workspace's results leaves on disk and what it returns: the entity order of
 * the DXF file, the bytes of the grid file, the messages, the names of the files put in place and
 * the progress shown. A test fills a workspace, runs SaveTinResults or SaveGeneralizeResults into
 * a scratch folder, then reads the files back through Entities or ReadBytes. An empty message list
 * means success. Failures are provoked with real files: a folder at the target path, a missing
 * parent folder or a limit on file size. Comparing the folder's whole entry set also catches stray
 * and leftover files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"
#include "workspace/SaveActions.h"

namespace varnelo {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::SplitCrLf;
using testing::WriteBytes;

using Messages = std::vector<std::string>;
using Entity = std::pair<std::string, std::string>;  // type and layer

// The entities of a DXF file as (type, layer), in file order.
std::vector<Entity> Entities(const std::string& path) {
  // DXF text alternates a line with a group code and a line with its value, hence the step of two;
  // an unpaired last line is ignored.
  const std::vector<std::string> lines = SplitCrLf(ReadBytes(path));
  std::vector<Entity> entities;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    // Code 0 opens an entity with an empty layer, which stays empty if no code 8 follows. The
    // section name under code 2 is skipped, so the frame reads as {"SECTION", ""}.
    if (lines[i] == "0") entities.push_back({lines[i + 1], ""});
    // Without the check, a layer ahead of the first entity would call back() on an empty vector.
    if (lines[i] == "8" && !entities.empty()) entities.back().second = lines[i + 1];
  }
  return entities;
}

void AddPoint(PointList& points, double x, double y, double z) {
  points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
}

// A workspace as a Create run with a grid leaves it: two faces over four vertices and
// two grid points.
struct SaveTinTest : ::testing::Test {
  // The folder must be declared before the two paths: members are initialised in declaration
  // order, and the paths are built from it.
  ScratchFolder folder;
  Workspace ws;
  std::string dxf = folder / "site.dxf";
  std::string xyz = folder / "site.xyz";

  void SetUp() override {
    Mesh25D& mesh = ws.m_mesh;
    Vertex25D* a = mesh.AddVertex(0, 0, 1);
    Vertex25D* b = mesh.AddVertex(10, 0, 2);
    Vertex25D* c = mesh.AddVertex(10, 10, 3);
    Vertex25D* d = mesh.AddVertex(0, 10, 4);
    // The two triangles split the 10 by 10 square along a-c and share those corners, so four
    // vertices serve both.
    mesh.AddFace(a, b, c);
    mesh.AddFace(a, c, d);
    AddPoint(ws.m_gridPoints, 2, 2, 1.5);
    AddPoint(ws.m_gridPoints, 4, 2, 1.75);
    // Decides whether a grid file is written; the grid points go into the DXF file either way.
    ws.m_createGrid = true;
    // Loaded data is no part of this output.
    AddPoint(ws.m_points, 99, 99, 99);
  }
};

TEST_F(SaveTinTest, WritesFacesThenMeshVerticesThenGridPointsAndTheGridFile) {
  EXPECT_EQ(SaveTinResults(ws, dxf), Messages{});
  // One face is written twice over: as a 3DFACE and as a polyline of three vertices on a second
  // layer. SEQEND carries no layer.
  const std::vector<Entity> face = {{"3DFACE", "FACES"},   {"POLYLINE", "TROKUTI"}, {"VERTEX", "TROKUTI"},
                                    {"VERTEX", "TROKUTI"}, {"VERTEX", "TROKUTI"},   {"SEQEND", ""}};
  std::vector<Entity> expected = {{"SECTION", ""}};
  // Two faces of 6 entities, 4 vertices, 2 grid points and 3 frame entities make 21 in all.
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), face.begin(), face.end());
  for (int i = 0; i < 4; ++i) expected.push_back({"POINT", "DNO"});
  for (int i = 0; i < 2; ++i) expected.push_back({"POINT", "POINTS"});
  expected.push_back({"ENDSEC", ""});
  expected.push_back({"EOF", ""});
  EXPECT_EQ(Entities(dxf), expected);
  // A header line, then a row for each grid point with six decimals; each line ends in CR LF.
  EXPECT_EQ(ReadBytes(xyz), "xyz\r\n2.000000 2.000000 1.500000\r\n4.000000 2.000000 1.750000\r\n");
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"site.dxf", "site.xyz"}));
}

TEST_F(SaveTinTest, NoGridFileUnlessAGridWasRequested) {
  ws.m_createGrid = false;
  EXPECT_EQ(SaveTinResults(ws, dxf), Messages{});
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});
  // The grid points of an earlier run still go into the DXF file.
  const std::vector<Entity> entities = Entities(dxf);
  EXPECT_EQ(std::count(entities.begin(), entities.end(), Entity{"POINT", "POINTS"}), 2);
}

TEST_F(SaveTinTest, BeforeAnyCreateOnlyTheFrameIsWritten) {
  Workspace fresh;
  EXPECT_EQ(SaveTinResults(fresh, dxf), Messages{});
  // Even with nothing to save the file is a complete DXF frame, with section and end marks.
  EXPECT_EQ(ReadBytes(dxf), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});
}

TEST_F(SaveTinTest, TheGridFileIsWrittenEvenWhenTheDxfFileCannotBeOpened) {
  std::filesystem::create_directory(dxf);  // a folder where the file should go
  EXPECT_EQ(SaveTinResults(ws, dxf), Messages{"Error opening .dxf file!"});
  EXPECT_EQ(ReadBytes(xyz).substr(0, 5), "xyz\r\n");
}

TEST_F(SaveTinTest, OpenFailuresAreReportedInOrder) {
  // The grid file goes beside the DXF file, so one missing folder makes both fail, the DXF message
  // first.
  EXPECT_EQ(SaveTinResults(ws, folder / "missing/site.dxf"),
            (Messages{"Error opening .dxf file!", "Error opening .xyz file!"}));
  std::filesystem::create_directory(xyz);
  // Now only the grid file is blocked, and the DXF file is still written.
  EXPECT_EQ(SaveTinResults(ws, dxf), Messages{"Error opening .xyz file!"});
  EXPECT_FALSE(ReadBytes(dxf).empty());
}

// A path without a file name leaves nothing to put the grid file beside; no stray "xyz"
// file appears in the working folder.
TEST_F(SaveTinTest, NoGridFileNameStopsTheSave) {
  // The working folder belongs to the whole process, so it is put back before the checks. While it
  // points at the scratch folder, a stray "xyz" would show up in Entries().
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  // The trailing slash leaves the path without a file name, so the DXF file cannot be opened and
  // no grid file name can be derived.
  const Messages messages = SaveTinResults(ws, folder / "sub/");
  std::filesystem::current_path(before);
  EXPECT_EQ(messages, (Messages{"Error opening .dxf file!", "Error determining name of .xyz file!"}));
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(SaveTinTest, AGivenGridFilePathIsUsedAsIs) {
  const std::string elsewhere = folder / "grid.txt";
  EXPECT_EQ(SaveTinResults(ws, dxf, elsewhere), Messages{});
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"site.dxf", "grid.txt"}));
  // The header and the two grid points.
  EXPECT_EQ(SplitCrLf(ReadBytes(elsewhere)).size(), 3u);
  // Without a grid request even a given grid path is left unused.
  ws.m_createGrid = false;
  EXPECT_EQ(SaveTinResults(ws, folder / "other.dxf", folder / "unused.xyz"), Messages{});
  EXPECT_EQ(folder.Entries().count("unused.xyz"), 0u);
}

TEST_F(SaveTinTest, WriteFailuresKeepTheOldFiles) {
  // Many grid points make both files larger than the limit.
  for (int i = 0; i < 2000; ++i) AddPoint(ws.m_gridPoints, i, i, i);
  WriteBytes(dxf, "old dxf");
  WriteBytes(xyz, "old xyz");
  Messages messages;
  {
    // The inner block ends the limit before the checks run.
    testing::FileSizeLimit limit(4096);
    messages = SaveTinResults(ws, dxf);
  }
  EXPECT_EQ(messages, (Messages{"Error writing .dxf file!", "Error writing .xyz file!"}));
  EXPECT_EQ(ReadBytes(dxf), "old dxf");
  EXPECT_EQ(ReadBytes(xyz), "old xyz");
  // No temporary file of the failed writes may stay behind.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"site.dxf", "site.xyz"}));
}

TEST_F(SaveTinTest, AFailedDxfWriteStillWritesTheSmallerGridFile) {
  Workspace gridOnly;
  gridOnly.m_createGrid = true;
  for (int i = 0; i < 200; ++i) AddPoint(gridOnly.m_gridPoints, i, 0, 0);  // DXF ~13 kB, XYZ ~5 kB
  Messages messages;
  {
    // The limit lies between the two sizes: the 200 grid rows of 28 to 30 bytes stay below 6 kB
    // and fit, the DXF file does not.
    testing::FileSizeLimit limit(8192);
    messages = SaveTinResults(gridOnly, dxf);
  }
  EXPECT_EQ(messages, Messages{"Error writing .dxf file!"});
  EXPECT_EQ(SplitCrLf(ReadBytes(xyz)).size(), 201u);
  // There was no DXF file before, so the failed write must leave none.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"site.xyz"}));
}

// The save names the files it put in place, and only those: what a failed or cancelled
// write left as it was is not among them.
TEST_F(SaveTinTest, NamesTheFilesItPutInPlace) {
  struct Case {
    const char* name;
    bool grid;
    const char* folderAt;  // a folder where this file should go, so that it cannot be opened
    bool cancelled;
    std::vector<std::string> written;
  };
  const std::string dxfName = "site.dxf";
  const std::string xyzName = "site.xyz";
  const Case cases[] = {
      {"both", true, nullptr, false, {dxfName, xyzName}},
      {"no grid asked for", false, nullptr, false, {dxfName}},
      {"the drawing cannot be opened", true, "site.dxf", false, {xyzName}},
      {"the grid file cannot be opened", true, "site.xyz", false, {dxfName}},
      {"cancelled", true, nullptr, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder here;
    // The cases share one workspace, so each sets the flag afresh, while the scratch folder is new
    // for each case.
    ws.m_createGrid = c.grid;
    if (c.folderAt != nullptr) std::filesystem::create_directory(here / c.folderAt);
    FileProgress job;
    // The job is cancelled before the save starts, so no file may be put in place.
    if (c.cancelled) job.Cancel();
    std::vector<std::string> written;
    // The returned messages are not compared here; only the list of written files counts.
    SaveTinResults(ws, here / dxfName, &job, &written);
    std::vector<std::string> expected;
    // The save reports full paths, and the vector comparison also fixes their order: DXF file
    // before grid file.
    for (const std::string& name : c.written) expected.push_back(here / name);
    EXPECT_EQ(written, expected);
  }
}

struct SaveGeneralizeTest : ::testing::Test {
  ScratchFolder folder;
  Workspace ws;
  std::string dxf = folder / "lines.dxf";
};

TEST_F(SaveGeneralizeTest, WritesLoadedPointsThenPolylines) {
  AddPoint(ws.m_points, 1, 2, 3);
  auto line = std::make_unique<Polyline25D>();
  line->m_vertices = {{0, 0, 5}, {1, 1, 5}};
  ws.m_polylines.push_back(std::move(line));
  ws.m_polylines.push_back(std::make_unique<Polyline25D>());  // no points: not written
  AddPoint(ws.m_gridPoints, 7, 7, 7);                         // results of Create are no part of this output
  ws.m_createGrid = true;

  // The grid flag and the grid point set above must have no effect: no grid file, and a single
  // POINT, the loaded one.
  EXPECT_EQ(SaveGeneralizeResults(ws, dxf), Messages{});
  EXPECT_EQ(Entities(dxf), (std::vector<Entity>{{"SECTION", ""},
                                                {"POINT", "POINTS"},
                                                {"POLYLINE", "POLYLINES"},
                                                {"VERTEX", "POLYLINES"},
                                                {"VERTEX", "POLYLINES"},
                                                {"SEQEND", ""},
                                                {"ENDSEC", ""},
                                                {"EOF", ""}}));
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"lines.dxf"});
}

TEST_F(SaveGeneralizeTest, Failures) {
  // This save writes one file, so its messages name no file type, unlike those of the TIN save.
  EXPECT_EQ(SaveGeneralizeResults(ws, folder / "missing/lines.dxf"), Messages{"Error opening file!"});
  for (int i = 0; i < 2000; ++i) AddPoint(ws.m_points, i, i, i);
  WriteBytes(dxf, "old");
  Messages messages;
  {
    testing::FileSizeLimit limit(4096);
    messages = SaveGeneralizeResults(ws, dxf);
  }
  EXPECT_EQ(messages, Messages{"Error writing file!"});
  EXPECT_EQ(ReadBytes(dxf), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"lines.dxf"});
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using testing::BarPositions;
using testing::RecordedJob;
using testing::Reports;

// The TIN's 6 records, the 2 grid points in the DXF file and, with a grid, in the grid file:
// one job whose parts follow each other.
TEST_F(SaveTinTest, ProgressShowsTheWholeSaveAsOneJob) {
  // Two faces and four vertices give the 6 TIN records. The grid points count once for each file
  // they go to: 6 + 2 + 2 = 10, with the bar at 6, 8 and 10 of 10 as the parts end.
  RecordedJob withGrid;
  EXPECT_EQ(SaveTinResults(ws, dxf, withGrid.get()), Messages{});
  EXPECT_EQ(withGrid.bar.positions, BarPositions({{6, 10}, {8, 10}, {10, 10}}));
  EXPECT_TRUE(withGrid.StartedOnce());

  RecordedJob givenPath;
  EXPECT_EQ(SaveTinResults(ws, dxf, folder / "other.xyz", givenPath.get()), Messages{});
  // Giving the grid path explicitly must not change the bar.
  EXPECT_EQ(givenPath.bar.positions, withGrid.bar.positions);

  ws.m_createGrid = false;
  RecordedJob withoutGrid;
  EXPECT_EQ(SaveTinResults(ws, dxf, withoutGrid.get()), Messages{});
  // Without the grid file the total falls to 6 + 2 = 8, so the DXF file alone fills the bar.
  EXPECT_EQ(withoutGrid.bar.positions, BarPositions({{6, 8}, {8, 8}}));
}

TEST(SaveGeneralize, ProgressCountsPointsThenPolylineVertices) {
  ScratchFolder folder;
  Workspace ws;
  AddPoint(ws.m_points, 1, 2, 3);
  // Polylines of 3 and 4 vertices and one loaded point make 8 records. The bar shows 1 of 8 after
  // the points and 8 of 8 at the end, with no stop between the polylines.
  for (const int n : {3, 4}) {
    auto polyline = std::make_unique<Polyline25D>();
    for (int i = 0; i < n; ++i) polyline->AppendVertex({1.0 * i, 0, 5});
    ws.m_polylines.push_back(std::move(polyline));
  }
  RecordedJob progress;
  EXPECT_EQ(SaveGeneralizeResults(ws, folder / "out.dxf", progress.get()), Messages{});
  EXPECT_EQ(progress.bar.positions, BarPositions({{1, 8}, {8, 8}}));
}

}  // namespace
}  // namespace varnelo
