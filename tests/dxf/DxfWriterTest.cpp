#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dxf/DxfWriter.h"
#include "support/NumberText.h"
#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"

namespace varnelo {
namespace {

using testing::FileSizeLimit;
using testing::JoinCrLf;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::SplitCrLf;
using testing::WriteBytes;

using Lines = std::vector<std::string>;

const Lines kSectionStart = {"0", "SECTION", "2", "ENTITIES"};
const Lines kSectionEnd = {"0", "ENDSEC", "0", "EOF"};

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The whole file around the given entity lines.
std::string Framed(const Lines& entities) {
  return JoinCrLf(Concat({kSectionStart, entities, kSectionEnd}));
}

PointList MakePoints(std::initializer_list<Point25D> points) {
  PointList list;
  for (const Point25D& p : points) list.push_back(std::make_unique<Point25D>(p));
  return list;
}

PolylineList MakePolylines(std::initializer_list<std::vector<Vector3>> chains) {
  PolylineList list;
  for (const auto& chain : chains) {
    auto polyline = std::make_unique<Polyline25D>();
    polyline->m_vertices = chain;
    polyline->m_layer = "ORIGINAL";  // never written: every polyline goes to "POLYLINES"
    list.push_back(std::move(polyline));
  }
  return list;
}

Lines PointLines(const std::string& layer, const std::string& x, const std::string& y, const std::string& z) {
  return {"0", "POINT", "8", layer, "10", x, "20", y, "30", z};
}

Lines VertexLines(const std::string& x, const std::string& y, const std::string& z) {
  return {"0", "VERTEX", "8", "POLYLINES", "10", x, "20", y, "30", z};
}

Lines PolylineHeader(const std::string& dummy, const std::string& elevation) {
  return {"0", "POLYLINE", "66", "1", "8", "POLYLINES", "10", dummy, "20", dummy, "30", elevation, "70", "0"};
}

const Lines kSeqEnd = {"0", "SEQEND"};

struct DxfWriterTest : ::testing::Test {
  ScratchFolder folder;
  std::string path = folder / "out.dxf";
};

TEST_F(DxfWriterTest, WritingNothingGivesTheEightLineFrame) {
  Mesh25D emptyMesh;
  {
    DxfWriter writer(path);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.WritePoints({}));
    EXPECT_TRUE(writer.WritePolylines({}));
    EXPECT_TRUE(writer.WriteMesh(emptyMesh));
  }  // destruction finishes the file
  EXPECT_EQ(ReadBytes(path), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
}

TEST_F(DxfWriterTest, NothingIsVisibleBeforeFinish) {
  WriteBytes(path, "old");
  DxfWriter writer(path);
  ASSERT_TRUE(writer.WritePoints(MakePoints({{1, 2, 3}})));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_TRUE(writer.Finish());
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(ReadBytes(path), Framed(PointLines("POINTS", "1.000000", "2.000000", "3.000000")));
  EXPECT_TRUE(writer.Finish()) << "a second Finish repeats the result";
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
}

TEST_F(DxfWriterTest, PointsCarryRoundedFixedCoordinates) {
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WritePoints(MakePoints({{1234.5, -0.25, 0}, {-0.0000004, 123456789.1234567, -0.0}})));
    EXPECT_TRUE(writer.Finish());
  }
  EXPECT_EQ(ReadBytes(path),
            Framed(Concat({PointLines("POINTS", "1234.500000", "-0.250000", "0.000000"),
                           PointLines("POINTS", "-0.000000", "123456789.123457", "-0.000000")})));
}

