// varnelo-cli: the processing of the desktop program on the command line.
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "support/HeapTuning.h"

int main(int argc, char** argv) {
  varnelo::TuneHeapForLargeData();
  return varnelo::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
