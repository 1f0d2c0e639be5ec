// Bad input and bad output places, run through varnelo-cli as a user would: nothing may
// crash or hang, what was read before a fault stays loaded, a failure exits non-zero with
// one clear line on stderr, and a failed save leaves no half-written file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"
#include "tests/common/BadInputFiles.h"
#include "tests/common/OutputFileSupport.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace varnelo::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

long JsonCount(const std::string& json, const std::string& key) {
  const std::string label = "\"" + key + "\": ";
  const std::size_t at = json.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(json.c_str() + at + label.size(), nullptr, 10);
}

std::string PointText(const std::string& x, const std::string& y, const std::string& z) {
  return "  0\nPOINT\n  8\nPTS\n100\nAcDbPoint\n 10\n" + x + "\n 20\n" + y + "\n 30\n" + z + "\n";
}

std::string LwPolylineText(const std::string& layer) {
  return "  0\nLWPOLYLINE\n  8\n" + layer +
         "\n100\nAcDbPolyline\n 90\n2\n 70\n0\n 38\n7.5\n 10\n1\n 20\n2\n 10\n3\n 20\n4\n";
}

std::string Drawing(const std::string& entities) {
  return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

struct InfoCase {
  const char* name;
  std::function<std::string()> content;
  long points;
  long polylines;
  std::vector<std::string> warnings;  // stderr lines after "warning: "
  std::function<void(const Workspace&)> check = nullptr;
};

// Files that open: the load ends normally, counts what it could read and warns about
// the reader's errors.
TEST(BadInput, FilesThatOpen) {
  const std::string good = PointText("1", "2", "3");
  const std::string lw = LwPolylineText("ROAD");
  const std::vector<InfoCase> cases = {
      {"empty file", [] { return std::string(); }, 0, 0, {}},
      {"binary DXF", BinaryDxf, 0, 0, {}},
      {"UTF-16 file", [&] { return Utf16(Drawing(good + lw)); }, 0, 0, {}},
      {"random bytes", [] { return RandomBytes(256 * 1024, 7); }, 0, 0, {}},
      {"1e999",
       [&] { return Drawing(good + PointText("1e999", "0", "0") + lw); },
       1,
       1,
       {"Error reading point vertex!"}},
      {"-",
       [&] { return Drawing(good + PointText("5", "-", "0") + lw); },
       1,
       1,
       {"Error reading point vertex!"}},
      {".",
       [&] { return Drawing(good + PointText("5", "6", ".") + lw); },
       1,
       1,
       {"Error reading point vertex!"}},
      {"nan",
       [&] { return Drawing(good + PointText("nan", "0", "0") + lw); },
       1,
       1,
       {"Error reading point vertex!"}},
      {"-1e-999 underflows to zero",
       [&] { return Drawing(PointText("-1e-999", "0", "0") + lw); },
       1,
       1,
       {},
       [](const Workspace& ws) { EXPECT_EQ(ws.m_points.at(0)->x, 0.0); }},
      {"a line of 8 MB before the data",
       [&] { return "999\n" + std::string(8 << 20, 'c') + "\n" + Drawing(good + lw); },
       1,
       1,
       {}},
      {"a number of 4 MB digits",
       [&] { return Drawing(PointText("1." + std::string(4 << 20, '0') + "1", "2", "3") + lw); },
       1,
       1,
       {},
       [](const Workspace& ws) { EXPECT_EQ(ws.m_points.at(0)->x, 1.0); }},
      {"a layer name of 1 MB",
       [&] { return Drawing(good + LwPolylineText(std::string(1 << 20, 'L'))); },
       1,
       1,
       {},
       [](const Workspace& ws) { EXPECT_EQ(ws.m_polylines.at(0)->m_layer, std::string(1 << 20, 'L')); }},
      {"only line ends, no tokens", [] { return std::string(1 << 20, '\n'); }, 0, 0, {}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string input = folder / "in.dxf";
    WriteBytes(input, c.content());
    const CliResult r = RunCli(folder, {"info", "--json", input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JsonCount(r.out, "points"), c.points) << r.out;
    EXPECT_EQ(JsonCount(r.out, "polylines"), c.polylines) << r.out;
    std::vector<std::string> expected;
    for (const std::string& w : c.warnings) expected.push_back("warning: " + w);
    EXPECT_EQ(Lines(r.err), expected);
    if (c.check) {
      Workspace ws;
      ASSERT_TRUE(LoadInputData(ws, input).opened);
      c.check(ws);
    }
  }
}

// One drawing of every kind of entity the reader takes, cut after every byte: the objects
// complete before the cut load exactly as from the whole file, nothing beyond what began
// before the cut appears, and the load ends.
TEST(BadInput, FileCutInsideEveryKindOfEntity) {
  const std::string whole =
      Drawing(PointText("1.5", "2.5", "3.5") +
              "  0\nPOLYLINE\n  8\nP2D\n100\nAcDb2dPolyline\n 10\n0\n 20\n0\n 30\n12.5\n 70\n1\n"
              "  0\nVERTEX\n100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n10\n 20\n11\n 30\n0\n"
              "  0\nVERTEX\n100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n12\n 20\n13\n 30\n0\n  0\nSEQEND\n" +
              LwPolylineText("LW") + "  0\nBLOCK\n100\nAcDbBlockBegin\n  2\nB\n" + LwPolylineText("INBLOCK") +
              "  0\nENDBLK\n100\nAcDbBlockEnd\n" + PointText("4", "5", "6"));
  ScratchFolder folder;
  const std::string path = folder / "cut.dxf";
  WriteBytes(path, whole);
  Workspace full;
  ASSERT_TRUE(LoadInputData(full, path).opened);
  ASSERT_EQ(full.m_points.size(), 2u);
  ASSERT_EQ(full.m_polylines.size(), 2u);

  // Where each object's text begins and ends in the file.
  const auto spans = [&](const std::vector<std::string>& starts, const std::string& end) {
    std::vector<std::pair<std::size_t, std::size_t>> result;
    std::size_t at = 0;
    for (const std::string& s : starts) {
      at = whole.find(s, at);
      const std::size_t stop = whole.find(end, at + s.size());
      result.emplace_back(at, stop + end.size());
      at += s.size();
    }
    return result;
  };
  const auto pointSpans = spans({"AcDbPoint", "AcDbPoint"}, " 30\n");
  const auto polylineSpans = spans({"AcDb2dPolyline", "AcDbPolyline"}, "\n");
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    WriteBytes(path, whole.substr(0, cut));
    Workspace ws;
    ASSERT_TRUE(LoadInputData(ws, path).opened);
    std::size_t complete = 0, begun = 0;
    for (const auto& [from, to] : pointSpans) {
      // A point is complete once its Z value is followed by a line end.
      const std::size_t zEnd = whole.find('\n', to);
      complete += cut > zEnd ? 1 : 0;
      begun += cut > from ? 1 : 0;
    }
    ASSERT_GE(ws.m_points.size(), complete) << "cut at " << cut;
    ASSERT_LE(ws.m_points.size(), begun) << "cut at " << cut;
    for (std::size_t i = 0; i < complete; ++i) {
      EXPECT_EQ(ws.m_points[i]->x, full.m_points[i]->x);
      EXPECT_EQ(ws.m_points[i]->z, full.m_points[i]->z);
    }
    std::size_t polylinesBegun = 0;
    for (const auto& [from, to] : polylineSpans) polylinesBegun += cut > from ? 1 : 0;
    ASSERT_LE(ws.m_polylines.size(), polylinesBegun) << "cut at " << cut;
    // The 2D polyline is complete once its SEQEND is read, the lightweight one after its
    // last Y value and the line end.
    const std::size_t seqEnd = whole.find("SEQEND\n") + 7;
    const std::size_t lwEnd = whole.find(" 20\n4\n", whole.find("AcDbPolyline")) + 6;
    const std::size_t polylinesComplete = (cut >= seqEnd ? 1 : 0) + (cut >= lwEnd ? 1 : 0);
    ASSERT_GE(ws.m_polylines.size(), polylinesComplete) << "cut at " << cut;
    for (std::size_t i = 0; i < polylinesComplete; ++i) {
      EXPECT_EQ(ws.m_polylines[i]->m_vertices.size(), full.m_polylines[i]->m_vertices.size());
      EXPECT_EQ(ws.m_polylines[i]->m_layer, full.m_polylines[i]->m_layer);
    }
  }
}

// A file of several hundred MB that is one token over and over: the load ends in time
// linear in the size (a hang would run into the test's timeout) and finds nothing.
TEST(BadInput, HundredsOfMegabytesOfOneToken) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only in the optimized build without sanitizers";
#endif
  ScratchFolder folder;
  const std::string input = folder / "big.dxf";
  {
    std::FILE* out = std::fopen(input.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string chunk = [] {
      std::string s;
      while (s.size() < (1u << 20)) s += "AcDbPoint\n";
      return s;
    }();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), out), chunk.size());
    ASSERT_EQ(std::fclose(out), 0);
  }
  const CliResult r = RunCli(folder, {"info", "--json", input});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(JsonCount(r.out, "points"), 0);
  EXPECT_EQ(Lines(r.err), std::vector<std::string>{"warning: Error reading point vertex!"});
}

