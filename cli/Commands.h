#pragma once

// The subcommands of varnelo-cli. Each declares its arguments on the parser (Add...) and
// runs on what was parsed (Run...); CommandLine.cpp lists them.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/TrimOptions.h"
#include "import/SourceKind.h"

namespace varnelo::cli {

// The layers of the lines without heights of a command that builds a TIN:
// --drape-breaklines and --soft-breaklines (AddSurfaceLineOptions in TinInput.h).
struct SurfaceLineOptions {
  std::optional<std::string> draped;
  std::optional<std::string> soft;
};

// What every command that builds a TIN as tin does takes for the build: the weld, the hard
// breaklines, the lines without heights, the trim and the insertion order's seed
// (AddTinBuildOptions in TinInput.h).
struct TinBuildArguments {
  std::optional<std::string> weldTolerance;
  bool noWeld = false;
  std::optional<std::string> breaklines;  // layer names separated by commas
  SurfaceLineOptions surfaceLines;
  TrimArguments trim;
  std::optional<std::uint32_t> seed;
};

struct InfoArguments {
  std::string input;
  ImportOptions import;
  bool json = false;
  bool full = false;
};
CLI::App* AddInfoCommand(CLI::App& app, InfoArguments& arguments);
int RunInfo(const InfoArguments& arguments);

struct GeneralizeArguments {
  std::string input;
  ImportOptions import;
  std::string output;
  std::optional<std::string> tolerance;
  bool includeOriginal = false;
};
CLI::App* AddGeneralizeCommand(CLI::App& app, GeneralizeArguments& arguments);
int RunGeneralize(const GeneralizeArguments& arguments);

struct TinArguments {
  std::string input;
  ImportOptions import;
  std::string output;
  TinBuildArguments build;
  bool grid = false;
  std::optional<std::string> resolution;
  bool invertZ = false;
  bool noZeroSubstitute = false;
  std::optional<std::string> zeroSubstitute;
  std::optional<std::string> lowerLeft;
  std::optional<std::string> upperRight;
  std::optional<std::string> xyz;
  std::optional<std::string> landxml;
  bool json = false;
  std::optional<std::string> noData;
  std::optional<std::string> geotiff;
  std::optional<std::string> asc;
};
CLI::App* AddTinCommand(CLI::App& app, TinArguments& arguments);
int RunTin(const TinArguments& arguments);

struct RenderArguments {
  std::string input;
  ImportOptions import;
  std::string output;
  TinBuildArguments build;
  int width = 1600;
  int height = 1200;
  bool edges = false;
  double contourInterval = 0.0;  // 0: no contours
  bool json = false;
};
CLI::App* AddRenderCommand(CLI::App& app, RenderArguments& arguments);
int RunRender(const RenderArguments& arguments);

struct ContoursArguments {
  std::string input;
  ImportOptions import;
  std::string output;
  double interval = 0.0;
  double base = 0.0;
  std::int64_t indexEvery = 0;
  double generalize = 0.0;
  TinBuildArguments build;
  bool json = false;
};
CLI::App* AddContoursCommand(CLI::App& app, ContoursArguments& arguments);
int RunContours(const ContoursArguments& arguments);

struct VolumeArguments {
  std::string input;  // the top surface
  ImportOptions import;
  std::optional<std::string> base;
  std::optional<double> baseLevel;
  std::optional<std::string> boundary;  // layer names separated by commas: bounds the top and the measure
  std::optional<double> maxEdge;        // of the top
  std::optional<std::string> baseBoundary;
  std::optional<double> baseMaxEdge;
  std::optional<std::string> weldTolerance;
  bool noWeld = false;
  std::optional<std::string> breaklines;      // of the top
  std::optional<std::string> baseBreaklines;  // of the base
  SurfaceLineOptions surfaceLines;            // of the top
  SurfaceLineOptions baseSurfaceLines;        // of the base
  std::optional<std::uint32_t> seed;
  bool json = false;
  std::optional<std::string> csv;
  std::optional<std::string> difference;
  double resolution = 0.0;
  double noData = -9999.0;
  std::optional<std::string> png;
  int width = 1600;
  int height = 1200;
};
CLI::App* AddVolumeCommand(CLI::App& app, VolumeArguments& arguments);
int RunVolume(const VolumeArguments& arguments);

struct ProfileArguments {
  std::string input;
  ImportOptions import;
  std::string output;
  std::optional<std::string> line;  // layer names separated by commas
  std::vector<double> points;       // X1, Y1, X2, Y2, ...
  double every = 0.0;               // 0: no stations but the vertices and crossings
  std::optional<std::string> png;
  int width = 1600;
  int height = 800;
  TinBuildArguments build;
  bool json = false;
};
CLI::App* AddProfileCommand(CLI::App& app, ProfileArguments& arguments);
int RunProfile(const ProfileArguments& arguments);

// dem: an elevation model of any size in tiles (cli/DemCommand.cpp).
struct DemArguments {
  std::vector<std::string> inputs;
  ImportOptions import;
  std::optional<std::string> output;
  std::optional<std::string> resolution;
  std::optional<std::string> noData;
  std::optional<std::string> lowerLeft;
  std::optional<std::string> upperRight;
  std::optional<std::string> tileSize;
  std::optional<std::string> breaklines;  // layer names separated by commas
  bool float32 = false;
  std::optional<std::string> plan;    // --plan DIR: bin and write the job list only
  std::optional<std::string> merge;   // --merge DIR: join the finished tiles
  std::optional<std::string> resume;  // --resume DIR: make the missing tiles, then merge
  std::optional<int> jobs;
};
CLI::App* AddDemCommand(CLI::App& app, DemArguments& arguments);
int RunDem(const DemArguments& arguments);
// dem-tile DIR I...: one job of a plan, or several in a row.
struct DemTileArguments {
  std::string dir;
  std::vector<std::int64_t> tiles;
  bool progress = false;  // --progress: report each tile's progress on stdout (DemProgress.h)
};
CLI::App* AddDemTileCommand(CLI::App& app, DemTileArguments& arguments);
int RunDemTile(const DemTileArguments& arguments);

// Arguments every command that writes a result shares: the input file, positional, and
// -o/--output. Both are required; an option given twice counts with its last value. With the
// input come the options of its readers: --dxf-3d, --columns ORDER and --classes LIST.
void AddInputFile(CLI::App& command, std::string& path, ImportOptions& import);
// The readers' options alone: --dxf-3d, --columns ORDER and --classes LIST.
void AddImportOptions(CLI::App& command, ImportOptions& import);
void AddOutputFile(CLI::App& command, std::string& path, const std::string& typeName = "OUTPUT.dxf",
                   const std::string& help = "the DXF file to write");
// A number that must be finite and, where asked, above zero; given twice, the last counts.
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, double& value, bool positive,
                             const std::string& help);
// A flag: "--name" alone, "--name=VALUE" refused.
CLI::Option* AddFlag(CLI::App& command, const std::string& name, bool& value, const std::string& help);
// An option whose text is kept as typed, for the dialog's own reading; given twice, the
// last value counts.
CLI::Option* AddText(CLI::App& command, const std::string& name, std::optional<std::string>& value,
                     const std::string& valueName, const std::string& help);

// The end of a command that saved: what went to stdout is flushed, the save's messages go to
// stderr in order, and the exit code says whether there were any.
int FinishSave(const std::vector<std::string>& saveMessages);

}  // namespace varnelo::cli
