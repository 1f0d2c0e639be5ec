#pragma once

#include <QTest>
#include <memory>
#include <string>

#include "app/TemplateDialog.h"
#include "workspace/Workspace.h"

namespace varnelo::test {

// Shows a dialog modeless for a test (the shown hook fills the controls) and hides it again.
template <typename Dialog>
class Shown {
 public:
  explicit Shown(Workspace& ws) : m_dialog(ws) {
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
