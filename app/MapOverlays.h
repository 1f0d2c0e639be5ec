#pragma once

#include <QRect>
#include <QString>

#include "render/View.h"

class QFontMetrics;
class QPainter;

namespace varnelo {

// The longest round length (1, 2 or 5 times a power of ten) not above maxLength; 0 when
// maxLength is not positive and finite.
double RoundScaleLength(double maxLength);

// A length for the scale bar: "500 m", "2 km", "0.5 m".
QString ScaleLengthText(double metres);

// Where the scale bar's parts go: the bar along `baseline` from `left`, `pixels` long, with a
// tick rising at each end; its length written above the ticks, clear of them whatever the
// font; a pale box behind both.
struct ScaleBarLayout {
  double length = 0.0;  // in metres; 0 when there is no bar
  QString text;
  int left = 0;
  int baseline = 0;
  int pixels = 0;
  QRect barRect;   // every pixel the bar and its ticks touch
  QRect textRect;  // the text's line, ascent to descent
  QRect box;
};

// The scale bar in the lower-left corner of `area`: a round length at most a fifth of the
// area's width long, its text in the font of `metrics`.
ScaleBarLayout LayoutScaleBar(const QRect& area, const View& view, const QFontMetrics& metrics);

// Draws the scale bar of LayoutScaleBar with the painter's font.
void DrawScaleBar(QPainter& painter, const QRect& area, const View& view);

// A coordinate or height as the status bar shows it: three decimals, "." whatever the locale.
QString ReadoutNumber(double value);

}  // namespace varnelo
