#pragma once

namespace varnelo {

// The outcome message of a read stopped through its progress (the user cancelled the load).
inline constexpr const char* kReadCancelledText = "Loading cancelled";

}  // namespace varnelo
