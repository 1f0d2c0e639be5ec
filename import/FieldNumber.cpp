/*
 * Converts a whole text field to a number in two stages: a quick scan that must consume every
 * character, then, for what it leaves unfinished, a check of the form before the general
 * conversion.
 */
#include "import/FieldNumber.h"

#include <cmath>

#include "support/NumberText.h"

namespace varnelo {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether [first, last) has the form DecimalValue reads.
bool IsDecimalForm(const char* p, const char* last) {
  if (p != last && (*p == '+' || *p == '-')) ++p;
  bool digits = false;
  while (p != last && IsDigit(*p)) ++p, digits = true;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) ++p, digits = true;
  }
  // Digits on either side of the point will do: "5." and ".5" pass, a lone "." or "+" does not.
  if (!digits) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (p == last || !IsDigit(*p)) return false;
    while (p != last && IsDigit(*p)) ++p;
  }
  return p == last;
}

}  // namespace

bool FieldNumber(const char* first, const char* last, double& value) {
  double plain = 0.0;
  if (first != last && ScanPlainDecimal(first, last, plain) == last) {
    value = plain;
    return true;
  }
  if (!IsDecimalForm(first, last)) return false;
  const double general = DecimalValue(first, last);
  if (!std::isfinite(general)) return false;
  value = general;
  return true;
}

}  // namespace varnelo
