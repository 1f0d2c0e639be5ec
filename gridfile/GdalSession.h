#pragma once

#include <gdal_priv.h>

#include <memory>
#include <string>

namespace varnelo {

struct CloseGdalDataset {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using GdalDataset = std::unique_ptr<GDALDataset, CloseGdalDataset>;

// Keeps GDAL's messages off the terminal while it is in scope; the last one is kept for
// the caller to report. GDAL's handler stack is per thread.
class QuietGdalErrors {
 public:
  QuietGdalErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  QuietGdalErrors(const QuietGdalErrors&) = delete;
  QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;

  static bool Failed() { return CPLGetLastErrorType() >= CE_Failure; }
  // GDAL's text, or what to say when it left none.
  static std::string Text(const char* fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message != nullptr && *message != '\0' ? std::string(message) : std::string(fallback);
  }
};

// Registers GDAL's drivers once per program.
void RegisterGdalDrivers();

}  // namespace varnelo
