#include "app/CreateDlg.h"

#include <string>

#include "app/NumberText.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "geometry/Predicates.h"
#include "workspace/SaveActions.h"

namespace varnelo {

namespace {

constexpr const char* kAllPoints = "All Points";

std::string CountsResetText(std::int32_t inputPoints) {
  return "Total Points:\n  Original: " + std::to_string(inputPoints) +
         "\n  Welded: -\n-------------------\nTIN:\n  Vertexes: -\n  Triangles: "
         "-\n-------------------\nGrid:\n"
         "  Rows: -\n  Columns: -\n  Total Points: -";
}

constexpr const char* kExtentsResetText =
    "Extents:\n  Lower Left\n    X: -\n    Y: -\n  Upper Right\n    X: -\n    Y: -\n";

}  // namespace

CCreateDlg::CCreateDlg(Workspace& workspace) : TemplateDialog(CreateTemplate()), m_workspace(workspace) {
  OnClicked(kIdCreateClose, [this] { OnBnClickedClose(); });
  OnClicked(kIdCreateGrid, [this] { OnBnClickedCreateGrid(); });
  OnClicked(kIdCreateSave, [this] { OnBnClickedSave(); });
}

CCreateDlg::~CCreateDlg() = default;

void CCreateDlg::OnShowWindow(bool /*show*/) {
  UpdateControls();
}

std::unique_ptr<CProgressDlg> CCreateDlg::NewProgressDlg() {
  return std::make_unique<CProgressDlg>();
}

void CCreateDlg::OnBnClickedCreateGrid() {
  EnableGridControls(IsChecked(kIdCreateGrid));
}

void CCreateDlg::OnBnClickedClose() {
  ReadParameters();
  EndDialog(kResultOk);
}

void CCreateDlg::OnBnClickedSave() {
  // Writes what the last Create run left in the workspace; reads no control.
  const std::optional<std::string> path = Prompts().AskSavePath(kDxfFilter, kDxfExtension);
  if (!path) return;
  for (const std::string& message : SaveTinResults(m_workspace, *path)) AppMessageBox(message);
}

void CCreateDlg::EnableGridControls(bool enable) {
  for (const int id : {kIdInvertZ, kIdSubstituteZeroZ, kIdGridResolution, kIdZeroZSubstitute,
                       kIdUpperRightLabel, kIdLowerLeftLabel, kIdXLabel, kIdYLabel, kIdResolutionLabel,
                       kIdGridExtentsBox, kIdLowerLeftX, kIdLowerLeftY, kIdUpperRightX, kIdUpperRightY}) {
    EnableItem(id, enable);
  }
}

void CCreateDlg::UpdateControls() {
  const Workspace& ws = m_workspace;
  SetChecked(kIdWeldPoints, ws.m_weldPoints);
  SetItemText(kIdWeldTolerance, FormatGeneral(ws.m_weldTolerance));
  SetItemText(kIdGridResolution, FormatGeneral(ws.m_gridResolution));
  SetChecked(kIdInvertZ, ws.m_invertZ);
  SetChecked(kIdSubstituteZeroZ, ws.m_substituteZeroZ);
  SetItemText(kIdZeroZSubstitute, FormatGeneral(ws.m_zeroZSubstitute));

  // Corners that nearly coincide stand for the extents of the whole TIN.
  if (IsNearlyEqual(ws.m_gridLowerLeft.x, ws.m_gridUpperRight.x, kNearAbs, kNearRel) &&
      IsNearlyEqual(ws.m_gridLowerLeft.y, ws.m_gridUpperRight.y, kNearAbs, kNearRel)) {
    for (const int id : {kIdLowerLeftX, kIdLowerLeftY, kIdUpperRightX, kIdUpperRightY})
      SetItemText(id, kAllPoints);
  } else {
    SetItemText(kIdLowerLeftX, FormatFixed2(ws.m_gridLowerLeft.x));
    SetItemText(kIdLowerLeftY, FormatFixed2(ws.m_gridLowerLeft.y));
    SetItemText(kIdUpperRightX, FormatFixed2(ws.m_gridUpperRight.x));
    SetItemText(kIdUpperRightY, FormatFixed2(ws.m_gridUpperRight.y));
  }

  SetChecked(kIdCreateGrid, ws.m_createGrid);
  EnableGridControls(ws.m_createGrid);

  m_inputPointCount = static_cast<std::int32_t>(PointCount(ws.m_points) + PointsInPolylines(ws.m_polylines));
  SetItemText(kIdCountsText, CountsResetText(m_inputPointCount));
  SetItemText(kIdExtentsText, kExtentsResetText);
}

bool CCreateDlg::ReadParameters() {
  Workspace& ws = m_workspace;
  ws.m_weldPoints = IsChecked(kIdWeldPoints);

  const double weldTolerance = ReadNumber(ItemText(kIdWeldTolerance));
  if (!(weldTolerance > 0.0)) {
    AppMessageBox("Weld tolerance has to be greater than zero!");
    return false;
  }
  ws.m_weldTolerance = weldTolerance;

  ws.m_createGrid = IsChecked(kIdCreateGrid);
  const double resolution = ReadNumber(ItemText(kIdGridResolution));
  if (!(resolution > 0.0)) {
    AppMessageBox("Grid resolution has to be greater than zero!");
    return false;
  }
  ws.m_gridResolution = resolution;

  ws.m_invertZ = IsChecked(kIdInvertZ);
  ws.m_substituteZeroZ = IsChecked(kIdSubstituteZeroZ);
  ws.m_zeroZSubstitute = ReadNumber(ItemText(kIdZeroZSubstitute));

  const int corners[] = {kIdLowerLeftX, kIdLowerLeftY, kIdUpperRightX, kIdUpperRightY};
  for (const int id : corners) {
    // One "All Points" keeps the stored corners, whatever the other edits hold.
    if (ItemText(id) == kAllPoints) return true;
  }
  ws.m_gridLowerLeft.x = ReadNumber(ItemText(kIdLowerLeftX));
  ws.m_gridLowerLeft.y = ReadNumber(ItemText(kIdLowerLeftY));
  ws.m_gridUpperRight.x = ReadNumber(ItemText(kIdUpperRightX));
  ws.m_gridUpperRight.y = ReadNumber(ItemText(kIdUpperRightY));
  if (ws.m_gridLowerLeft.x >= ws.m_gridUpperRight.x || ws.m_gridLowerLeft.y >= ws.m_gridUpperRight.y) {
    AppMessageBox("Grid corner points not correctly defined!");
    ws.m_gridLowerLeft.x = 0.0;
    ws.m_gridLowerLeft.y = 0.0;
    ws.m_gridUpperRight.x = 0.0;
    ws.m_gridUpperRight.y = 0.0;
    for (const int id : corners) SetItemText(id, kAllPoints);
    return false;
  }
  return true;
}

}  // namespace varnelo