// The dummy zeros of a polyline header follow the number format of the moment: general
// ("0") until the first coordinate, fixed afterwards.
TEST_F(DxfWriterTest, DummyZerosWithoutPointsBefore) {
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WritePoints({}));
    EXPECT_TRUE(writer.WritePolylines(MakePolylines({
        {},  // no points: no entity, and no effect on the format
        {{1, 2, 3}, {4, 5, 6}},
        {{7, 8, 9}},
    })));
  }
  EXPECT_EQ(ReadBytes(path), Framed(Concat({
                                 PolylineHeader("0", "3.000000"),
                                 VertexLines("1.000000", "2.000000", "3.000000"),
                                 VertexLines("4.000000", "5.000000", "6.000000"),
                                 kSeqEnd,
                                 PolylineHeader("0.000000", "9.000000"),
                                 VertexLines("7.000000", "8.000000", "9.000000"),
                                 kSeqEnd,
                             })));
}

TEST_F(DxfWriterTest, DummyZerosAfterPointsAreFixed) {
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WritePoints(MakePoints({{0, 0, 0}})));
    EXPECT_TRUE(writer.WritePolylines(MakePolylines({{{-1, -2, 0.5}}})));
  }
  EXPECT_EQ(ReadBytes(path), Framed(Concat({
                                 PointLines("POINTS", "0.000000", "0.000000", "0.000000"),
                                 PolylineHeader("0.000000", "0.500000"),
                                 VertexLines("-1.000000", "-2.000000", "0.500000"),
                                 kSeqEnd,
                             })));
}

TEST_F(DxfWriterTest, FormatStateCarriesOverFromAMesh) {
  Mesh25D mesh;
  mesh.AddVertex(1, 1, 1);
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WriteMesh(mesh));
    EXPECT_TRUE(writer.WritePolylines(MakePolylines({{{2, 2, 2}}})));
  }
  EXPECT_EQ(ReadBytes(path), Framed(Concat({
                                 PointLines("DNO", "1.000000", "1.000000", "1.000000"),
                                 PolylineHeader("0.000000", "2.000000"),
                                 VertexLines("2.000000", "2.000000", "2.000000"),
                                 kSeqEnd,
                             })));
}

TEST_F(DxfWriterTest, FaceAsThreeDFaceAndClosedPolylineThenVerticesAsPoints) {
  Mesh25D mesh;
  Vertex25D* a = mesh.AddVertex(0, 0, 1);
  Vertex25D* b = mesh.AddVertex(10, 0, 2);
  Vertex25D* c = mesh.AddVertex(0, 10, 3);
  mesh.AddFace(a, b, c);
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WriteMesh(mesh));
    EXPECT_TRUE(writer.Finish());
  }
  const Lines face = {"0",        "3DFACE",   "8",        "FACES",    "10",        "0.000000",  "20",
                      "0.000000", "30",       "1.000000", "11",       "10.000000", "21",        "0.000000",
                      "31",       "2.000000", "12",       "0.000000", "22",        "10.000000", "32",
                      "3.000000", "13",       "0.000000", "23",       "10.000000", "33",        "3.000000"};
  const Lines trokuti = {"0",        "POLYLINE", "66",       "1",  "8",        "TROKUTI", "10",
                         "0.000000", "20",       "0.000000", "30", "0.000000", "70",      "9"};
  auto corner = [](const std::string& x, const std::string& y, const std::string& z) {
    return Lines{"0", "VERTEX", "8", "TROKUTI", "70", "32", "10", x, "20", y, "30", z};
  };
  EXPECT_EQ(ReadBytes(path), Framed(Concat({
                                 face,
                                 trokuti,
                                 corner("0.000000", "0.000000", "1.000000"),
                                 corner("10.000000", "0.000000", "2.000000"),
                                 corner("0.000000", "10.000000", "3.000000"),
                                 kSeqEnd,
                                 PointLines("DNO", "0.000000", "0.000000", "1.000000"),
                                 PointLines("DNO", "10.000000", "0.000000", "2.000000"),
                                 PointLines("DNO", "0.000000", "10.000000", "3.000000"),
                             })));
}

