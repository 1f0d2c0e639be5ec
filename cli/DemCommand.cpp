// varnelo-cli dem and dem-tile: the grid of `tin --grid` for inputs of any size, made in
// tiles: the points binned on disk, each tile sampled by a job of its own (worker
// processes here, or the lines of DIR/jobs.txt on any engine), the tiles joined into one
// cloud-optimized GeoTIFF.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DemProgress.h"
#include "cli/FileProgressBar.h"
#include "cli/TerminalProgress.h"
#include "cli/TinInput.h"
#include "import/LasReader.h"
#include "import/PointFileReader.h"
#include "import/SourceKind.h"
#include "tiles/DemJobs.h"
#include "tiles/DemRaster.h"
#include "workspace/DialogNumbers.h"
#include "workspace/DialogTexts.h"
#include "workspace/Workspace.h"

// The environment of this process, handed to posix_spawn so that the workers run with the same
// variables. POSIX leaves this declaration to the program.
extern char** environ;

namespace varnelo::cli {

namespace {

// "X,Y" into a corner.
bool ReadCorner(const std::string& text, Vector3& corner) {
  // Only the first comma splits: "100.5,200" gives 100.5 and 200, while a second comma would stay
  // in the Y part and has to get past ReadWholeNumber there.
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::optional<double> x = ReadWholeNumber(text.substr(0, comma));
  const std::optional<double> y = ReadWholeNumber(text.substr(comma + 1));
  if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return false;
  // Set only once both numbers are good, so a refused text leaves the caller's corner as it was. A
  // grid corner has no height, hence the 0.
  corner = {*x, *y, 0.0};
  return true;
}

// Gives no value alike for an absent option, a text that is no number, an infinite one, 0 and
// anything below. A caller for whom the option may be left out has to test for its presence first,
// as RunDem does for --tile-size; for --resolution absent and wrong are the same error.
std::optional<double> PositiveNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::optional<double> value = ReadWholeNumber(*text);
  if (!value || !std::isfinite(*value) || !(*value > 0.0)) return std::nullopt;
  return value;
}

// The absolute path of this program, for the job lines.
std::string ProgramPath() {
  // The overload with an error code does not throw where the link cannot be read; the bare program
  // name is returned then.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("varnelo-cli") : self.string();
}

// Returns the exit code so that a caller can print and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kExitFailure;
}

// For arguments that cannot be used, kept apart from Fail so that a script can tell a wrong call
// from work that failed.
int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kExitUsage;
}

// A point file's points into the bins as they are read, saying what the load would say about
// the file (a bar for a large one, the lines not read, a file without points).
int StreamPointInput(const std::string& input, const ImportOptions& import, PointBinner& binner) {
  // The reader used here fills no LoadOutcome, so one is put together by hand; WarnAboutLoad can
  // then speak about this file as about any other load.
  LoadOutcome outcome;
  outcome.source = SourceKind::kPointFile;
  // Opened only to learn whether it can be; the temporary stream is closed again at the end of the
  // statement, before the reader takes the path.
  outcome.opened = std::ifstream(input, std::ios::binary).is_open();
  if (!outcome.opened) return WarnAboutLoad(outcome);
  binner.StartPoints();
  bool written = true;
  std::uint64_t points = 0;
  ImportOutcome read;
  {
    // The bar lives only in this block, so its line on stderr is ended before WarnAboutLoad writes
    // there.
    TerminalProgress bar;
    FileProgress loading = LoadProgressBar(bar);
    read = StreamPointFile(input, import.columns,
                           [&](double x, double y, double z) {
                             ++points;
                             // The callback returns nothing and so cannot stop the reader. A
                             // failed Add is remembered instead: once false, written stays false
                             // whatever later calls return, and it is looked at after the read.
                             written = binner.Add(x, y, z) && written;
                           },
                           outcome.report, {&loading, 0, 0});
  }
  // The reader's own reason goes first; the fallback names the input so that the user is not left
  // with an empty line.
  if (!read.ok) outcome.failure = read.message.empty() ? "Error reading " + input : read.message;
  // The order of the checks decides which message is seen: a failed read comes before a failed
  // write, and that before a file without points. The warnings about unread lines are printed in
  // any case, so a file of nothing but bad lines explains itself before it is refused.
  const int warned = WarnAboutLoad(outcome);
  if (warned != kExitOk) return warned;
  if (!written) return Fail("cannot write the binned points");
  if (points == 0) return Fail(kInputNotLoadedMessage);
  return kExitOk;
}

