#include "app/MapOverlays.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cmath>

#include "render/RgbaImage.h"

namespace varnelo {

namespace {

constexpr int kMargin = 12;
constexpr int kLegendBarWidth = 16;
constexpr int kLegendBarHeight = 160;

QColor ColourOf(std::uint32_t pixel) {
  return QColor(static_cast<int>(RedOf(pixel)), static_cast<int>(GreenOf(pixel)),
                static_cast<int>(BlueOf(pixel)));
}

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

void DrawRampLegend(QPainter& painter, const QRect& area, const ColourRamp& ramp, double minZ, double maxZ) {
  QImage bar(1, kLegendBarHeight, QImage::Format_RGB32);
  for (int y = 0; y < kLegendBarHeight; ++y) {
    const double share = 1.0 - (y + 0.5) / kLegendBarHeight;
    bar.setPixelColor(0, y, ColourOf(ramp.Colour(minZ + share * (maxZ - minZ))));
  }
  const QString top = ReadoutNumber(maxZ);
  const QString bottom = ReadoutNumber(minZ);
  const QFontMetrics metrics(painter.font());
  const int textWidth = std::max(metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom));
  const int boxWidth = kLegendBarWidth + textWidth + 18;
  const int boxHeight = kLegendBarHeight + metrics.height() + 8;
  const QRect box(area.right() - kMargin - boxWidth, area.bottom() - kMargin - boxHeight, boxWidth,
                  boxHeight);
  const QRect barRect(box.left() + 6, box.top() + metrics.height() / 2 + 4, kLegendBarWidth,
                      kLegendBarHeight);
  painter.save();
  painter.fillRect(box, QColor(255, 255, 255, 200));
  painter.drawImage(barRect, bar);
  painter.setPen(Qt::black);
  painter.drawRect(barRect.adjusted(0, 0, -1, -1));
  const int textLeft = barRect.right() + 6;
  painter.drawText(textLeft, barRect.top() + metrics.ascent() / 2, top);
  painter.drawText(textLeft, barRect.bottom() + metrics.ascent() / 2, bottom);
  painter.restore();
}

QString ReadoutNumber(double value) {
  return QString::number(value, 'f', 3);
}

}  // namespace varnelo
