#include "app/CreateDlg.h"

#include <QString>
#include <QWidget>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "workspace/CreateAction.h"
#include "workspace/CreateParameters.h"
#include "workspace/DialogNumbers.h"
#include "workspace/DialogTexts.h"
#include "workspace/GridRaster.h"
#include "workspace/SaveActions.h"

namespace varnelo {

CCreateDlg::CCreateDlg(Workspace& workspace) : TemplateDialog(CreateTemplate()), m_workspace(workspace) {
  OnClicked(kIdCreateClose, [this] { OnBnClickedClose(); });
  OnClicked(kIdCreate, [this] { OnBnClickedCreate(); });
  OnClicked(kIdCreateSave, [this] { OnBnClickedSave(); });
  OnClicked(kIdCreateGrid, [this] { OnBnClickedCreateGrid(); });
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

void CCreateDlg::OnBnClickedCreate() {
  // The progress window lets events through while the run works: none may end this dialog
  // or the progress window, or start another action. Every way out closes the progress
  // window and hands the keyboard back to this dialog.
  const ActionInProgress running;
  ShownProgress progress(NewProgressDlg(), *this);
  if (!progress.IsShown()) return;

  if (!ReadParameters()) {
    progress.Close();
    UpdateControls();  // a rejected text gives way to the stored value
    return;
  }
  UpdateControls();
  if (!IsInputLoaded(m_workspace)) {
    AppMessageBox(kInputNotLoadedMessage);
    progress.Close();
    return;
  }
  const bool created = RunCreate(m_workspace, m_gridRows, m_gridColumns, *progress, m_seed).has_value();
  if (created) {
    SetItemText(kIdCountsText, CreateCountsText(m_inputPointCount, m_workspace, m_gridRows, m_gridColumns));
    SetItemText(kIdExtentsText, CreateExtentsText(m_workspace.m_mesh));
    const std::optional<ConstraintCounts>& breaklines = m_workspace.m_breaklineCounts;
    SetItemText(kIdBreaklinesText, breaklines ? BreaklineCountsText(*breaklines) : "");
  } else {
    // The extents pane keeps the dashes the run started with: the run made no extents.
    SetItemText(kIdCountsText, kCreateCancelledText);
  }
  progress.Close();
  // A misspelt layer makes no breakline and no error of the build: the user hears of it.
  const std::vector<std::string> missing =
      LayersWithoutPolylines(m_workspace.m_polylines, m_workspace.m_breaklineLayers);
  if (created && !missing.empty()) AppMessageBox(LayersWithoutPolylinesText(missing));
}

void CCreateDlg::OnBnClickedSave() {
  // Writes what the last Create run left in the workspace; reads no control.
  const std::optional<std::string> path = Prompts().AskSavePath(kDxfFilter, kDxfExtension);
  if (!path) return;
  std::vector<std::string> messages;
  {
    const ActionInProgress saving;
    ShownProgress progress(NewProgressDlg(), *this);
    FileProgress* job = progress.SaveJob(kSavingStatus);
    messages = SaveTinResults(m_workspace, *path, job);
    if (job == nullptr || !job->Cancelled()) {
      for (std::string& message : SaveGridRastersBeside(m_workspace, *path, IsChecked(kIdWriteGeoTiff),
                                                        IsChecked(kIdWriteAsciiGrid))) {
        messages.push_back(std::move(message));
      }
    }
  }
  for (const std::string& message : messages) AppMessageBox(message);
}

void CCreateDlg::EnableGridControls(bool enable) {
  for (const int id :
       {kIdInvertZ, kIdSubstituteZeroZ, kIdGridResolution, kIdZeroZSubstitute, kIdUpperRightLabel,
        kIdLowerLeftLabel, kIdXLabel, kIdYLabel, kIdResolutionLabel, kIdGridExtentsBox, kIdLowerLeftX,
        kIdLowerLeftY, kIdUpperRightX, kIdUpperRightY, kIdNoDataOutside, kIdNoDataValue}) {
    EnableItem(id, enable);
  }
}

void CCreateDlg::UpdateControls() {
  const CreateFields fields = ShowCreateParameters(m_workspace);
  SetChecked(kIdWeldPoints, fields.weldPoints);
  SetItemText(kIdWeldTolerance, fields.weldTolerance);
  SetItemText(kIdBreaklineLayers, fields.breaklineLayers);
  if (QWidget* layers = Item(kIdBreaklineLayers)) {
    layers->setToolTip(QString::fromStdString(PolylineLayersText(m_workspace.m_polylines)));
  }
  SetItemText(kIdGridResolution, fields.gridResolution);
  SetChecked(kIdInvertZ, fields.invertZ);
  SetChecked(kIdSubstituteZeroZ, fields.substituteZeroZ);
  SetItemText(kIdZeroZSubstitute, fields.zeroZSubstitute);
  SetItemText(kIdLowerLeftX, fields.lowerLeftX);
  SetItemText(kIdLowerLeftY, fields.lowerLeftY);
  SetItemText(kIdUpperRightX, fields.upperRightX);
  SetItemText(kIdUpperRightY, fields.upperRightY);
  SetChecked(kIdCreateGrid, fields.createGrid);
  EnableGridControls(fields.createGrid);
  SetChecked(kIdNoDataOutside, m_workspace.m_gridNoData.has_value());
  SetItemText(kIdNoDataValue, m_workspace.m_gridNoData ? FormatGeneral(*m_workspace.m_gridNoData) : "");

  m_inputPointCount = InputPointCount(m_workspace);
  SetItemText(kIdCountsText, CreateCountsText(m_inputPointCount));
  SetItemText(kIdExtentsText, CreateExtentsText());
  SetItemText(kIdBreaklinesText, "");
}

bool CCreateDlg::ReadParameters() {
  CreateFields fields;
  fields.weldPoints = IsChecked(kIdWeldPoints);
  fields.weldTolerance = ItemText(kIdWeldTolerance);
  fields.breaklineLayers = ItemText(kIdBreaklineLayers);
  fields.createGrid = IsChecked(kIdCreateGrid);
  fields.gridResolution = ItemText(kIdGridResolution);
  fields.invertZ = IsChecked(kIdInvertZ);
  fields.substituteZeroZ = IsChecked(kIdSubstituteZeroZ);
  fields.zeroZSubstitute = ItemText(kIdZeroZSubstitute);
  fields.lowerLeftX = ItemText(kIdLowerLeftX);
  fields.lowerLeftY = ItemText(kIdLowerLeftY);
  fields.upperRightX = ItemText(kIdUpperRightX);
  fields.upperRightY = ItemText(kIdUpperRightY);

  std::string message;
  if (ReadCreateParameters(m_workspace, fields, message)) return ReadNoData();
  AppMessageBox(message);
  // Rejected corners come back as "All Points"; the other edits keep what was typed.
  SetItemText(kIdLowerLeftX, fields.lowerLeftX);
  SetItemText(kIdLowerLeftY, fields.lowerLeftY);
  SetItemText(kIdUpperRightX, fields.upperRightX);
  SetItemText(kIdUpperRightY, fields.upperRightY);
  return false;
}

bool CCreateDlg::ReadNoData() {
  if (!IsChecked(kIdNoDataOutside)) {
    m_workspace.m_gridNoData.reset();
    return true;
  }
  const std::optional<double> value = ReadWholeNumber(ItemText(kIdNoDataValue));
  if (!value || !std::isfinite(*value)) {
    AppMessageBox(kNoDataMessage);
    return false;
  }
  m_workspace.m_gridNoData = value;
  return true;
}

}  // namespace varnelo