std::string SmallSurvey(int count) {
  std::string entities;
  std::mt19937 engine(3);
  std::uniform_real_distribution<double> unit(0.0, 100.0);
  for (int i = 0; i < count; ++i) {
    entities +=
        PointText(std::to_string(unit(engine)), std::to_string(unit(engine)), std::to_string(unit(engine)));
  }
  return Drawing(entities);
}

struct FailureCase {
  const char* name;
  // Prepares the folder; returns the command-line arguments.
  std::function<std::vector<std::string>(const ScratchFolder&)> prepare;
  const char* message;  // the one line on stderr
};

// Failures: exit status 1, one line on stderr, no output file made or changed.
TEST(BadInput, FailuresExitWithOneLine) {
  const std::string survey = SmallSurvey(20);
  const std::vector<FailureCase> cases = {
      {"input is a folder",
       [](const ScratchFolder& f) {
         return std::vector<std::string>{"info", f / "."};
       },
       "Error opening file!"},
      {"input is missing",
       [](const ScratchFolder& f) {
         return std::vector<std::string>{"info", f / "missing.dxf"};
       },
       "Error opening file!"},
      {"tin on an input without data",
       [](const ScratchFolder& f) {
         WriteBytes(f / "in.dxf", Drawing(""));
         return std::vector<std::string>{"tin", f / "in.dxf", "-o", f / "out.dxf"};
       },
       "Aborting - Input Data not Loaded!"},
      {"output is a folder",
       [&](const ScratchFolder& f) {
         WriteBytes(f / "in.dxf", survey);
         std::filesystem::create_directory(f / "out.dxf");
         return std::vector<std::string>{"tin", f / "in.dxf", "-o", f / "out.dxf"};
       },
       "Error opening .dxf file!"},
      {"output folder missing",
       [&](const ScratchFolder& f) {
         WriteBytes(f / "in.dxf", survey);
         return std::vector<std::string>{"tin", f / "in.dxf", "-o", f / "no/such/out.dxf"};
       },
       "Error opening .dxf file!"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::vector<std::string> args = c.prepare(folder);
    WriteBytes(folder / "keep.dxf", "an earlier result\n");
    const auto before = folder.Entries();
    const CliResult r = RunCli(folder, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{c.message});
    auto after = folder.Entries();
    after.erase("cli-stdout.txt");
    after.erase("cli-stderr.txt");
    EXPECT_EQ(after, before) << "a file was made or removed";
    EXPECT_EQ(ReadBytes(folder / "keep.dxf"), "an earlier result\n");
  }
}

// A grid resolution below the spacing of doubles at the survey's coordinates: adding it
// never moves a node on, so the grid must stop instead of filling memory without end.
// A resolution far below the extent asks for more nodes than memory holds: refused before
// anything runs, like the other invalid values.
TEST(BadInput, GridOfTooManyNodesIsRefused) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf",
             Drawing(PointText("500000", "4000000", "1") + PointText("500010", "4000000", "2") +
                     PointText("500000", "4000010", "3")));
  const CliResult r = RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--grid",
                                      "--resolution", "1e-12", "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Grid too large for the chosen resolution!\n");
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out.xyz"));
}

