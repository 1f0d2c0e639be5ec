/*
 * Compares two ways to the same files: RunCreate followed by SaveTinResults, and a
 * CreateAndSaveTin object whose Create and Save do both. OneAfterTheOther and AtOnce load the same
 * survey with the same settings and seed, and each returns an Outcome holding the file bytes and
 * the workspace results, so a test only has to compare two Outcomes. The fixture tests then cover
 * the object's own rules: Save reports failures as messages, old files survive a failed write or a
 * run without Save, and a second Create discards the first. The object works on the caller's
 * workspace, which must outlive it.
 */
#include "workspace/CreateAndSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"
#include "workspace/SaveActions.h"

namespace varnelo {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;
using Messages = std::vector<std::string>;

struct Settings {
  const char* name;
  bool grid;
  bool weld;
  bool corners;  // grid corners given instead of all points
  bool invertZ;
  bool substituteZeroZ;
  // When false, the grid file takes the name of the DXF file with the extension .xyz.
  bool xyzGiven;
};

void Apply(const Settings& s, Workspace& ws) {
  ws.m_createGrid = s.grid;
  ws.m_weldPoints = s.weld;
  ws.m_gridResolution = 25.0;
  ws.m_invertZ = s.invertZ;
  ws.m_substituteZeroZ = s.substituteZeroZ;
  if (s.corners) {
    ws.m_gridLowerLeft = {499900.0, 5000100.0, 0.0};  // partly outside the TIN: heights of 0
    ws.m_gridUpperRight = {500600.0, 5000950.0, 0.0};
  }
}

struct Outcome {
  std::int32_t welded = 0;
  // A run without a grid leaves the counts alone, so -1 in both outcomes means that neither way
  // touched them.
  std::int32_t rows = -1;
  std::int32_t columns = -1;
  Messages messages;
  std::string dxf;
  std::string xyz;
  Vector3 lowerLeft;
  Vector3 upperRight;
  std::optional<ConstraintCounts> breaklines;
  std::optional<TrimCounts> trim;
};

// Both ways need the same seed, because equal bytes require the same triangles in the same order.
constexpr std::uint32_t kSeed = 11;

// The survey's polyline on layer "Kerb", which the breakline runs name.
// With trim settings, a site outline with a pond in it on layer "Site" as well.
void LoadSurvey(Workspace& ws, const std::vector<std::string>& breaklineLayers, const TrimSettings& trim) {
  testing::LoadSurvey(ws, 3000);
  ws.m_polylines.front()->m_layer = "Kerb";
  ws.m_breaklineLayers = breaklineLayers;
  ws.m_trim = trim;
  // Polyline vertices are welded into the TIN like points, so a run without a trim must not get
  // the rings: they would change its triangles.
  if (!trim.Any()) return;
  for (const std::vector<Vector3>& ring :
       {std::vector<Vector3>{
            {500050, 5000100, 5}, {500900, 5000050, 5}, {500850, 5000900, 5}, {500100, 5000800, 5}},
        std::vector<Vector3>{{500300, 5000300, 2}, {500600, 5000350, 2}, {500400, 5000600, 2}}}) {
    auto polyline = std::make_unique<Polyline25D>();
    polyline->m_vertices = ring;
    polyline->m_layer = "Site";
    // The rings do not repeat their first vertex; this flag is what closes them.
    polyline->m_closed = true;
    ws.m_polylines.push_back(std::move(polyline));
  }
}

// Gives the reference outcome. Everything a test compares is copied out, since the workspace ends
// with this function.
Outcome OneAfterTheOther(const Settings& s, const ScratchFolder& folder, const TrimSettings& trim,
                         const std::vector<std::string>& breaklineLayers = {}) {
  Workspace ws;
  LoadSurvey(ws, breaklineLayers, trim);
  Apply(s, ws);
  Outcome out;
  NullProgressReporter progress;
  // value() would throw if the run had been cancelled, which this reporter never does.
  out.welded = RunCreate(ws, out.rows, out.columns, progress, kSeed).value();
  out.breaklines = ws.m_breaklineCounts;
  out.trim = ws.m_trimCounts;
  const std::string dxf = folder / "apart.dxf";
  // The two names tell the cases apart: apart.xyz is what the save derives from the DXF path,
  // while apart-grid.txt can only come from the path passed in.
  const std::string xyz = folder / (s.xyzGiven ? "apart-grid.txt" : "apart.xyz");
  out.messages = s.xyzGiven ? SaveTinResults(ws, dxf, xyz) : SaveTinResults(ws, dxf);
  out.dxf = ReadBytes(dxf);
  out.xyz = ReadBytes(xyz);
  out.lowerLeft = ws.m_gridLowerLeft;
  out.upperRight = ws.m_gridUpperRight;
  return out;
}

// Takes the same input through CreateAndSaveTin. The output paths are fixed when the object is
// made, before Create runs, and the files are read only after Save, which puts them in place.
Outcome AtOnce(const Settings& s, const ScratchFolder& folder, const TrimSettings& trim,
               const std::vector<std::string>& breaklineLayers = {}) {
  Workspace ws;
  LoadSurvey(ws, breaklineLayers, trim);
  Apply(s, ws);
  Outcome out;
  const std::string dxf = folder / "together.dxf";
  const std::string xyz = folder / (s.xyzGiven ? "together-grid.txt" : "together.xyz");
  // Without a path of its own the grid file is named after the DXF file, as in the two-argument
  // SaveTinResults.
  CreateAndSaveTin run(ws, dxf, s.xyzGiven ? std::optional<std::string>(xyz) : std::nullopt);
  NullProgressReporter progress;
  out.welded = run.Create(out.rows, out.columns, progress, kSeed);
  out.breaklines = ws.m_breaklineCounts;
  out.trim = ws.m_trimCounts;
  out.messages = run.Save();
  out.dxf = ReadBytes(dxf);
  out.xyz = ReadBytes(xyz);
  out.lowerLeft = ws.m_gridLowerLeft;
  out.upperRight = ws.m_gridUpperRight;
  return out;
}

// The same files, byte for byte, and the same workspace results as the Create action
// followed by the Save action.
TEST(CreateAndSaveTin, WritesWhatCreateThenSaveWrites) {
  const Settings cases[] = {
      {"grid over all points", true, true, false, false, true, false},
      {"grid with corners, inverted, zero kept", true, true, true, true, false, false},
      {"grid file path given", true, true, false, false, true, true},
      {"no grid", false, true, false, false, true, false},
      {"welding off, points loaded twice", true, false, false, false, true, false},
  };
  for (const Settings& s : cases) {
    SCOPED_TRACE(s.name);
    // A new folder for each case, so that a file from an earlier case cannot stand in for one this
    // case failed to write.
    ScratchFolder folder;
    const Outcome apart = OneAfterTheOther(s, folder, {});
    const Outcome together = AtOnce(s, folder, {});
    EXPECT_EQ(together.messages, Messages{});
    EXPECT_EQ(together.messages, apart.messages);
    EXPECT_EQ(together.welded, apart.welded);
    EXPECT_EQ(together.rows, apart.rows);
    EXPECT_EQ(together.columns, apart.columns);
    EXPECT_GT(together.dxf.size(), std::size_t{2} << 20);  // more than one write buffer
    // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both files, more
    // than 2 MiB each, on a mismatch.
    EXPECT_TRUE(together.dxf == apart.dxf) << "the DXF files differ";
    // Without a grid no grid file is expected, and its bytes read as empty. This also keeps the
    // comparison below from passing on two empty files when a grid was asked for.
    EXPECT_EQ(together.xyz.empty(), !s.grid);
    EXPECT_TRUE(together.xyz == apart.xyz) << "the grid files differ";
    EXPECT_EQ(together.lowerLeft.x, apart.lowerLeft.x);
    EXPECT_EQ(together.upperRight.y, apart.upperRight.y);
  }
}

// Breaklines take the same path in both: the same constrained TIN, grid and counts. The
// survey's polyline crosses the points, so the constrained TIN differs from the plain one.
TEST(CreateAndSaveTin, BreaklineLayersGiveWhatCreateThenSaveGives) {
  const Settings s{"grid over all points", true, true, false, false, true, false};
  ScratchFolder folder;
  // The run without breaklines is the counterpart for the last check: equal files from the two
  // ways would prove little if the breaklines had changed nothing.
  const Outcome plain = AtOnce(s, folder, {});
  EXPECT_FALSE(plain.breaklines.has_value());
  const Outcome apart = OneAfterTheOther(s, folder, {}, {"Kerb"});
  const Outcome together = AtOnce(s, folder, {}, {"Kerb"});
  ASSERT_TRUE(apart.breaklines.has_value());
  ASSERT_TRUE(together.breaklines.has_value());
  EXPECT_EQ(together.breaklines->segments, 49);  // the polyline's own: no point lies on it
  EXPECT_EQ(together.breaklines->segments, apart.breaklines->segments);
  EXPECT_EQ(together.breaklines->crossings, 0);
  EXPECT_EQ(together.breaklines->failed, 0);
  EXPECT_EQ(together.welded, apart.welded);
  EXPECT_TRUE(together.dxf == apart.dxf) << "the DXF files differ";
  EXPECT_TRUE(together.xyz == apart.xyz) << "the grid files differ";
  EXPECT_FALSE(together.dxf == plain.dxf) << "the breaklines changed no triangle";
}

// A trimmed TIN is sampled after its trim in both, with NODATA outside the faces left; the
// same TIN, grid and counts.
TEST(CreateAndSaveTin, TrimmedTinGivesWhatCreateThenSaveGives) {
  const Settings s{"grid over all points", true, true, false, false, true, false};
  // Boundary alone, longest side alone, then both, so that each step is seen working without the
  // other and after it.
  const TrimSettings trims[] = {{{"Site"}, std::nullopt}, {{}, 40.0}, {{"Site"}, 40.0}};
  for (const TrimSettings& trim : trims) {
    SCOPED_TRACE(trim.maxEdge ? "long sides" : "boundary");
    ScratchFolder folder;
    const Outcome apart = OneAfterTheOther(s, folder, trim);
    const Outcome together = AtOnce(s, folder, trim);
    ASSERT_TRUE(apart.trim.has_value());
    ASSERT_TRUE(together.trim.has_value());
    EXPECT_EQ(together.trim->boundaryRemoved, apart.trim->boundaryRemoved);
    EXPECT_EQ(together.trim->trimmed, apart.trim->trimmed);
    // Each count belongs to one setting: faces removed by the boundary need a boundary layer,
    // faces trimmed for long sides need a maximum edge. A count above 0 without its setting would
    // mean that the steps are mixed up.
    EXPECT_EQ(together.trim->boundaryRemoved > 0, !trim.boundaryLayers.empty());
    EXPECT_EQ(together.trim->trimmed > 0, trim.maxEdge.has_value());
    EXPECT_TRUE(together.dxf == apart.dxf) << "the DXF files differ";
    EXPECT_TRUE(together.xyz == apart.xyz) << "the grid files differ";
    // Equal grid files alone would not show that the trim came before the sampling; some node has
    // to have lost its face and carry the NODATA height.
    EXPECT_NE(together.xyz.find(" -9999.000000"), std::string::npos);
  }
}

struct CreateAndSaveFailures : ::testing::Test {
  ScratchFolder folder;
  Workspace ws;
  void SetUp() override {
    testing::LoadSurvey(ws, 1500);
    ws.m_createGrid = true;
    ws.m_gridResolution = 50.0;
  }
  // Creates and saves in one go and returns the messages of Save. The object is gone on return, so
  // callers see the folder as it is left for good.
  Messages Run(const std::string& dxf) {
    CreateAndSaveTin run(ws, dxf, std::nullopt);
    std::int32_t rows = 0, columns = 0;
    NullProgressReporter progress;
    run.Create(rows, columns, progress, kSeed);
    return run.Save();
  }
};

TEST_F(CreateAndSaveFailures, FilesThatCannotBeOpenedAreReportedInOrder) {
  // The folder "missing" does not exist, so neither file can be opened. The DXF message comes
  // first.
  EXPECT_EQ(Run(folder / "missing/site.dxf"),
            (Messages{"Error opening .dxf file!", "Error opening .xyz file!"}));
  std::filesystem::create_directory(folder / "site.dxf");  // a folder where the file should go
  EXPECT_EQ(Run(folder / "site.dxf"), Messages{"Error opening .dxf file!"});
  // The grid file is written although the DXF file failed: one failure does not stop the other
  // file. The five bytes are the header line "xyz" with its CR and LF.
  EXPECT_EQ(ReadBytes(folder / "site.xyz").substr(0, 5), "xyz\r\n");
}

TEST_F(CreateAndSaveFailures, AFailedWriteKeepsTheOldFiles) {
  const std::string dxf = folder / "site.dxf";
  WriteBytes(dxf, "old dxf");
  WriteBytes(folder / "site.xyz", "old xyz");
  Messages messages;
  {
    // Applies to the thread that writes the TIN as well.
    testing::FileSizeLimit limit(8192);  // below both files
    messages = Run(dxf);
  }
  EXPECT_EQ(messages, (Messages{"Error writing .dxf file!", "Error writing .xyz file!"}));
  EXPECT_EQ(ReadBytes(dxf), "old dxf");
  EXPECT_EQ(ReadBytes(folder / "site.xyz"), "old xyz");
  // Nothing but the two old files may remain, so a partly written file must not be left beside
  // them under another name.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"site.dxf", "site.xyz"}));
}

// A run that ends before its Save (an error in the grid, say) must not leave a TIN without
// its grid points in place of the old file.
TEST_F(CreateAndSaveFailures, WithoutSaveNothingIsReplaced) {
  const std::string dxf = folder / "site.dxf";
  WriteBytes(dxf, "old dxf");
  {
    // The inner block destroys the object before the checks, so they also cover what it cleans up
    // when Save was never called.
    CreateAndSaveTin run(ws, dxf, std::nullopt);
    std::int32_t rows = 0, columns = 0;
    NullProgressReporter progress;
    run.Create(rows, columns, progress, kSeed);
  }
  EXPECT_EQ(ReadBytes(dxf), "old dxf");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});
}