// Numbers of very different lengths side by side: each corner carries its own vertex's
// numbers, whole, wherever the vertex appears.
TEST_F(DxfWriterTest, CornersCarryTheirOwnNumbersOfAnyLength) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double values[4][3] = {
      {1e300, -1e-7, nan}, {-0.0, 123456789.125, inf}, {0.5, -1e300, 7}, {5e-324, -inf, 1e22}};
  Mesh25D mesh;
  Vertex25D* v[4];
  for (int i = 0; i < 4; ++i) v[i] = mesh.AddVertex(values[i][0], values[i][1], values[i][2]);
  mesh.AddFace(v[3], v[1], v[0]);
  mesh.AddFace(v[2], v[3], v[1]);
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WriteMesh(mesh));
  }
  auto text = [](double value) {
    char buffer[kFixed6MaxChars];
    return std::string(buffer, AppendFixed6(buffer, value));
  };
  // Every group 1k, 2k, 3k of the file holds X, Y and Z of the vertex its face names there:
  // per face four 3DFACE corners (the last repeated) and three polyline vertices, then
  // the vertices as points.
  const std::vector<int> expected = {3, 1, 0, 0, 3, 1, 0, 2, 3, 1, 1, 2, 3, 1, 0, 1, 2, 3};
  const Lines lines = SplitCrLf(ReadBytes(path));
  std::vector<int> seen;
  for (std::size_t i = 0; i + 5 < lines.size(); ++i) {
    if (lines[i].size() != 2 || lines[i][0] != '1' || lines[i + 2][0] != '2' || lines[i + 4][0] != '3')
      continue;
    if (i > 0 && lines[i - 1] == "TROKUTI") continue;  // the polyline header's dummy zeros
    int which = -1;
    for (int k = 0; k < 4; ++k) {
      if (lines[i + 1] == text(values[k][0]) && lines[i + 3] == text(values[k][1]) &&
          lines[i + 5] == text(values[k][2]))
        which = k;
    }
    seen.push_back(which);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(DxfWriterTest, FacesComeInListOrderWithTheirOwnCornerOrder) {
  Mesh25D mesh;
  Vertex25D* v[4] = {mesh.AddVertex(0, 0, 0), mesh.AddVertex(1, 0, 0), mesh.AddVertex(1, 1, 0),
                     mesh.AddVertex(0, 1, 0)};
  mesh.AddFace(v[2], v[3], v[0]);
  mesh.AddFace(v[0], v[1], v[2]);
  {
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WriteMesh(mesh));
  }
  const Lines lines = SplitCrLf(ReadBytes(path));
  // First corner X of each 3DFACE, read at its group 10.
  Lines firstCornerX;
  for (std::size_t i = 0; i + 5 < lines.size(); i += 2) {
    if (lines[i] == "0" && lines[i + 1] == "3DFACE") firstCornerX.push_back(lines[i + 5]);
  }
  EXPECT_EQ(firstCornerX, (Lines{"1.000000", "0.000000"}));
}

TEST_F(DxfWriterTest, FailedOpenWritesNothingAndCollectsErrors) {
  const std::string missingFolder = folder / "missing/out.dxf";
  Mesh25D mesh;
  DxfWriter writer(missingFolder);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(writer.m_errorText, "Can't open file");
  EXPECT_FALSE(writer.WritePoints(MakePoints({{1, 2, 3}})));
  EXPECT_EQ(writer.m_errorText, "Can't open file\nFile not opened!");
  EXPECT_FALSE(writer.WritePolylines({}));
  EXPECT_FALSE(writer.WriteMesh(mesh));
  EXPECT_EQ(writer.m_errorText, "Can't open file\nFile not opened!\nFile not opened!\nFile not opened!");
  EXPECT_FALSE(writer.Finish());
  EXPECT_TRUE(folder.Entries().empty());
}

struct UnopenablePath {
  const char* name;
  // Prepares the scratch folder and returns the path to open.
  std::string (*prepare)(ScratchFolder& folder);
  bool needsUnprivileged;
};

