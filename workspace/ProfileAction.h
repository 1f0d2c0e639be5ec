#pragma once

// Profiles over the workspace's TIN as text and picture: what the command line's profile and
// the map view's drawn line share.

#include <string>
#include <vector>

#include "geometry/Planar.h"
#include "processing/Profile.h"
#include "render/LabelFont.h"
#include "render/ProfilePlot.h"
#include "render/RgbaImage.h"
#include "workspace/Workspace.h"

namespace varnelo {

// A line to profile, in plan, world coordinates; its name is what the CSV's comment calls it.
struct ProfileLine {
  std::string name;
  std::vector<PlanarPoint> vertices;
};

// The profiles of the lines over the workspace's TIN (stations every `every` metres too when
// above 0); one Profile a line, in order.
std::vector<Profile> TraceProfiles(const Workspace& ws, const std::vector<ProfileLine>& lines, double every);

/* The CSV: one header, then each line's block, blocks apart by a blank line. A block opens
 * with a comment naming its line; where the line is off the TIN, comments say where it
 * leaves and where it comes back. Numbers read back exactly. `stations` is the count of
 * rows written.
 *
 *   station,x,y,z
 *   # line 1: layer ROAD
 *   0,500010,5000010,231.5
 *   ...
 *   # leaves the TIN at station 120.5
 *   # enters the TIN at station 160
 *   160,500170,5000010,228.25
 */
std::string ProfileCsvText(const std::vector<ProfileLine>& lines, const std::vector<Profile>& profiles,
                           std::size_t& stations);

// What the map view says of a drawn line it cannot profile.
inline constexpr const char* kProfileNoTinText = "Create a TIN first: the profile is measured on it.";
inline constexpr const char* kProfileOffTinText = "The line does not cross the TIN.";

// The profiles drawn as a width x height plot (DrawProfilePlot), a series a line.
RgbaImage DrawProfiles(const std::vector<Profile>& profiles, int width, int height, LabelFont* font,
                       ProfilePlotScale& scale);

}  // namespace varnelo
