/*
 * Concurrent callers wait until the first one's driver registration has finished.
 */
#include "gridfile/GdalSession.h"

#include <mutex>

namespace varnelo {

void RegisterGdalDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

}  // namespace varnelo