// Every input's points, then every input's polyline vertices, into the bins; the polylines
// on the --breaklines layers, in input order, into breaklines.
int BinInputs(const DemArguments& arguments, PointBinner& binner, PolylineList& breaklines) {
  // Without --breaklines the list is empty, so no polyline is kept below and every drawing is
  // dropped whole after binning.
  const std::vector<std::string> layers =
      arguments.breaklines ? LayerNames(*arguments.breaklines) : std::vector<std::string>{};
  // The layers still without a polyline, narrowed by each drawing. With layers A and B, a first
  // file holding A leaves B, and a second one holding B leaves nothing to warn about.
  std::vector<std::string> missing = layers;
  for (const std::string& input : arguments.inputs) {
    if (SourceKindOf(input, arguments.import) == SourceKind::kLas) {
      // A point cloud goes to the bins as it is read, never whole in memory.
      binner.StartPoints();
      bool written = true;
      ImportReport report;
      const ImportOutcome read = StreamLasFile(
          input, arguments.import.classes,
          [&](double x, double y, double z) { written = binner.Add(x, y, z) && written; }, report);
      if (!read.ok) return Fail(read.message);
      if (!written) return Fail("cannot write the binned points");
      continue;
    }
    if (SourceKindOf(input, arguments.import) == SourceKind::kPointFile) {
      const int streamed = StreamPointInput(input, arguments.import, binner);
      if (streamed != kExitOk) return streamed;
      continue;
    }
    // Drawings and GIS files are loaded whole: their polylines are needed whole for the
    // breaklines, and their points are few beside a point cloud's.
    Workspace ws;
    // The workspace is made anew for each input, so only one drawing is in memory at a time, apart
    // from the breaklines moved out of it.
    const int loaded = LoadTinInput(ws, input, arguments.import);
    if (loaded != kExitOk) return loaded;
    binner.StartPoints();
    for (const auto& p : ws.m_points) {
      if (!binner.Add(p->x, p->y, p->z)) return Fail("cannot write the binned points");
    }
    // Tells the binner that the following Add calls bring polyline vertices and no longer points.
    // It has to be called anew for each input, since the next one starts with points again.
    binner.StartPolylineVertices();
    for (const auto& line : ws.m_polylines) {
      for (const Vector3& v : line->m_vertices) {
        if (!binner.Add(v.x, v.y, v.z)) return Fail("cannot write the binned points");
      }
    }
    // Has to come before the loop below, which moves polylines out of the list and leaves empty
    // pointers in their places.
    missing = LayersWithoutPolylines(ws.m_polylines, missing);
    for (auto& line : ws.m_polylines) {
      if (std::find(layers.begin(), layers.end(), line->m_layer) != layers.end()) {
        breaklines.push_back(std::move(line));
      }
    }
  }
  // Judged only after the last input, because a layer may come from any of them. It is a warning:
  // the run goes on without those breaklines.
  if (arguments.breaklines && !missing.empty()) {
    std::fprintf(stderr, "warning: %s\n", LayersWithoutPolylinesText(missing).c_str());
  }
  // The bins are complete only after Finish, so its failure counts like a failed Add.
  return binner.Finish() ? kExitOk : Fail("cannot write the binned points");
}

// A worker process: its tiles and the pipe its reports come through.
struct Worker {
  std::int64_t first = 0;  // in the list of tiles to make
  std::int64_t end = 0;
  int reports = -1;  // the pipe's end to read; -1 once it has ended
};

