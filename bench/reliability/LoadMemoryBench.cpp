// Memory during a load follows the objects read, not the file size: a file of nothing but
// comments (1 GB by default; VARNELO_BENCH_COMMENT_MB sets the size) loads with the peak
// resident size barely above where it started. Reports the file size and the growth of
// the peak; fails when the growth passes 64 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace {

// A field of /proc/self/status in kB.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

// Starts the peak resident size afresh at the current size.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string MakeCommentFile(long megabytes) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path =
      std::string(dir != nullptr ? dir : "/tmp") + "/varnelo-comments-" + std::to_string(getpid()) + ".dxf";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return {};
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += "999\nsurveyed with care, checked twice, nothing to read here\n";
  chunk.resize(1u << 20);
  chunk.back() = '\n';
  bool ok = true;
  for (long i = 0; i < megabytes && ok; ++i)
    ok = std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    return {};
  }
  return path;
}

void BM_LoadComments(benchmark::State& state) {
  const char* size = std::getenv("VARNELO_BENCH_COMMENT_MB");
  const long megabytes = size != nullptr ? std::atol(size) : 1024;
  const std::string path = MakeCommentFile(megabytes);
  if (path.empty()) {
    state.SkipWithError("cannot write the comment file");
    return;
  }
  long growthKb = 0;
  for (auto _ : state) {
    ResetPeak();
    const long before = StatusKb("VmRSS");
    varnelo::Workspace ws;
    const varnelo::LoadOutcome outcome = varnelo::LoadInputData(ws, path);
    benchmark::DoNotOptimize(outcome.pointsOk);
    growthKb = std::max(growthKb, StatusKb("VmHWM") - before);
  }
  std::remove(path.c_str());
  state.counters["file_MB"] = static_cast<double>(megabytes);
  state.counters["peak_growth_MB"] = static_cast<double>(growthKb) / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * megabytes * (1 << 20) * 2);
  if (growthKb > 64 * 1024) state.SkipWithError("memory grew with the file size");
}
BENCHMARK(BM_LoadComments)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
