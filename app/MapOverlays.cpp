#include "app/MapOverlays.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace varnelo {

namespace {

constexpr int kMargin = 12;
constexpr int kTick = 5;        // how far the end ticks rise above the bar
constexpr int kBarPen = 2;      // the bar's and the ticks' width
constexpr int kTextGap = 3;     // between the text's lowest pixel and the ticks' tops
constexpr int kBoxPadding = 4;  // around bar and text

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

ScaleBarLayout LayoutScaleBar(const QRect& area, const View& view, const QFontMetrics& metrics) {
  ScaleBarLayout layout;
  layout.length = RoundScaleLength(area.width() / 5.0 * view.m_metresPerPixel);
  if (layout.length <= 0.0) return layout;
  layout.pixels = static_cast<int>(std::lround(layout.length / view.m_metresPerPixel));
  layout.text = ScaleLengthText(layout.length);
  layout.left = area.left() + kMargin;
  layout.baseline = area.bottom() - kMargin;
  // A pen kBarPen wide along a line covers the rows and columns up to kBarPen / 2 either side.
  const int reach = kBarPen / 2 + 1;
  const int ticksTop = layout.baseline - kTick;
  layout.barRect = QRect(QPoint(layout.left - reach, ticksTop - reach),
                         QPoint(layout.left + layout.pixels + reach, layout.baseline + reach));
  const int textBottom = layout.barRect.top() - kTextGap;
  layout.textRect = QRect(layout.left, textBottom - metrics.height() + 1,
                          metrics.horizontalAdvance(layout.text), metrics.height());
  layout.box =
      layout.barRect.united(layout.textRect).adjusted(-kBoxPadding, -kBoxPadding, kBoxPadding, kBoxPadding);
  return layout;
}

void DrawScaleBar(QPainter& painter, const QRect& area, const View& view) {
  const QFontMetrics metrics(painter.font());
  const ScaleBarLayout bar = LayoutScaleBar(area, view, metrics);
  if (bar.length <= 0.0) return;
  painter.save();
  painter.fillRect(bar.box, QColor(255, 255, 255, 200));
  painter.setPen(QPen(Qt::black, kBarPen));
  const int right = bar.left + bar.pixels;
  painter.drawLine(bar.left, bar.baseline, right, bar.baseline);
  painter.drawLine(bar.left, bar.baseline - kTick, bar.left, bar.baseline);
  painter.drawLine(right, bar.baseline - kTick, right, bar.baseline);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(bar.textRect.left(), bar.textRect.top() + metrics.ascent()), bar.text);
  painter.restore();
}

QString ReadoutNumber(double value) {
  return QString::number(value, 'f', 3);
}

}  // namespace varnelo