const UnopenablePath kUnopenable[] = {
    {"missing folder", [](ScratchFolder& f) { return f / "missing/out.dxf"; }, false},
    {"folder is a file",
     [](ScratchFolder& f) {
       WriteBytes(f / "plain", "x");
       return f / "plain/out.dxf";
     },
     false},
    {"target is a folder",
     [](ScratchFolder& f) {
       std::filesystem::create_directory(f / "out.dxf");
       return f / "out.dxf";
     },
     false},
    {"no file name", [](ScratchFolder& f) { return f / "sub/"; }, false},
    {"empty path", [](ScratchFolder&) { return std::string(); }, false},
    {"read-only folder",
     [](ScratchFolder& f) {
       std::filesystem::create_directory(f / "ro");
       chmod((f / "ro").c_str(), 0555);
       return f / "ro/out.dxf";
     },
     true},
    {"read-only file",
     [](ScratchFolder& f) {
       WriteBytes(f / "out.dxf", "old");
       chmod((f / "out.dxf").c_str(), 0444);
       return f / "out.dxf";
     },
     true},
};

TEST(DxfWriterOpen, UnwritableTargetsCannotBeOpened) {
  for (const UnopenablePath& c : kUnopenable) {
    SCOPED_TRACE(c.name);
    if (c.needsUnprivileged && testing::RunningPrivileged()) {
      std::cout << "[ SKIPPED  ] case '" << c.name << "': permissions do not stop a privileged user\n";
      continue;
    }
    ScratchFolder folder;
    const std::string path = c.prepare(folder);
    const std::set<std::string> before = folder.Entries();
    {
      DxfWriter writer(path);
      EXPECT_FALSE(writer.IsOpen());
      EXPECT_EQ(writer.m_errorText, "Can't open file");
    }
    EXPECT_EQ(folder.Entries(), before);
  }
}

PointList ManyPoints(int count) {
  PointList points;
  for (int i = 0; i < count; ++i)
    points.push_back(std::make_unique<Point25D>(Point25D{500000.0 + i, 5000000.0, 100}));
  return points;
}

// A full disk while the buffer is flushed in the middle of a write operation: the operation
// fails, the writer closes and the old file stays.
TEST_F(DxfWriterTest, WriteFailureInAnOperationKeepsTheOldFile) {
  WriteBytes(path, "old");
  const PointList points = ManyPoints(30000);  // more than one buffer of text
  {
    FileSizeLimit limit(4096);
    DxfWriter writer(path);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_FALSE(writer.WritePoints(points));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.m_errorText, "\nCan't write file");
    EXPECT_FALSE(writer.WritePolylines({}));
    EXPECT_FALSE(writer.Finish());
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
}

// An abandoned save: neither Discard nor the destructor after it puts anything in place.
TEST_F(DxfWriterTest, DiscardKeepsTheOldFile) {
  WriteBytes(path, "old");
  {
    DxfWriter writer(path);
    ASSERT_TRUE(writer.WritePoints(ManyPoints(30000)));  // more than one buffer of text
    EXPECT_TRUE(writer.SyncWritten());
    writer.Discard();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Finish());
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
}

