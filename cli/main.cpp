// varnelo-cli: the processing of the desktop program on the command line.
#include <string>
#include <vector>

#include "cli/CommandLine.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A load creates up to millions of small objects and a few growing arrays: keep the
  // arrays in the heap, where their old blocks get reused, and grow it in large steps.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  return varnelo::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
