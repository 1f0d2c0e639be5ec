#pragma once

#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TemplateDialog.h"
#include "workspace/Workspace.h"

namespace varnelo::test {

// Shows a dialog modeless for a test (the shown hook fills the controls) and hides it again.
template <typename Dialog>
class Shown {
 public:
  template <typename... Args>
  explicit Shown(Args&... args) : m_dialog(args...) {
    m_dialog.Create(nullptr);
    m_dialog.show();
  }
  ~Shown() { m_dialog.hide(); }
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;

  Dialog& operator*() { return m_dialog; }
  Dialog* operator->() { return &m_dialog; }

 private:
  Dialog m_dialog;
};

inline void Click(TemplateDialog& dialog, int id) {
  QTest::mouseClick(dialog.Item(id), Qt::LeftButton);
}

// Two loaded points and polylines of 3 and 2 vertices, the second in layer "ORIGINAL".
inline void LoadSmallInput(Workspace& ws) {
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{0.0, 0.0, 1.0}));
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{10.0, 0.0, 2.0}));
  auto first = std::make_unique<Polyline25D>();
  first->m_layer = "0";
  for (const Vector3& v : {Vector3{0.0, 10.0, 3.0}, Vector3{5.0, 12.0, 4.0}, Vector3{10.0, 10.0, 5.0}}) {
    first->AppendVertex(v);
  }
  ws.m_polylines.push_back(std::move(first));
  auto second = std::make_unique<Polyline25D>();
  second->m_layer = "ORIGINAL";
  second->AppendVertex({3.0, 4.0, 6.0});
  second->AppendVertex({7.0, 5.0, 7.0});
  ws.m_polylines.push_back(std::move(second));
}

}  // namespace varnelo::test

namespace varnelo::test {

// An ASCII DXF drawing with the given entities in its ENTITIES section.
inline std::string DxfDrawing(const std::string& entities) {
  return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

inline std::string DxfPoint(double x, double y, double z, const std::string& layer = "0") {
  return "  0\nPOINT\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbPoint\n 10\n" + std::to_string(x) +
         "\n 20\n" + std::to_string(y) + "\n 30\n" + std::to_string(z) + "\n";
}

// A lightweight polyline at one elevation.
inline std::string DxfPolyline(const std::vector<std::pair<double, double>>& xy, double z,
                               const std::string& layer = "0") {
  std::string text = "  0\nLWPOLYLINE\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbPolyline\n 90\n" +
                     std::to_string(xy.size()) + "\n 70\n0\n 43\n0.0\n 38\n" + std::to_string(z) + "\n";
  for (const auto& [x, y] : xy) text += " 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n";
  return text;
}

}  // namespace varnelo::test
