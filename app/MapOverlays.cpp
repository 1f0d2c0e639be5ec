#include "app/MapOverlays.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cmath>

namespace varnelo {

namespace {

constexpr int kMargin = 12;

}  // namespace

double RoundScaleLength(double maxLength) {
  if (!(maxLength > 0.0) || !std::isfinite(maxLength)) return 0.0;
  const double power = std::pow(10.0, std::floor(std::log10(maxLength)));
  for (const double step : {5.0, 2.0, 1.0}) {
    // A little slack: 10^k computed by pow may be a hair above an exact maxLength.
    if (step * power <= maxLength * (1.0 + 1e-12)) return step * power;
  }
  return power / 2.0;  // only when rounding put the power above maxLength
}

QString ScaleLengthText(double metres) {
  if (metres >= 1000.0) return QString::number(metres / 1000.0, 'g', 12) + QStringLiteral(" km");
  return QString::number(metres, 'g', 12) + QStringLiteral(" m");
}

void DrawScaleBar(QPainter& painter, const QRect& area, const View& view) {
  const double length = RoundScaleLength(area.width() / 5.0 * view.m_metresPerPixel);
  if (length <= 0.0) return;
  const int pixels = static_cast<int>(std::lround(length / view.m_metresPerPixel));
  const int left = area.left() + kMargin;
  const int baseline = area.bottom() - kMargin;
  const QString text = ScaleLengthText(length);
  const QFontMetrics metrics(painter.font());
  const QRect box(left - 4, baseline - metrics.height() - 10,
                  std::max(pixels, metrics.horizontalAdvance(text)) + 8, metrics.height() + 14);
  painter.save();
  painter.fillRect(box, QColor(255, 255, 255, 200));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(left, baseline, left + pixels, baseline);
  painter.drawLine(left, baseline - 5, left, baseline);
  painter.drawLine(left + pixels, baseline - 5, left + pixels, baseline);
  painter.setPen(Qt::black);
  painter.drawText(left, baseline - 6, text);
  painter.restore();
}

QString ReadoutNumber(double value) {
  return QString::number(value, 'f', 3);
}

}  // namespace varnelo
