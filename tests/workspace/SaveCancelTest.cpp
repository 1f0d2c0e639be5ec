#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/FileProgress.h"
#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"
#include "workspace/DialogTexts.h"
#include "workspace/SaveActions.h"
#include "workspace/TinSave.h"

namespace varnelo {
namespace {

using testing::CancellingRecorder;
using testing::ReadBytes;
using testing::ScratchFolder;
using Messages = std::vector<std::string>;

// A workspace after a Create run with a grid: a save of a few write reports in each part.
void Created(Workspace& ws) {
  testing::LoadSurveyWithGrid(ws, 400);
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  ASSERT_TRUE(RunCreate(ws, rows, columns, progress, 5u));
  ASSERT_GT(ws.m_gridPoints.size(), 2 * kFileProgressRecords);
}

// Which part of a TIN save a bar position falls in.
std::string PartOf(int position, const TinSaveRecords& records) {
  const double done =
      static_cast<double>(position) / FileProgress::kSteps * static_cast<double>(records.total);
  if (done <= static_cast<double>(records.mesh)) return "TIN";
  if (done <= static_cast<double>(records.mesh + records.grid)) return "grid points in the DXF file";
  return "grid file";
}

struct SaveCase {
  const char* name;
  std::function<Messages(const Workspace&, const ScratchFolder&, FileProgress*)> save;
  std::vector<std::string> files;  // what the save writes
  // The reports that come in any case; the TIN written ahead on a helper thread is reported
  // as often as the waiting thread looks.
  std::optional<std::size_t> sureReports;
  std::set<std::string> parts;  // the parts of a TIN save whose reports the cases reach
};

const std::vector<SaveCase>& SaveCases() {
  static const std::vector<SaveCase> cases = {
      {"TIN save, grid file beside",
       [](const Workspace& ws, const ScratchFolder& dir, FileProgress* job) {
         return SaveTinResults(ws, dir / "site.dxf", job);
       },
       {"site.dxf", "site.xyz"},
       std::nullopt,
       {"TIN", "grid points in the DXF file", "grid file"}},
      {"TIN save, grid file given",
       [](const Workspace& ws, const ScratchFolder& dir, FileProgress* job) {
         return SaveTinResults(ws, dir / "site.dxf", dir / "grid.txt", job);
       },
       {"site.dxf", "grid.txt"},
       std::nullopt,
       {"TIN", "grid points in the DXF file", "grid file"}},
      {"TIN written ahead on a helper thread",
       [](const Workspace& ws, const ScratchFolder& dir, FileProgress* job) {
         TinSave save(ws, dir / "site.dxf", std::nullopt);
         save.WriteTinAhead();
         return save.Finish(job);
       },
       {"site.dxf", "site.xyz"},
       4,  // the TIN's end, forwarded once the helper is done: status, range, position, pump
       {}},
      {"Generalize save",
       [](const Workspace& ws, const ScratchFolder& dir, FileProgress* job) {
         return SaveGeneralizeResults(ws, dir / "lines.dxf", job);
       },
       {"lines.dxf"},
       std::nullopt,
       {}},
  };
  return cases;
}

// Each report of a save, and the moment before the first, tried as the one at which the user
// cancels, with and without files at the targets: nothing is put in place, an old file
// keeps its bytes, no temporary file is left, no message.
TEST(SaveCancel, ACancelAtAnyReportPutsNoFileInPlace) {
  Workspace ws;
  Created(ws);
  const TinSaveRecords records(ws);
  for (const SaveCase& c : SaveCases()) {
    SCOPED_TRACE(c.name);
    CancellingRecorder whole;
    {
      ScratchFolder dir;
      FileProgress job(whole, kSavingStatus);
      EXPECT_TRUE(c.save(ws, dir, &job).empty());
    }
    std::set<std::string> parts;
    for (const std::string& call : whole.calls) {
      if (call.rfind("pos ", 0) == 0) parts.insert(PartOf(std::stoi(call.substr(4)), records));
    }
    for (const std::string& part : c.parts) EXPECT_EQ(parts.count(part), 1u) << "no report in the " << part;

    const std::size_t lastK = c.sureReports.value_or(whole.calls.size());
    for (const bool oldFiles : {true, false}) {
      for (std::size_t k = 0; k <= lastK; ++k) {
        SCOPED_TRACE(std::string(oldFiles ? "old files, " : "no files, ") + "cancel after call " +
                     std::to_string(k) +
                     (k > 0 && k <= whole.calls.size() ? " (" + whole.calls[k - 1] + ")" : ""));
        ScratchFolder dir;
        std::set<std::string> expected;
        if (oldFiles) {
          for (const std::string& name : c.files) dir.Write(name, "old " + name);
          expected.insert(c.files.begin(), c.files.end());
        }
        CancellingRecorder progress(k);
        FileProgress job(progress, kSavingStatus);
        EXPECT_EQ(c.save(ws, dir, &job), Messages{});
        EXPECT_TRUE(job.Cancelled());
        EXPECT_EQ(dir.Entries(), expected);
        for (const std::string& name : expected) EXPECT_EQ(ReadBytes(dir / name), "old " + name);
      }
    }
  }
}

// A save whose progress never cancels writes the files of a save without progress, byte
// for byte, over old files as over none.
TEST(SaveCancel, AProgressThatNeverCancelsWritesTheFilesOfASaveWithout) {
  Workspace ws;
  Created(ws);
  for (const SaveCase& c : SaveCases()) {
    SCOPED_TRACE(c.name);
    ScratchFolder reference;
    EXPECT_TRUE(c.save(ws, reference, nullptr).empty());
    for (const bool oldFiles : {true, false}) {
      ScratchFolder dir;
      if (oldFiles) {
        for (const std::string& name : c.files) dir.Write(name, "old " + name);
      }
      CancellingRecorder never;
      FileProgress job(never, kSavingStatus);
      EXPECT_TRUE(c.save(ws, dir, &job).empty());
      EXPECT_FALSE(job.Cancelled());
      EXPECT_FALSE(never.calls.empty());
      EXPECT_EQ(dir.Entries(), std::set<std::string>(c.files.begin(), c.files.end()));
      for (const std::string& name : c.files) {
        const std::string bytes = ReadBytes(dir / name);
        EXPECT_GT(bytes.size(), 1000u) << name;
        EXPECT_TRUE(bytes == ReadBytes(reference / name)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace varnelo
