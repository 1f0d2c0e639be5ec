// varnelo-cli volume: cut and fill between two surfaces, or between a surface and a level.
// Loads and builds each surface as tin does, measures the volumes exactly on the overlay of
// the two TINs (within the closed polylines of --boundary), and reports them; writes the
// difference as a GeoTIFF and a cut/fill map as a PNG when asked.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/PhaseTimer.h"
#include "cli/SurveyOutput.h"
#include "cli/TerminalProgress.h"
#include "cli/TinInput.h"
#include "gridfile/RasterGrid.h"
#include "processing/BoundaryRegion.h"
#include "processing/Volume.h"
#include "render/CutFillMap.h"
#include "render/DrawPolylines.h"
#include "render/LabelFont.h"
#include "render/PngFile.h"
#include "render/Scene.h"
#include "workspace/DialogTexts.h"
#include "workspace/VolumeAction.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

namespace {

// More nodes than this the grid of tin refuses too.
constexpr double kMaxDifferenceNodes = 200000000.0;
// Shared by the fit of the view and the drawing of the legend, which have to agree on it.
constexpr int kMapMargin = 16;

// What a run collects for its JSON report. An empty optional means that the step was not asked
// for, and its key is then left out.
struct VolumeRunFigures {
  TinBuildFigures top;
  std::optional<TinBuildFigures> base;
  std::size_t rings = 0;
  double volumes = 0;
  std::optional<double> difference, png;
};

// The figures in the order of the report: name, value.
std::vector<std::pair<const char*, double>> Figures(const VolumeFigures& v) {
  // JsonReport and CsvText both loop over this list, so a figure added here appears in both
  // outputs, and the CSV header and row cannot get out of step.
  return {{"fill", v.m_fill},
          {"cut", v.m_cut},
          {"net", v.Net()},
          {"fill_area", v.m_fillArea},
          {"cut_area", v.m_cutArea},
          {"region_area", v.m_regionArea},
          {"top_area_3d", v.m_topArea3d}};
}

Json BuildJson(const Workspace& ws, const TinBuildFigures& build) {
  Json report = BuildCountsJson(ws, build.inputPoints, build.welded);
  // Assigns the whole "seconds" object, so it must come before the calls below, which add their
  // own times to it.
  report["seconds"] = {
      {"load", JsonSeconds(build.load)}, {"weld", JsonSeconds(build.weld)}, {"tin", JsonSeconds(build.tin)}};
  AddBreaklinesJson(report, build.breaklines);
  AddDrapeJson(report, build.drape);
  AddTrimJson(report, build.trim);
  return report;
}

std::string JsonReport(const VolumeFigures& v, const Workspace& top, const Workspace* base,
                       const VolumeArguments& arguments, const VolumeRunFigures& f) {
  Json report;
  for (const auto& [name, value] : Figures(v)) report[name] = JsonNumber(value);
  report["top"] = BuildJson(top, f.top);
  // The report carries either a "base" object or a "base_level" number, which tells its reader
  // what the top was measured against.
  if (base != nullptr && f.base) {
    report["base"] = BuildJson(*base, *f.base);
  } else {
    report["base_level"] = JsonNumber(arguments.baseLevel.value_or(0.0));
  }
  if (arguments.boundary) report["boundary_rings"] = f.rings;
  report["seconds"] = {{"volumes", JsonSeconds(f.volumes)}};
  if (f.difference) report["seconds"]["difference"] = JsonSeconds(*f.difference);
  if (f.png) report["seconds"]["png"] = JsonSeconds(*f.png);
  return report.dump() + "\n";
}

std::string CsvText(const VolumeFigures& v) {
  std::string header;
  std::string row;
  for (const auto& [name, value] : Figures(v)) {
    // The comma goes before every entry but the first, which is recognised by the text still being
    // empty.
    header += (header.empty() ? "" : ",") + std::string(name);
    row += (row.empty() ? "" : ",") + ExactNumber(value);
  }
  return header + "\n" + row + "\n";
}

// The grid of the difference: nodes `resolution` apart from the lower left corner of the
// region's extent, rows upward; NODATA where either surface is missing or outside the
// boundary. Returns GDAL's message or the grid's refusal, empty on success.
std::string WriteDifference(const VolumeIndexes& indexes, const VolumeBase& base,
                            const BoundaryRegion* region, const std::string& path, double resolution,
                            double noData, bool& refused) {
  refused = false;
  // The extent is relative to the top's origin, as are the sampler's coordinates; the origin is
  // added back for the file's positions.
  const PlanarBox extent = VolumeExtent(*indexes.m_top, base, region);
  const PlanarPoint origin = indexes.m_top->Origin();
  if (extent.IsEmpty()) return "Error writing GeoTIFF file: " + path + ": the surfaces do not overlap";
  // Counts nodes, not cells: a width of 10 at a resolution of 3 gives floor(3.33) + 1 = 4 columns,
  // at 0, 3, 6 and 9. The last node may stop short of the extent's far edge.
  const double columns = std::floor((extent.maxX - extent.minX) / resolution) + 1.0;
  const double rows = std::floor((extent.maxY - extent.minY) / resolution) + 1.0;
  // Checked in floating point before the casts below, as a huge count would not fit an integer.
  // 20000 by 10000 nodes just pass; one more column is refused. Written as a negated comparison so
  // that a NaN is refused too.
  if (!(columns * rows <= kMaxDifferenceNodes)) {
    // Tells the caller that this is a usage error rather than a failed write; both return a text.
    refused = true;
    return kGridTooLargeMessage;
  }
  RasterLayout layout;
  layout.columns = static_cast<std::size_t>(columns);
  layout.rows = static_cast<std::size_t>(rows);
  layout.resolution = resolution;
  layout.firstX = origin.x + extent.minX;
  layout.firstY = origin.y + extent.minY;
  PointList nodes;
  nodes.reserve(layout.columns * layout.rows);
  DifferenceSampler sampler(*indexes.m_top, base, region);
  for (std::size_t j = 0; j < layout.rows; ++j) {
    // Computed from the index instead of adding the resolution repeatedly, so rounding errors do
    // not build up over the rows.
    const double y = layout.firstY + static_cast<double>(j) * resolution;
    for (std::size_t i = 0; i < layout.columns; ++i) {
      const double x = layout.firstX + static_cast<double>(i) * resolution;
      const double d = sampler.At(x - origin.x, y - origin.y);
      // The sampler gives NaN where there is no difference; the file needs the NODATA number in
      // its place. The node keeps world coordinates, although it was sampled relative to the
      // origin.
      nodes.push_back(std::make_unique<Point25D>(Point25D{x, y, std::isnan(d) ? noData : d}));
    }
  }
  // The y of the last row of nodes. The row count is at least 1 because of the + 1 above, so the
  // unsigned subtraction cannot wrap.
  layout.topY = layout.firstY + static_cast<double>(layout.rows - 1) * resolution;
  std::string failure = WriteRasterGrid(path, nodes, layout, noData, RasterFormat::GeoTiff);
  // Line breaks become blanks, so that the failure prints as a single line.
  for (char& c : failure) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return failure.empty() ? failure : "Error writing GeoTIFF file: " + path + ": " + failure;
}

// The cut/fill map: the difference at every pixel's centre, the boundary's rings over it and
// the legend. Returns the message of a failed write, empty on success.
std::string WriteMap(const VolumeIndexes& indexes, const VolumeBase& base, const BoundaryRegion* region,
                     const std::vector<BoundaryRing>& rings, const VolumeArguments& arguments) {
  const int width = arguments.width;
  const int height = arguments.height;
  const PlanarPoint origin = indexes.m_top->Origin();
  PlanarBox extent = VolumeExtent(*indexes.m_top, base, region);
  // Without an overlap the map still needs a frame, so it takes the top's own extent.
  if (extent.IsEmpty()) extent = indexes.m_top->Extent();
  LabelFont font;
  // Stays null when no font opens; the fit and the legend both receive it, so the room kept for
  // labels matches what is drawn.
  LabelFont* labels = nullptr;
  if (font.Open(FindLabelFontFile(), SceneLabelPixels(height))) {
    labels = &font;
  } else {
    std::fputs("warning: no font found (DejaVu Sans): the legend has no labels\n", stderr);
  }
  // The colours span the differences of all but the most extreme 2 % of the pixels, so that a
  // few spikes do not wash out the rest; beyond that they take the full colour. The legend's
  // width depends on its numbers, which depend on that scale: a first fit with a rough width
  // gives the pixels that set it.
  DifferenceSampler sampler(*indexes.m_top, base, region);
  // Fills `values` row by row from the top with the difference at each pixel and returns the
  // magnitude for the full colour, or 0 when no pixel has a difference.
  const auto sample = [&](const View& view, std::vector<double>& values) {
    values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0);
    std::vector<double> magnitudes;
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const WorldPoint p = view.PixelToWorld(column + 0.5, row + 0.5);
        const double d = sampler.At(p.x - origin.x, p.y - origin.y);
        values[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(column)] = d;
        // NaN pixels stay in `values` but must not get in here: they have no order, which
        // nth_element depends on.
        if (!std::isnan(d)) magnitudes.push_back(std::fabs(d));
      }
    }
    if (magnitudes.empty()) return 0.0;
    // Of 1000 magnitudes this picks index 980, leaving 19 above it. Multiplying before dividing
    // matters for small counts, and the index stays below the size for any non-empty list.
    const auto at = magnitudes.begin() + static_cast<std::ptrdiff_t>(magnitudes.size() * 49 / 50);
    // Puts just this one element in its sorted place, which is cheaper than a full sort. It
    // reorders the magnitudes, not the pixels' values.
    std::nth_element(magnitudes.begin(), at, magnitudes.end());
    return *at;
  };
  const auto fit = [&](double scale) {
    return FitCutFillMap(origin.x + extent.minX, origin.y + extent.minY, origin.x + extent.maxX,
                         origin.y + extent.maxY, width, height, scale, kMapMargin, labels);
  };
  std::vector<double> values;
  double scale = sample(fit(100.0), values);
  // The scale is 0 when no pixel has a difference or when nearly all differences are 0; the legend
  // is then fitted for 1.
  const View view = fit(scale > 0.0 ? scale : 1.0);
  // The new view maps pixels to other places, so the values are taken again; those of the first
  // pass would be painted out of position.
  scale = sample(view, values);
  const CutFillColours colours;
  RgbaImage image;
  image.Reset(width, height, colours.m_background);
  PaintDifferences(values, scale, colours, image);
  PolylineList outlines;
  for (const BoundaryRing& ring : rings) {
    auto polyline = std::make_unique<Polyline25D>();
    // Ring points are already in world coordinates, as the view expects, so no origin is added.
    // The height plays no part in the plan.
    for (const PlanarPoint& p : ring) polyline->AppendVertex({p.x, p.y, 0.0});
    polyline->m_closed = true;
    outlines.push_back(std::move(polyline));
  }
  DrawPolylines(outlines, view, PackRgba(40, 40, 40), image);
  DrawCutFillLegend(image, scale, colours, kMapMargin, labels);
  const PngError error = WritePng(arguments.png.value_or(""), image);
  // Dereferencing the path relies on RunVolume calling this only when --png was given.
  return error == PngError::None ? std::string() : PngFailure(error, *arguments.png);
}

}  // namespace