// Starts `dem-tile DIR I... --progress` on the tiles [first, end) of todo, its stdout into a
// pipe. Returns the process, 0 when it cannot be started.
pid_t StartWorker(const std::string& program, const std::string& dir, const std::vector<std::int64_t>& todo,
                  Worker& worker) {
  // The worker's command line; for tiles 7 and 8 it reads "PROGRAM dem-tile DIR --progress 7 8".
  std::vector<std::string> words = {program, "dem-tile", dir, "--progress"};
  for (std::int64_t i = worker.first; i < worker.end; ++i)
    words.push_back(std::to_string(todo[static_cast<std::size_t>(i)]));
  // Filled only when words is complete: argv points into the strings, and a later push_back could
  // move them and leave the pointers dangling.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  int ends[2];
  // Close-on-exec keeps both ends out of the workers started later. A worker that inherited
  // another one's write end would hold that pipe open, and its end would not be seen when its
  // owner exits.
  if (pipe2(ends, O_CLOEXEC) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made at stdout does not carry the close-on-exec flag, so it is the one end the worker
  // keeps. Its stderr stays that of this process, so its error messages reach the user directly.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  pid_t child = 0;
  const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // This process must give up its own copy of the write end, started or not; otherwise read would
  // never return 0 and RunJobs would wait for a worker that is long gone.
  close(ends[1]);
  // posix_spawn returns the error number itself instead of -1.
  if (started != 0) {
    close(ends[0]);
    return 0;
  }
  worker.reports = ends[0];
  return child;
}

// Runs the plan's tile jobs on `workers` processes of this program at a time, each
// `dem-tile DIR I...` with a run of tiles: a process costs a start of the program, which
// small tiles would otherwise pay each. The bar follows the tiles' own progress as the
// workers report it.
int RunJobs(const std::string& program, const std::string& dir, const std::vector<std::int64_t>& todo,
            int workers) {
  const auto tiles = static_cast<std::int64_t>(todo.size());
  if (tiles == 0) return kExitOk;
  // About four runs for each worker, so that a slow run does not leave the others idle for long.
  // 1000 tiles on 8 workers give 1000 / 32 = 31 a run; 10 tiles give 0, raised to 1; 10000 give
  // 312, cut to 64. The division needs workers to be at least 1, which RunDem checks before it
  // calls.
  const std::int64_t batch = std::clamp<std::int64_t>(tiles / (4 * workers), 1, 64);
  TerminalProgress bar;
  bar.SetStatusText("Creating DEM tiles...");
  bar.SetProgressRange(0, DemRunProgress::kSteps);
  // Counts the tiles of this run, not those of the plan, so a resumed run starts its bar at 0 too.
  DemRunProgress progress(tiles);
  std::map<pid_t, Worker> running;
  std::int64_t next = 0;
  bool failed = false;
  // After a failure no further worker is started, but the loop goes on until those already running
  // have been waited for.
  while (!running.empty() || (!failed && next < tiles)) {
    while (!failed && static_cast<int>(running.size()) < workers && next < tiles) {
      // The last run is cut at the end of the list: 70 tiles on one worker give runs of 17, and
      // the fifth holds only tiles 68 and 69 of the list.
      Worker worker{next, std::min(next + batch, tiles), -1};
      const pid_t child = StartWorker(program, dir, todo, worker);
      if (child == 0) {
        std::fprintf(stderr, "cannot start the job for tile %lld\n",
                     static_cast<long long>(todo[static_cast<std::size_t>(next)]));
        failed = true;
        break;
      }
      running[child] = worker;
      next = worker.end;
    }
    // Reached when the very first worker could not be started: there is nothing to poll or wait
    // for.
    if (running.empty()) break;
    // The reports of every worker until one of them ends its output: then it has ended.
    std::vector<pollfd> pipes;
    // Runs parallel to pipes: the worker behind pipes[k] is owners[k], since poll knows only
    // descriptors.
    std::vector<pid_t> owners;
    for (const auto& [pid, worker] : running) {
      if (worker.reports < 0) continue;
      pipes.push_back({worker.reports, POLLIN, 0});
      owners.push_back(pid);
    }
    pid_t ended = 0;
    // Sleeps without a time limit until a worker writes or closes its pipe. A signal may interrupt
    // it; revents is then still 0 for each entry, the loop below does nothing and the next round
    // polls again.
    if (pipes.empty() || poll(pipes.data(), pipes.size(), -1) < 0) {
      if (!pipes.empty() && errno != EINTR) return Fail("lost the tile jobs");
    }
    for (std::size_t k = 0; k < pipes.size(); ++k) {
      // Tests for any event, not for POLLIN alone: a pipe closed with nothing left to read may
      // report only POLLHUP, and that is the end to be noticed here.
      if (pipes[k].revents == 0) continue;
      Worker& worker = running[owners[k]];
      char bytes[4096];
      // Does not block, as poll has just reported the pipe. More than 4096 bytes are no loss: the
      // rest stays in the pipe and wakes the next poll.
      const ssize_t got = read(worker.reports, bytes, sizeof bytes);
      if (got > 0) {
        progress.Read(bytes, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(worker.reports);
        worker.reports = -1;
        ended = owners[k];
      }
    }
    bar.SetProgressPos(progress.Position());
    if (ended == 0) continue;
    int status = 0;
    // Names the one process, so the exit status of another worker is not taken by accident. It
    // also removes the ended process from the system's table.
    if (waitpid(ended, &status, 0) != ended) return Fail("lost the tile jobs");
    // Copied out, because the range is still needed after the entry is erased.
    const Worker done = running[ended];
    running.erase(ended);
    // A worker killed by a signal, for instance for want of memory, has no exit code and counts as
    // failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failed = true;
    } else {
      // Fills up what the reports left open: a tile last reported at 990 of 1000 steps gets its
      // last 10 here.
      for (std::int64_t i = done.first; i < done.end; ++i)
        progress.TileDone(todo[static_cast<std::size_t>(i)]);
    }
    bar.SetProgressPos(progress.Position());
  }
  return failed ? Fail("a tile job failed") : kExitOk;
}

// The plan's tiles whose raster is not there yet: all of a fresh plan.
std::vector<std::int64_t> TilesToMake(const std::string& dir, const DemPlan& plan) {
  // The raster's presence at its path is the whole record of a finished tile, so --resume needs no
  // other state than the folder itself.
  std::vector<std::int64_t> todo;
  for (std::int64_t tile = 0; tile < plan.TileCount(); ++tile) {
    if (!std::filesystem::exists(TileRasterPath(dir, tile))) todo.push_back(tile);
  }
  return todo;
}

// Reads the plan from the folder instead of taking it from the caller, so joining works the same
// right after the jobs, for --resume and for --merge in a process of its own.
int Merge(const std::string& dir, const std::string& output, bool float32) {
  DemPlan plan;
  const std::string error = LoadDemPlan(dir, plan);
  if (!error.empty()) return Fail(error);
  const std::string failure = MergeTileRasters(dir, plan, output, float32);
  return failure.empty() ? kExitOk : Fail(failure + " (" + output + ")");
}

// The system may report 0 processors when it does not know, hence the lower limit of 1. A number
// given with --jobs is passed on as it is, so each caller has to refuse values below 1.
int Workers(const DemArguments& arguments) {
  return arguments.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace

// Three ways of running, tried in this order: --merge only joins, --resume makes the open tiles
// and joins, anything else starts from the inputs. With both --merge and --resume given, only the
// joining is done. In a run from inputs all arguments are checked before the first folder is made.
int RunDem(const DemArguments& arguments) {
  if (arguments.merge) {
    if (!arguments.output) return UsageFailure("dem --merge needs -o OUTPUT.tif");
    return Merge(*arguments.merge, *arguments.output, arguments.float32);
  }
  if (arguments.resume) {
    // The tiles finished before stay; the rest are made and all merged.
    if (!arguments.output) return UsageFailure("dem --resume needs -o OUTPUT.tif");
    DemPlan plan;
    const std::string error = LoadDemPlan(*arguments.resume, plan);
    if (!error.empty()) return Fail(error);
    const std::string dir = std::filesystem::absolute(*arguments.resume).string();
    if (Workers(arguments) < 1) return UsageFailure("--jobs needs a whole number above 0");
    // Only the tiles without a raster are handed out. If none is left, RunJobs returns at once and
    // the run goes straight on to the joining.
    const int ran = RunJobs(ProgramPath(), dir, TilesToMake(dir, plan), Workers(arguments));
    if (ran != kExitOk) return ran;
    return Merge(dir, *arguments.output, arguments.float32);
  }
  if (arguments.inputs.empty()) return UsageFailure("dem needs at least one INPUT");
  // Equal means both or neither were given; exactly one of them has to be there.
  if (arguments.output.has_value() == arguments.plan.has_value()) {
    return UsageFailure("dem needs either -o OUTPUT.tif or --plan DIR");
  }
  DemPlan plan;
  // A reference into the plan: what is set below is already part of what is stored for the
  // workers.
  DemSettings& settings = plan.settings;
  const std::optional<double> resolution = PositiveNumber(arguments.resolution);
  if (!resolution) return UsageFailure("--resolution needs a number above 0");
  settings.resolution = *resolution;
  // Read without PositiveNumber, since 0 and negative heights such as -9999 are valid here. Left
  // out, the default of the settings stays.
  if (arguments.noData) {
    const std::optional<double> noData = ReadWholeNumber(*arguments.noData);
    if (!noData || !std::isfinite(*noData)) return UsageFailure("--nodata needs a number");
    settings.noData = *noData;
  }
  if (arguments.lowerLeft || arguments.upperRight) {
    Vector3 lowerLeft, upperRight;
    // The tests for presence come first, so ReadCorner never gets an empty optional. One corner
    // without the other is refused instead of being completed from the points.
    if (!arguments.lowerLeft || !arguments.upperRight || !ReadCorner(*arguments.lowerLeft, lowerLeft) ||
        !ReadCorner(*arguments.upperRight, upperRight)) {
      return UsageFailure("--lower-left and --upper-right need X,Y each, both or neither");
    }
    settings.lowerLeft = lowerLeft;
    settings.upperRight = upperRight;
  }
  if (arguments.tileSize) {
    const std::optional<double> tileSize = PositiveNumber(arguments.tileSize);
    if (!tileSize) return UsageFailure("--tile-size needs a number above 0");
    settings.tileSize = *tileSize;
  }
  const int workers = Workers(arguments);
  if (workers < 1) return UsageFailure("--jobs needs a whole number above 0");
  // Worked out from the settings alone and only once they are complete: the points are binned
  // while they are read, when their number and extent are not known yet.
  plan.binSize = DemBinSize(settings);

  // Without --plan the work folder lies beside the output and goes at the end; the output
  // appears only when complete.
  const std::string dir = arguments.plan ? std::filesystem::absolute(*arguments.plan).string()
                                         : std::filesystem::absolute(*arguments.output + ".parts").string();
  // A failure here returns without finish, so a folder that could not be prepared is not deleted.
  std::string failure = PrepareDemDir(dir);
  if (!failure.empty()) return Fail(failure);
  // Wraps the exits after this point: the folder of a direct run goes on success and on failure
  // alike, while that of --plan is kept. A failed removal is ignored so that it does not hide the
  // status. A run killed from outside does not get here, and its folder remains for --resume.
  auto finish = [&](int status) {
    if (!arguments.plan) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
    return status;
  };
  PointBinner binner(dir, plan.binSize);
  PolylineList breaklines;
  const int binned = BinInputs(arguments, binner, breaklines);
  if (binned != kExitOk) return finish(binned);
  // Needs the binner after BinInputs has finished it. From here on the plan also holds the points,
  // the grid and the tiles, and the workers and Merge load it from the folder, so no job may start
  // earlier.
  failure = FinishDemPlan(dir, binner, plan, breaklines);
  if (failure.empty()) failure = WriteDemJobs(dir, plan, ProgramPath());
  if (!failure.empty()) return finish(Fail(failure));
  // The folder is the result here, so this exit does not go through finish.
  if (arguments.plan) {
    std::printf("%lld points in %lld tiles of %lld x %lld nodes (grid %lld x %lld); jobs in %s/jobs.txt\n",
                static_cast<long long>(plan.points), static_cast<long long>(plan.TileCount()),
                static_cast<long long>(plan.nodesPerTile), static_cast<long long>(plan.nodesPerTile),
                static_cast<long long>(plan.columns), static_cast<long long>(plan.rows), dir.c_str());
    return kExitOk;
  }
  const int ran = RunJobs(ProgramPath(), dir, TilesToMake(dir, plan), workers);
  if (ran != kExitOk) return finish(ran);
  const int merged = Merge(dir, *arguments.output, arguments.float32);
  if (merged == kExitOk) {
    std::printf("%lld points in %lld tiles (grid %lld x %lld): %s\n", static_cast<long long>(plan.points),
                static_cast<long long>(plan.TileCount()), static_cast<long long>(plan.columns),
                static_cast<long long>(plan.rows), arguments.output->c_str());
  }
  return finish(merged);
}

// The work of one process: the plan is loaded once for all tiles given. The first tile that fails
// ends it, and the rasters made before stay.
int RunDemTile(const DemTileArguments& arguments) {
  DemPlan plan;
  const std::string error = LoadDemPlan(arguments.dir, plan);
  if (!error.empty()) return Fail(error);
  for (const std::int64_t tile : arguments.tiles) {
    TileFigures figures;
    // One for each tile, as every line has to carry its number. Without --progress it is not
    // passed on and stdout stays empty.
    TileProgressLines lines(stdout, tile);
    const std::string failure =
        RunDemTile(arguments.dir, plan, tile, figures, arguments.progress ? &lines : nullptr);
    if (!failure.empty()) return Fail(failure);
  }
  return kExitOk;
}

// Only ties the options to fields of arguments, which must therefore outlive the parsing. Most
// numbers are kept as text, and RunDem reads them and checks which options go together. INPUT is
// not marked as required, since --merge and --resume take none.
CLI::App* AddDemCommand(CLI::App& app, DemArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "dem",
      "Samples the TIN of all points of the inputs on the grid of `tin --grid` and writes it as one\n"
      "cloud-optimized GeoTIFF, in tiles of bounded memory: the points are binned on disk, each tile\n"
      "is triangulated with a margin that grows until every node's face is certain, so the heights\n"
      "equal those of the one-mesh grid. With --plan DIR only the bins and DIR/jobs.txt (one\n"
      "`dem-tile` line per tile) are written, for any job engine; --merge DIR joins the tiles.");
  command
      ->add_option("INPUT", arguments.inputs,
                   "files to read, as tin reads them; points of all files together")
      ->type_name("");
  AddImportOptions(*command, arguments.import);
  // Given twice, the last one counts instead of being an error.
  command->add_option("-o,--output", arguments.output, "the GeoTIFF to write")
      ->type_name("OUTPUT.tif")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  AddText(*command, "--resolution", arguments.resolution, "R", "grid spacing, greater than 0");
  AddText(*command, "--nodata", arguments.noData, "V", "height of nodes outside the TIN (default -9999)");
  AddText(*command, "--lower-left", arguments.lowerLeft, "X,Y",
          "grid corners, both or neither (default: all points)");
  AddText(*command, "--upper-right", arguments.upperRight, "X,Y", "the other grid corner");
  AddText(*command, "--tile-size", arguments.tileSize, "METRES",
          "side of a tile in whole nodes (default: about 500 000 points a tile)");
  AddBreaklinesOption(*command, arguments.breaklines);
  AddFlag(*command, "--float32", arguments.float32, "store the heights as Float32 (default Float64)");
  AddText(*command, "--plan", arguments.plan, "DIR", "bin the inputs into DIR and write DIR/jobs.txt only");
  AddText(*command, "--merge", arguments.merge, "DIR", "join the finished tiles of the plan in DIR into -o");
  AddText(*command, "--resume", arguments.resume, "DIR",
          "make the tiles of the plan in DIR not made yet (a stopped run's OUTPUT.tif.parts), then merge "
          "into -o");
  // Read as an integer by the option parser, which refuses other text; 0 and negative numbers pass
  // it and are refused in RunDem.
  command->add_option("--jobs", arguments.jobs, "worker processes (default: the processors)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  return command;
}

// Both the folder and at least one tile number are required, so RunDemTile does not have to deal
// with an empty list.
CLI::App* AddDemTileCommand(CLI::App& app, DemTileArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "dem-tile",
      "One line of a dem plan's jobs.txt: samples tile I of the plan in DIR into DIR/tiles/I.tif\n"
      "(several tiles one after the other when more numbers are given).");
  command->add_option("DIR", arguments.dir, "the folder of a `dem --plan`")->type_name("")->required();
  command->add_option("I", arguments.tiles, "the tiles' numbers")->type_name("")->required();
  AddFlag(*command, "--progress", arguments.progress,
          "print each tile's progress on stdout as lines \"TILE STEPS\", STEPS from 0 to 1000");
  return command;
}

}  // namespace varnelo::cli
