/*
 * Reads the processor count once; an unknown count, reported as 0, means no helpers.
 */
#include "support/HelperThread.h"

namespace varnelo {

bool HasSpareProcessor() {
  static const bool spare = std::thread::hardware_concurrency() >= 2;
  return spare;
}

}  // namespace varnelo
