#include "workspace/ContourAction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/ProgressReporter.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"

namespace varnelo {
namespace {

using testing::CancellingRecorder;

// Rough random ground: contours every metre cross its faces hundreds of thousands of times,
// a trace long enough for the waiting thread to look at its reporter several times.
class ContourAsideTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_ws = new Workspace;
    testing::LoadSurvey(*s_ws, 8000);
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    NullProgressReporter progress;
    ASSERT_TRUE(RunCreate(*s_ws, rows, columns, progress, 3u));
  }
  static void TearDownTestSuite() {
    delete s_ws;
    s_ws = nullptr;
  }
  static ContourParameters EveryMetre() {
    ContourParameters parameters;
    parameters.m_levels = {1.0, 0.0};
    return parameters;
  }
  static inline Workspace* s_ws = nullptr;
};

std::size_t VertexCount(const ContourResult& result) {
  std::size_t vertices = 0;
  for (const ContourLine& line : result.m_lines) vertices += line.m_vertices.size();
  return vertices;
}

// Traced aside, the contours are those of a trace here, while the reporter's window was kept
// live all along (its pumps) and showed the trace's status.
TEST_F(ContourAsideTest, GivesTheContoursOfATraceHereAndKeepsTheWindowLive) {
  CancellingRecorder user;
  const ContourResult aside = MakeContoursAside(s_ws->m_mesh, EveryMetre(), user);
  const ContourResult here = MakeContours(s_ws->m_mesh, EveryMetre());
  ASSERT_FALSE(aside.m_cancelled);
  EXPECT_EQ(aside.m_lines.size(), here.m_lines.size());
  EXPECT_EQ(VertexCount(aside), VertexCount(here));
  EXPECT_GT(VertexCount(here), 100000u);
  EXPECT_EQ(user.calls.front(), std::string("status ") + kTracingContoursStatus);
  int pumps = 0;
  for (const std::string& call : user.calls) pumps += call == "pump" ? 1 : 0;
  EXPECT_GT(pumps, 0);
}

// The window's cancel reaches the trace on its thread: the result comes back marked cancelled,
// without lines.
TEST_F(ContourAsideTest, TheReportersCancelStopsTheTrace) {
  CancellingRecorder user(2);
  const ContourResult result = MakeContoursAside(s_ws->m_mesh, EveryMetre(), user);
  EXPECT_TRUE(result.m_cancelled);
  EXPECT_TRUE(result.m_lines.empty());
}

TEST(ContourActionTest, AsksAboutManyVerticesInMillions) {
  EXPECT_EQ(ManyContourVerticesQuestion(0.01, 2.46e6),
            "Contours every 0.01 m would have about 2.5 million vertices: tracing them takes a while, and so "
            "does every redraw of the map.\n\nTrace them?");
}

}  // namespace
}  // namespace varnelo
