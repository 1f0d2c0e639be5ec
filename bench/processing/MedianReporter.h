#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/processing/TinBenchSupport.h"

namespace varnelo::bench {

// The console's report, keeping the real time of every run by its name ("Ours/1000000") so
// that a comparison can print the ratio of the medians at the end.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) m_times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median real time of the runs of that name, 0 for none.
  double Median(const std::string& name) const {
    const auto found = m_times.find(name);
    return found == m_times.end() ? 0.0 : MedianOf(found->second);
  }

 private:
  std::map<std::string, std::vector<double>> m_times;
};

// Runs a TIN build and a step that follows it, one iteration a run, and prints the step's
// median time as a share of the build's against its goal. `label` names the step in that line.
inline int RunAgainstTinBuild(int argc, char** argv, void (*tinBuild)(benchmark::State&), const char* name,
                              const char* label, void (*step)(benchmark::State&), double goal) {
  benchmark::RegisterBenchmark("TinBuild", tinBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark(name, step)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double tin = reporter.Median("TinBuild/iterations:1");
  const double measured = reporter.Median(std::string(name) + "/iterations:1");
  if (tin > 0.0 && measured > 0.0)
    std::printf("\n%s %.1f ms, TIN build %.1f ms: %s/TIN %.3f (goal <= %g)\n", label, measured, tin, label,
                measured / tin, goal);
  benchmark::Shutdown();
  return 0;
}

}  // namespace varnelo::bench
