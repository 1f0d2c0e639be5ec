/*
 * Passes the hint through madvise and ignores its result, since a refusal leaves the memory
 * usable.
 */
#include "support/HugePageAllocator.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace varnelo {

void AdviseHugePages(void* memory, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(memory, bytes, MADV_HUGEPAGE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace varnelo