int RunVolume(const VolumeArguments& arguments) {
  VolumeRunFigures figures;
  Workspace top;
  // The members go in by position, so the order here has to follow TinBuildArguments. The
  // --boundary layers trim the top's TIN here and bound the measurement again further down.
  const TinBuildArguments topBuild{arguments.weldTolerance,
                                   arguments.noWeld,
                                   arguments.breaklines,
                                   arguments.surfaceLines,
                                   {arguments.boundary, arguments.maxEdge},
                                   arguments.seed};
  int built = LoadAndBuildTin(top, arguments.input, arguments.import, topBuild, figures.top);
  if (built != kExitOk) return built;
  // Stays null when measuring against a level; the code below takes that as the sign that there is
  // no base surface.
  std::unique_ptr<Workspace> base;
  if (arguments.base) {
    base = std::make_unique<Workspace>();
    figures.base.emplace();
    // The base shares the weld options, the seed and the import options with the top, but has its
    // own breaklines, surface lines and trim.
    const TinBuildArguments baseBuild{arguments.weldTolerance,
                                      arguments.noWeld,
                                      arguments.baseBreaklines,
                                      arguments.baseSurfaceLines,
                                      {arguments.baseBoundary, arguments.baseMaxEdge},
                                      arguments.seed};
    built = LoadAndBuildTin(*base, *arguments.base, arguments.import, baseBuild, *figures.base);
    if (built != kExitOk) return built;
  }

  std::vector<BoundaryRing> rings;
  if (arguments.boundary) {
    // Taken from the top's polylines alone, even when there is a base; --base-boundary trims the
    // base's TIN but does not bound the measurement.
    rings = BoundaryRings(top.m_polylines, LayerNames(*arguments.boundary));
    figures.rings = rings.size();  // the build of the top warned when there are none
  }

  Clock::time_point start = Clock::now();
  // The surfaces go on as their faces alone: a TIN trimmed to fewer faces is measured as it is.
  const VolumeIndexes indexes = IndexForVolumes(top.m_mesh, base ? &base->m_mesh : nullptr);
  std::unique_ptr<BoundaryRegion> region;
  // Built on the top's origin, so that region and top index use the same relative coordinates.
  // Without rings the pointer stays null, and the steps below get no region.
  if (!rings.empty()) region = std::make_unique<BoundaryRegion>(rings, indexes.m_top->Origin());
  // The 0.0 stands in when a base file was given: parsing demands --base or --base-level, and the
  // two exclude each other.
  const VolumeBase against{indexes.m_base.get(), arguments.baseLevel.value_or(0.0)};
  VolumeFigures volumes;
  {
    // The block ends the bar before any warning or report is printed.
    TerminalProgress bar;
    MeasureVolumes(*indexes.m_top, against, region.get(), bar, volumes);  // the terminal bar never cancels
    bar.Finish();
  }
  figures.volumes = SecondsSince(start);
  // Not a failure: the outputs are still written and the report still printed.
  if (volumes.m_regionArea == 0.0)
    std::fputs("warning: The surfaces do not overlap within the region\n", stderr);

  // Failed writes are collected instead of ending the run, so a CSV that cannot be written does
  // not cost the user the other outputs or the report. FinishSave settles the exit status at the
  // end.
  std::vector<std::string> messages;
  if (arguments.csv) {
    std::string failure = WriteTextFile(*arguments.csv, CsvText(volumes));
    if (!failure.empty()) messages.push_back(std::move(failure));
  }
  if (arguments.difference) {
    start = Clock::now();
    bool refused = false;
    std::string failure = WriteDifference(indexes, against, region.get(), *arguments.difference,
                                          arguments.resolution, arguments.noData, refused);
    // The one output problem that stops at once: no map is drawn and no report printed, though a
    // requested CSV has already been attempted.
    if (refused) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return kExitUsage;
    }
    if (!failure.empty()) messages.push_back(std::move(failure));
    figures.difference = SecondsSince(start);
  }
  if (arguments.png) {
    start = Clock::now();
    std::string failure = WriteMap(indexes, against, region.get(), rings, arguments);
    if (!failure.empty()) messages.push_back(std::move(failure));
    figures.png = SecondsSince(start);
  }

  const std::string report =
      arguments.json ? JsonReport(volumes, top, base.get(), arguments, figures) : VolumeReportText(volumes);
  // The report goes to stdout and the warnings to stderr, so --json output can be piped on without
  // them mixed in.
  std::fwrite(report.data(), 1, report.size(), stdout);
  return FinishSave(messages);
}