TEST_F(CreateAndSaveFailures, ASecondCreateStartsTheSaveAnew) {
  const std::string dxf = folder / "site.dxf";
  CreateAndSaveTin run(ws, dxf, std::nullopt);
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  run.Create(rows, columns, progress, kSeed);
  // The object reads the settings from the workspace at each Create, so this change reaches the
  // second run. The grid of the first run must then appear in neither file.
  ws.m_createGrid = false;
  run.Create(rows, columns, progress, kSeed);
  EXPECT_EQ(run.Save(), Messages{});
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});  // no grid file the second time

  // A workspace that went through Create only once, without a grid, is the measure for the second
  // run's DXF file.
  Workspace apart;
  testing::LoadSurvey(apart, 1500);
  RunCreate(apart, rows, columns, progress, kSeed);
  EXPECT_EQ(SaveTinResults(apart, folder / "apart.dxf"), Messages{});
  EXPECT_TRUE(ReadBytes(dxf) == ReadBytes(folder / "apart.dxf"));
}

TEST_F(CreateAndSaveFailures, SaveWithoutCreateSavesTheWorkspaceAsItIs) {
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  RunCreate(ws, rows, columns, progress, kSeed);
  // With no Create before it, Save has to write the mesh and grid that RunCreate left in the
  // workspace.
  EXPECT_EQ(CreateAndSaveTin(ws, folder / "run.dxf", std::nullopt).Save(), Messages{});
  EXPECT_EQ(SaveTinResults(ws, folder / "apart.dxf"), Messages{});
  EXPECT_TRUE(ReadBytes(folder / "run.dxf") == ReadBytes(folder / "apart.dxf"));
  EXPECT_TRUE(ReadBytes(folder / "run.xyz") == ReadBytes(folder / "apart.xyz"));
  // Two missing files would compare equal as well, so one of them is checked for content.
  EXPECT_FALSE(ReadBytes(folder / "run.xyz").empty());
}

