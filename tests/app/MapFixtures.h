#pragma once

// The map view's test data and the events its tests send.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWheelEvent>
#include <cmath>

#include "app/MapView.h"
#include "workspace/Workspace.h"

namespace varnelo::test {

inline constexpr double kX0 = 500000.0;
inline constexpr double kY0 = 5000000.0;

// A 100 m square at survey coordinates in two faces with different slopes:
//   (0,100) z 50 ---- (100,100) z 40
//        |  lower-left   /  |
//        |  face       /    |       lower-right face: z = 10 + 0.1 x + 0.2 y
//        |           /      |       upper-left face:  z = 10 - 0.1 x + 0.4 y
//   (0,0) z 10 ---- (100,0) z 20
inline double SquareHeight(double x, double y) {
  return y < x ? 10.0 + 0.1 * x + 0.2 * y : 10.0 - 0.1 * x + 0.4 * y;
}

inline void AddSquareTin(Workspace& ws) {
  Mesh25D& mesh = ws.m_mesh;
  Vertex25D* a = mesh.AddVertex(kX0, kY0, 10.0);
  Vertex25D* b = mesh.AddVertex(kX0 + 100, kY0, 20.0);
  Vertex25D* c = mesh.AddVertex(kX0 + 100, kY0 + 100, 40.0);
  Vertex25D* d = mesh.AddVertex(kX0, kY0 + 100, 50.0);
  mesh.AddFace(a, b, c);
  mesh.AddFace(a, c, d);
}

// The map view on a workspace, shown at a fixed size with its picture drawn.
class ShownMap {
 public:
  explicit ShownMap(const Workspace& ws) : m_window(ws) {
    m_window.resize(700, 500);
    m_window.show();
    QCoreApplication::processEvents();
    m_window.Canvas()->RenderNow();
  }
  ~ShownMap() { m_window.hide(); }
  ShownMap(const ShownMap&) = delete;
  ShownMap& operator=(const ShownMap&) = delete;

  CMapViewWnd& Window() { return m_window; }
  CMapCanvas& Canvas() { return *m_window.Canvas(); }
  const View& CurrentView() { return Canvas().CurrentView(); }
  // The pixel whose centre is nearest the world point (metres from the square's corner).
  QPoint PixelOf(double x, double y) {
    const PixelPoint p = CurrentView().WorldToPixel(kX0 + x, kY0 + y);
    return QPoint(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
  }

 private:
  CMapViewWnd m_window;
};

inline void SendWheel(QWidget* widget, QPoint at, int angle) {
  QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline WorldPoint WorldAt(const View& view, QPoint at) {
  return view.PixelToWorld(at.x(), at.y());
}

}  // namespace varnelo::test
