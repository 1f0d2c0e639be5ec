/*
 * Sets process-wide glibc malloc parameters; with other C libraries the function does nothing.
 */
#include "support/HeapTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnelo {

void TuneHeapForLargeData() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace varnelo