// The options keep references into `arguments`, which must therefore outlive the parsing of `app`.
CLI::App* AddVolumeCommand(CLI::App& app, VolumeArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "volume",
      "Cut and fill between two surfaces: loads TOP_INPUT and BASE_INPUT (or takes the level Z),\n"
      "builds each TIN as tin does, and measures the volumes where both exist (within the closed\n"
      "polylines of the --boundary layers of TOP_INPUT, by the even-odd rule), exactly on the\n"
      "overlay of the two TINs: fill where the top lies above the base, cut where below, net =\n"
      "fill - cut, their plan areas, the region's area and the top's 3D area in it.");
  AddInputFile(*command, arguments.input, arguments.import);
  CLI::Option* base =
      command->add_option("--base", arguments.base, "the base surface's file, read as TOP_INPUT is")
          ->type_name("BASE_INPUT")
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  command
      ->add_option_function<double>(
          "--base-level",
          [&arguments](double z) {
            // Any finite level is accepted, including 0 and negative ones. An optional holds it,
            // so that a given 0 differs from no level at all.
            if (!std::isfinite(z)) throw CLI::ValidationError("--base-level", "needs a number");
            arguments.baseLevel = z;
          },
          "measure against this level instead of a base surface")
      ->type_name("Z")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->excludes(base);
  AddBoundaryOption(*command, arguments.boundary, "--boundary",
                    "bound TOP_INPUT's TIN and the measure by the closed polylines on these layers of\n"
                    "TOP_INPUT (even-odd: a ring inside a ring is a hole)");
  AddMaxEdgeOption(*command, arguments.maxEdge, "--max-edge",
                   "remove the faces of TOP_INPUT's TIN with a side longer than L in plan");
  AddBoundaryOption(*command, arguments.baseBoundary, "--base-boundary",
                    "bound BASE_INPUT's TIN by the closed polylines on these layers of BASE_INPUT");
  AddMaxEdgeOption(*command, arguments.baseMaxEdge, "--base-max-edge",
                   "remove the faces of BASE_INPUT's TIN with a side longer than L in plan");
  AddWeldOptions(*command, arguments.weldTolerance, arguments.noWeld);
  AddBreaklinesOption(*command, arguments.breaklines);
  AddText(*command, "--base-breaklines", arguments.baseBreaklines, "LAYER[,LAYER...]",
          "breakline layers of BASE_INPUT");
  AddSurfaceLineOptions(*command, arguments.surfaceLines);
  AddSurfaceLineOptions(*command, arguments.baseSurfaceLines, "base-", " of BASE_INPUT");
  AddSeedOption(*command, arguments.seed);
  AddFlag(*command, "--json", arguments.json, "print the figures, counts and times as JSON");
  AddText(*command, "--csv", arguments.csv, "PATH", "write the figures as a CSV header and row");
  CLI::Option* difference =
      AddText(*command, "--difference", arguments.difference, "OUT.tif",
              "write TOP - BASE as a GeoTIFF grid (NODATA where the surfaces do not overlap)");
  CLI::Option* resolution =
      AddNumberOption(*command, "--resolution", arguments.resolution, true, "the difference grid's spacing");
  // One way only: --difference without --resolution is refused, while --resolution by itself is
  // accepted and has no effect.
  difference->needs(resolution);
  AddNumberOption(*command, "--nodata", arguments.noData, false,
                  "the difference grid's NODATA (default -9999)");
  AddText(*command, "--png", arguments.png, "OUT.png", "draw a cut/fill map (blue fill, red cut)");
  AddImageSizeOption(*command, arguments.width, arguments.height,
                     "the map's size in pixels (default 1600x1200)");
  // Checked once parsing is done, because an option's own callback does not run when the option is
  // missing.
  command->final_callback([&arguments] {
    if (!arguments.base && !arguments.baseLevel)
      throw CLI::RequiredError("--base BASE_INPUT or --base-level Z");
  });
  command->footer("A refused value prints its message and exits with 2.");
  return command;
}

}  // namespace varnelo::cli
