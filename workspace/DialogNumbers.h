#pragma once

#include <string>
#include <string_view>

namespace varnelo {

// How the processing dialogs show and read numbers, the same in every locale.

// As "%lg": six significant digits, trailing zeros dropped, exponent form ("1e+06",
// "1e-05") when the decimal exponent is below -4 or at least 6.
std::string FormatGeneral(double value);

// As "%.2lf": fixed point with two decimals.
std::string FormatFixed2(double value);

// As atof reads a text: leading white space skipped, then the longest leading decimal
// number (sign, digits, ".", digits, exponent); 0 when there is none. "." is always the
// decimal separator, so "0,5" reads as 0.
double ReadNumber(std::string_view text);

}  // namespace varnelo