// The same when everything still fitted in the buffer and only finishing meets the full disk.
TEST_F(DxfWriterTest, WriteFailureWhenFinishingKeepsTheOldFile) {
  WriteBytes(path, "old");
  const PointList points = ManyPoints(1000);
  {
    FileSizeLimit limit(4096);
    DxfWriter writer(path);
    EXPECT_TRUE(writer.WritePoints(points));
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(writer.m_errorText, "\nCan't write file");
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
}

// Throws std::bad_alloc at its n-th report, as an allocation in the middle of a write
// operation could.
class ThrowingProgress final : public ProgressReporter {
 public:
  explicit ThrowingProgress(int throwAt) : m_throwAt(throwAt) {}
  void SetStatusText(const char* /*text*/) override {}
  void SetProgressRange(int /*minimum*/, int /*maximum*/) override {}
  void SetProgressPos(int /*position*/) override {
    if (++m_reports == m_throwAt) throw std::bad_alloc();
  }
  void PumpMessages() override {}
  int Reports() const { return m_reports; }
  // What a writer reports to: a job on this bar, each report a position.
  FileProgress::Part Part() { return {&m_job}; }

 private:
  int m_throwAt;
  int m_reports = 0;
  FileProgress m_job{*this, ""};
};

// Adds a strip of `faces` triangles over faces + 2 vertices.
void AddStrip(Mesh25D& mesh, int faces) {
  std::vector<Vertex25D*> vertices;
  for (int i = 0; i < faces + 2; ++i) vertices.push_back(mesh.AddVertex(i / 2 * 10.0, i % 2 * 10.0, i));
  for (int i = 0; i < faces; ++i) mesh.AddFace(vertices[i], vertices[i + 1], vertices[i + 2]);
}

// A job cancelled at the writer's n-th report (the user's Cancel during a save): that write
// stops there without an error text, later ones write nothing and Finish drops the file.
TEST_F(DxfWriterTest, ACancelledJobStopsTheWriteAtItsReportAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::function<bool(DxfWriter&)> write;
    int cancelAt;  // of the reports every kFileProgressRecords records and at the end
  };
  const PointList points = ManyPoints(30000);
  const PolylineList polylines = MakePolylines({std::vector<Vector3>(9000, Vector3{1, 2, 3})});
  Mesh25D mesh;
  AddStrip(mesh, 6000);  // 6000 faces, then 6002 vertices
  const auto writePoints = [&](DxfWriter& w) { return w.WritePoints(points); };
  const std::vector<Case> cases = {
      {"points, first report", writePoints, 1},
      {"points, a middle report", writePoints, 4},
      {"points, the report at the end", writePoints, 8},
      {"polyline vertices", [&](DxfWriter& w) { return w.WritePolylines(polylines); }, 2},
      {"mesh, in the faces", [&](DxfWriter& w) { return w.WriteMesh(mesh); }, 1},
      {"mesh, in the vertices", [&](DxfWriter& w) { return w.WriteMesh(mesh); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, "old");
    // The job's calls: status, range, then a position and a pump per report.
    testing::CancellingRecorder bar(2 + 2 * static_cast<std::size_t>(c.cancelAt));
    FileProgress job(bar, "Saving...");
    {
      DxfWriter writer(path);
      writer.SetProgress({&job});
      EXPECT_FALSE(c.write(writer));
      EXPECT_TRUE(writer.Cancelled());
      EXPECT_EQ(bar.calls.size(), 2 + 2 * static_cast<std::size_t>(c.cancelAt))
          << "no report after the cancel";
      EXPECT_FALSE(writer.WritePoints(points));
      EXPECT_FALSE(writer.Finish());
      EXPECT_EQ(writer.m_errorText, "");
    }
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
  }
}

// An exception anywhere in a write (before the first buffer is written, after some are,
// at the very end of an operation, in a later operation) never puts the file in place:
// neither when it unwinds through the writer nor when the caller catches it and goes on to
// Finish or to the destructor.
TEST_F(DxfWriterTest, AnExceptionInAWriteNeverReplacesTheFile) {
  const PointList points = ManyPoints(30000);  // about two buffers of text
  PolylineList polylines = MakePolylines({{}});
  for (int i = 0; i < 20000; ++i) polylines[0]->m_vertices.push_back({1.0 * i, 2.0, 3.0});
  Mesh25D mesh;
  AddStrip(mesh, 3000);  // about two buffers of text as well
  struct Case {
    const char* name;
    std::function<void(DxfWriter&, ThrowingProgress&)> write;
    int throwAt;  // the report that throws
  };
  const auto pointsThenMesh = [&](DxfWriter& w, ThrowingProgress& progress) {
    w.SetProgress(progress.Part());
    EXPECT_TRUE(w.WritePoints(points));
    EXPECT_TRUE(w.WriteMesh(mesh));
  };
  const auto pointsThenPolylines = [&](DxfWriter& w, ThrowingProgress& progress) {
    w.SetProgress(progress.Part());
    EXPECT_TRUE(w.WritePoints(points));
    EXPECT_TRUE(w.WritePolylines(polylines));
  };
  // WritePoints reports 8 times (7 × 4096 records and the end), WriteMesh twice.
  const Case cases[] = {
      {"points, before any buffer is written", pointsThenMesh, 1},
      {"points, after a buffer was written", pointsThenMesh, 5},
      {"points, at the end of the operation", pointsThenMesh, 8},
      {"mesh, halfway", pointsThenMesh, 9},
      {"mesh, at the end of the operation", pointsThenMesh, 10},
      {"polylines, halfway", pointsThenPolylines, 11},
  };
  enum class Then { Unwind, Finish, Destroy };
  for (const Case& c : cases) {
    for (const Then then : {Then::Unwind, Then::Finish, Then::Destroy}) {
      SCOPED_TRACE(std::string(c.name) + (then == Then::Unwind   ? ", unwinding"
                                          : then == Then::Finish ? ", then Finish"
                                                                 : ", then the destructor"));
      WriteBytes(path, "old");
      ThrowingProgress progress(c.throwAt);
      bool thrown = false;
      try {
        DxfWriter writer(path);
        ASSERT_TRUE(writer.IsOpen());
        if (then == Then::Unwind) {
          c.write(writer, progress);
        } else {
          try {
            c.write(writer, progress);
          } catch (const std::bad_alloc&) {
            thrown = true;
          }
          if (then == Then::Finish) {
            EXPECT_FALSE(writer.Finish());
            EXPECT_EQ(writer.m_errorText, "\nCan't write file");
          }
        }
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      EXPECT_TRUE(thrown);
      EXPECT_EQ(progress.Reports(), c.throwAt);
      EXPECT_EQ(ReadBytes(path), "old");
      EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
    }
  }
  // The same writes without the exception do replace the file.
  const std::pair<std::function<void(DxfWriter&, ThrowingProgress&)>, int> whole[] = {
      {pointsThenMesh, 10}, {pointsThenPolylines, 13}};
  for (const auto& [write, reports] : whole) {
    WriteBytes(path, "old");
    ThrowingProgress never(0);
    {
      DxfWriter writer(path);
      write(writer, never);
    }
    EXPECT_EQ(never.Reports(), reports);
    const std::string written = ReadBytes(path);
    EXPECT_TRUE(written.starts_with(JoinCrLf(kSectionStart)));
    EXPECT_TRUE(written.ends_with(JoinCrLf(kSectionEnd)));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.dxf"});
  }
}

// A writer that is made and destroyed while another exception unwinds (a cleanup that
// saves) still finishes its file: only an exception that leaves it drops the file.
TEST_F(DxfWriterTest, AWriterMadeDuringUnwindingStillFinishes) {
  struct SavesOnUnwind {
    std::string target;
    ~SavesOnUnwind() {
      DxfWriter writer(target);
      writer.WritePoints(MakePoints({{1, 2, 3}}));
    }
  };
  WriteBytes(path, "old");
  try {
    SavesOnUnwind save{path};
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  EXPECT_EQ(ReadBytes(path), Framed(PointLines("POINTS", "1.000000", "2.000000", "3.000000")));
}

TEST_F(DxfWriterTest, ReplacedFileKeepsItsPermissionsAndNewFilesFollowTheUmask) {
  WriteBytes(path, "old");
  chmod(path.c_str(), 0640);
  EXPECT_TRUE(DxfWriter(path).Finish());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t oldMask = umask(027);
  const std::string fresh = folder / "fresh.dxf";
  const bool finished = DxfWriter(fresh).Finish();
  umask(oldMask);
  EXPECT_TRUE(finished);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DxfWriterTest, ASymbolicLinkIsFollowed) {
  std::filesystem::create_directory(folder / "real");
  WriteBytes(folder / "real/site.dxf", "old");
  std::filesystem::create_symlink("real/site.dxf", path);
  EXPECT_TRUE(DxfWriter(path).Finish());
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadBytes(folder / "real/site.dxf"), Framed({}));
}

}  // namespace
}  // namespace varnelo
