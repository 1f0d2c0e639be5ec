#pragma once

namespace varnelo {

// The value of a field of a text source that is one decimal number and nothing else: an
// optional sign, digits with at most one "." among them (at least one digit), an optional
// exponent. Correctly rounded and independent of the locale. False, leaving value as it was,
// for any other text and for a number beyond the range of a double.
bool FieldNumber(const char* first, const char* last, double& value);

}  // namespace varnelo
