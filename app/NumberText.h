#pragma once

#include <string>
#include <string_view>

namespace varnelo {

// Numbers in the dialogs, independent of the user's locale: "." is always the separator.

// As printf's "%lg": general format, six significant digits.
std::string FormatGeneral(double value);
// As printf's "%.2lf": fixed point, two decimals.
std::string FormatFixed2(double value);
// As atof reads text: leading white space skipped, the longest leading decimal number
// (sign, digits, ".", digits, exponent) taken, the rest ignored; 0 when there is none.
double ReadNumber(std::string_view text);

}  // namespace varnelo
