#include "geometry/NumberText.h"

#include <charconv>

namespace varnelo {

char* AppendFixed6(char* out, double v) {
  // The library's fixed form rounds exactly (ties to even, as glibc's printf) and spells the
  // special values as printf does: "nan", "-nan", "inf", "-inf".
  return std::to_chars(out, out + kFixed6MaxChars, v, std::chars_format::fixed, 6).ptr;
}

}  // namespace varnelo