// The save is one job as for the Save action: the TIN's records, then the grid points
// twice; all reports reach the progress on the thread that calls Save.
TEST_F(CreateAndSaveFailures, ProgressShowsTheWholeSave) {
  CreateAndSaveTin run(ws, folder / "site.dxf", std::nullopt);
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  run.Create(rows, columns, progress, kSeed);
  testing::RecordedJob saving;
  EXPECT_EQ(run.Save(saving.get()), Messages{});
  const std::uint64_t mesh = ws.m_mesh.m_faces.size() + ws.m_mesh.m_vertices.size();
  // The job is sized in records: one for each face and vertex, two for each grid point. With 3000
  // faces, 1500 vertices and 400 grid points it would be 4500 + 800 = 5300.
  const std::uint64_t total = mesh + 2 * ws.m_gridPoints.size();
  const std::vector<int>& positions = saving.bar.positions;
  // back() below needs an element, and the loop would pass unnoticed on an empty list.
  ASSERT_FALSE(positions.empty());
  EXPECT_TRUE(saving.StartedOnce());  // one job on the bar
  for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]);
  // The bar has to stop at the exact place where the TIN's records end and the grid points begin,
  // which shows that both parts share one total.
  EXPECT_NE(std::find(positions.begin(), positions.end(), testing::BarPosition(mesh, total)),
            positions.end());
  EXPECT_EQ(positions.back(), FileProgress::kSteps);
}

}  // namespace
}  // namespace varnelo
