#pragma once

#include <optional>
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

// The number that makes up the whole text, in ReadNumber's syntax: nothing when there is
// anything before or after it (white space included) or when it overflows. For typed
// arguments, where "1.5x" is a mistake rather than 1.5.
std::optional<double> ReadWholeNumber(std::string_view text);

}  // namespace varnelo
