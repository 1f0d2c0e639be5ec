/*
 * Sends a table of typed trim fields through ReadTrimFields and the resulting settings back
 * through ShowTrimSettings, checking acceptance, message, settings and shown text for each row.
 */
#include "workspace/TrimFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

TEST(TrimFields, ReadAndShown) {
  struct Case {
    const char* name;
    TrimFields typed;
    bool accepted;
    std::vector<std::string> layers;
    std::optional<double> maxEdge;  // what the settings hold afterwards, from 7 before
    TrimFields shown;
  };
  const Case cases[] = {
      {"empty fields: no trim", {"", ""}, true, {}, std::nullopt, {"", ""}},
      {"blank length: no limit", {"Site", "  "}, true, {"Site"}, std::nullopt, {"Site", ""}},
      {"layers as the breakline field takes them",
       {" Site , Pond,", "12.5"},
       true,
       {"Site", "Pond"},
       12.5,
       {"Site, Pond", "12.5"}},
      {"zero refused", {"Site", "0"}, false, {"Site"}, 7.0, {"Site", "7"}},
      {"negative refused", {"", "-3"}, false, {}, 7.0, {"", "7"}},
      {"no number refused", {"", "abc"}, false, {}, 7.0, {"", "7"}},
      {"not a number refused", {"", "nan"}, false, {}, 7.0, {"", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrimSettings trim;
    // Starting from 7 tells a cleared limit from a refused one: a blank length leaves no value,
    // while "-3" is refused and the 7 stays and is shown again.
    trim.maxEdge = 7.0;
    std::string message;
    EXPECT_EQ(ReadTrimFields(c.typed, trim, message), c.accepted);
    EXPECT_EQ(message, c.accepted ? "" : kMaxEdgeMessage);
    // The layers are taken over even when the length is refused: "Site" with "0" still stores the
    // layer.
    EXPECT_EQ(trim.boundaryLayers, c.layers);
    EXPECT_EQ(trim.maxEdge, c.maxEdge);
    const TrimFields shown = ShowTrimSettings(trim);
    EXPECT_EQ(shown.boundaryLayers, c.shown.boundaryLayers);
    EXPECT_EQ(shown.maxEdge, c.shown.maxEdge);
  }
}

}  // namespace
}  // namespace varnelo
