#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace varnelo::bench
