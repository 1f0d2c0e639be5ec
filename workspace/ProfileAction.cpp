/*
 * Traces lines across the TIN and gives the result as CSV text or as a plot. Tracing yields one
 * profile for each line, in order, and both outputs rely on that order. A profile is a list of
 * stretches, one for each part of the line on the TIN, and the gaps between them become comments
 * in the text and separate runs of points in the plot.
 */
#include "workspace/ProfileAction.h"

#include "processing/FaceIndex.h"
#include "support/NumberText.h"

namespace varnelo {

std::vector<Profile> TraceProfiles(const Workspace& ws, const std::vector<ProfileLine>& lines, double every) {
  std::vector<Profile> profiles;
  if (ws.m_mesh.m_faces.empty()) {
    // Without faces no index is built, but each line still gets an empty profile, so the results
    // keep matching the lines by position.
    profiles.resize(lines.size());
    return profiles;
  }
  // The index is built once and shared by the traces of all lines.
  const FaceIndex index(ws.m_mesh, CentreOf(ws.m_mesh), false);
  ProfileTracer tracer(index);
  for (const ProfileLine& line : lines) profiles.push_back(tracer.Trace(line.vertices, every));
  return profiles;
}

// Needs a line for each profile, since names are looked up by position, and stretches that are not
// empty. The count covers data rows only, not comments or the header.
std::string ProfileCsvText(const std::vector<ProfileLine>& lines, const std::vector<Profile>& profiles,
                           std::size_t& stations) {
  std::string text = "station,x,y,z\n";
  stations = 0;
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const Profile& profile = profiles[i];
    if (i > 0) text += "\n";
    text += "# line " + std::to_string(i + 1) + ": " + lines[i].name + "\n";
    if (profile.m_stretches.empty()) {
      text += "# does not cross the TIN\n";
      continue;
    }
    for (std::size_t k = 0; k < profile.m_stretches.size(); ++k) {
      const std::vector<ProfileStation>& stretch = profile.m_stretches[k];
      if (k > 0 || stretch.front().m_station > 0.0)
        text += "# enters the TIN at station " + ExactNumber(stretch.front().m_station) + "\n";
      for (const ProfileStation& s : stretch) {
        text += ExactNumber(s.m_station) + "," + ExactNumber(s.m_x) + "," + ExactNumber(s.m_y) + "," +
                ExactNumber(s.m_z) + "\n";
      }
      stations += stretch.size();
      const bool last = k + 1 == profile.m_stretches.size();
      if (!last || stretch.back().m_station < profile.m_length)
        text += "# leaves the TIN at station " + ExactNumber(stretch.back().m_station) + "\n";
    }
  }
  return text;
}

RgbaImage DrawProfiles(const std::vector<Profile>& profiles, int width, int height, LabelFont* font,
                       ProfilePlotScale& scale) {
  std::vector<PlotSeries> series;
  for (const Profile& profile : profiles) {
    PlotSeries s;
    for (const auto& stretch : profile.m_stretches) {
      std::vector<PlotPoint> points;
      for (const ProfileStation& p : stretch) points.push_back({p.m_station, p.m_z});
      s.m_stretches.push_back(std::move(points));
    }
    // Added even when the profile has no stretches, so that series and profiles keep the same
    // positions.
    series.push_back(std::move(s));
  }
  return DrawProfilePlot(series, width, height, font, scale);
}

}  // namespace varnelo