// Far from the origin a small grid's resolution can be below the spacing of doubles: each
// row and the column of rows end after their first node instead of running forever.
TEST(BadInput, GridResolutionBelowTheSpacingOfDoublesEnds) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf",
             Drawing(PointText("1e15", "1e15", "1") + PointText("1000000000000008", "1e15", "2") +
                     PointText("1e15", "1000000000000008", "3")));
  const CliResult r = RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--grid",
                                      "--resolution", "0.01", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(folder / "out.xyz"),
            "xyz\r\n1000000000000000.000000 1000000000000000.000000 1.000000\r\n");
}

// Runs script with sh in a private mount namespace, where it may mount a tmpfs of its own
// on $M; $S is the scratch folder, $CLI the tool. Status 77 means the mount failed.
int RunPrivateMount(const ScratchFolder& folder, const std::string& script) {
  const std::string mountPoint = folder / "mnt";
  std::filesystem::create_directory(mountPoint);
  const std::string command = "M='" + mountPoint + "' S='" + folder.Path().string() +
                              "' CLI='" VARNELO_CLI "' unshare -m sh -c '" + script + "' 2>'" +
                              (folder / "sh-stderr.txt") + "'";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Saving onto a full file system and into a read-only folder: the save fails with its
// message and exit status 1, an existing output stays as it was and no temporary file is
// left. Needs a tmpfs in a private mount namespace (as root); skipped where that fails.
TEST(BadInput, SaveOnFullOrReadOnlyFileSystem) {
  struct SaveCase {
    const char* name;
    const char* mountOptions;
    const char* message;
  };
  const SaveCase cases[] = {
      {"full file system", "size=64k", "Error writing .dxf file!"},
      {"read-only folder", "ro,size=64k", "Error opening .dxf file!"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SmallSurvey(3000));
    const std::string script =
        std::string("mount -t tmpfs -o size=64k tmpfs \"$M\" || exit 77; ") +
        "printf \"an earlier result\" > \"$M/out.dxf\"; mount -o remount," + c.mountOptions +
        " \"$M\" || exit 77; " +
        "\"$CLI\" tin \"$S/in.dxf\" -o \"$M/out.dxf\" >\"$S/out.txt\" 2>\"$S/err.txt\"; " +
        "echo $? >\"$S/status.txt\"; ls -A \"$M\" >\"$S/listing.txt\"; " +
        "cp \"$M/out.dxf\" \"$S/after.dxf\"";
    const int status = RunPrivateMount(folder, script);
    if (status == 77 || !std::filesystem::exists(folder / "status.txt")) {
      GTEST_SKIP() << "no tmpfs in a private mount namespace here: " << ReadBytes(folder / "sh-stderr.txt");
    }
    EXPECT_EQ(ReadBytes(folder / "status.txt"), "1\n");
    EXPECT_EQ(Lines(ReadBytes(folder / "err.txt")), std::vector<std::string>{c.message});
    EXPECT_EQ(ReadBytes(folder / "listing.txt"), "out.dxf\n") << "a temporary file was left";
    EXPECT_EQ(ReadBytes(folder / "after.dxf"), "an earlier result");
  }
}

}  // namespace
}  // namespace varnelo::testing
