#pragma once

#include <QString>

#include "render/View.h"

class QPainter;
class QRect;

namespace varnelo {

// The longest round length (1, 2 or 5 times a power of ten) not above maxLength; 0 when
// maxLength is not positive and finite.
double RoundScaleLength(double maxLength);

// A length for the scale bar: "500 m", "2 km", "0.5 m".
QString ScaleLengthText(double metres);

// The scale bar in the lower-left corner of `area`: a round length at most a fifth of the
// area's width long, with its length written above it.
void DrawScaleBar(QPainter& painter, const QRect& area, const View& view);

// A coordinate or height as the status bar shows it: three decimals, "." whatever the locale.
QString ReadoutNumber(double value);

}  // namespace varnelo
