#include "app/GeneralizeDlg.h"

#include <string>

#include "app/NumberText.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "workspace/SaveActions.h"

namespace varnelo {

namespace {

std::string GeneralizeInfoText(std::size_t polylines, std::int32_t original, const std::string& generalized) {
  return "Polylines: " + std::to_string(polylines) +
         "\n--------------------\nPoints in Polylines:\n  Original: " + std::to_string(original) +
         "\n  Generalized: " + generalized + "\n";
}

}  // namespace

CGeneralizeDlg::CGeneralizeDlg(Workspace& workspace)
    : TemplateDialog(GeneralizeTemplate()), m_workspace(workspace) {
  OnClicked(kIdGeneralizeClose, [this] { OnBnClickedClose(); });
  OnClicked(kIdGeneralizeSave, [this] { OnBnClickedSave(); });
}

CGeneralizeDlg::~CGeneralizeDlg() = default;

void CGeneralizeDlg::OnShowWindow(bool /*show*/) {
  UpdateControls();
}

void CGeneralizeDlg::UpdateControls() {
  SetChecked(kIdSkipOriginalLayer, m_workspace.m_skipOriginalLayer);
  SetItemText(kIdGeneralizeTolerance, FormatGeneral(m_workspace.m_generalizeTolerance));
  m_polylinePointCount = static_cast<std::int32_t>(PointsInPolylines(m_workspace.m_polylines));
  SetItemText(kIdGeneralizeInfo,
              GeneralizeInfoText(m_workspace.m_polylines.size(), m_polylinePointCount, "-"));
}

bool CGeneralizeDlg::ReadParameters() {
  m_workspace.m_skipOriginalLayer = IsChecked(kIdSkipOriginalLayer);
  const double tolerance = ReadNumber(ItemText(kIdGeneralizeTolerance));
  if (!(tolerance > 0.0)) {
    AppMessageBox("Generalize tolerance has to be greater than zero!");
    return false;
  }
  m_workspace.m_generalizeTolerance = tolerance;
  return true;
}

void CGeneralizeDlg::OnBnClickedClose() {
  ReadParameters();
  EndDialog(kResultOk);
}

}  // namespace varnelo

namespace varnelo {

void CGeneralizeDlg::OnBnClickedSave() {
  // Writes the loaded points and the polylines as they are now; reads no control.
  const std::optional<std::string> path = Prompts().AskSavePath(kDxfFilter, kDxfExtension);
  if (!path) return;
  for (const std::string& message : SaveGeneralizeResults(m_workspace, *path)) AppMessageBox(message);
}

}  // namespace varnelo
