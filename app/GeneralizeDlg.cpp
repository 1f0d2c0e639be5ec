/*
 * Moves two generalization settings between the controls and the workspace, thins the workspace's
 * polylines and saves the result. Generalize and Close both store the fields first; Save does not.
 * Since the thinning changes the polylines themselves, a second run starts from those already
 * thinned.
 */
#include "app/GeneralizeDlg.h"

#include <memory>
#include <string>
#include <vector>

#include "app/ProgressDlg.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "workspace/DialogTexts.h"
#include "workspace/GeneralizeAction.h"
#include "workspace/SaveActions.h"

namespace varnelo {

CGeneralizeDlg::CGeneralizeDlg(Workspace& workspace)
    : TemplateDialog(GeneralizeTemplate()), m_workspace(workspace) {
  OnClicked(kIdGeneralize, [this] { OnBnClickedGeneralize(); });
  OnClicked(kIdGeneralizeClose, [this] { OnBnClickedClose(); });
  OnClicked(kIdGeneralizeSave, [this] { OnBnClickedSave(); });
}

CGeneralizeDlg::~CGeneralizeDlg() = default;

void CGeneralizeDlg::OnShowWindow(bool /*show*/) {
  UpdateControls();
}

// Overwrites typed text with the stored values and recounts the points, so it also serves to drop
// a refused tolerance.
void CGeneralizeDlg::UpdateControls() {
  const GeneralizeFields fields = ShowGeneralizeParameters(m_workspace);
  SetChecked(kIdSkipOriginalLayer, fields.skipOriginalLayer);
  SetItemText(kIdGeneralizeTolerance, fields.tolerance);
  m_polylinePointCount = PolylinePointCount(m_workspace);
  SetItemText(kIdGeneralizeInfo, GeneralizeInfoText(static_cast<std::int32_t>(m_workspace.m_polylines.size()),
                                                    m_polylinePointCount));
}

bool CGeneralizeDlg::ReadParameters() {
  const GeneralizeFields fields{IsChecked(kIdSkipOriginalLayer), ItemText(kIdGeneralizeTolerance)};
  std::string message;
  if (ReadGeneralizeParameters(m_workspace, fields, message)) return true;
  AppMessageBox(message);
  return false;
}

void CGeneralizeDlg::OnBnClickedGeneralize() {
  if (!ReadParameters()) {
    UpdateControls();  // the edit shows the stored tolerance again
    return;
  }
  // Has to run before the thinning: it keeps the point count from before, which the info text then
  // shows beside the new one.
  UpdateControls();
  GeneralizeCounts counts;
  {
    // The block keeps the action mark just for the thinning itself.
    const ActionInProgress running;
    counts = RunGeneralize(m_workspace);
  }
  SetItemText(kIdGeneralizeInfo,
              GeneralizeInfoText(counts.polylines, m_polylinePointCount, counts.generalized));
}

// A refused tolerance brings its message, but the dialog still ends.
void CGeneralizeDlg::OnBnClickedClose() {
  ReadParameters();
  EndDialog(kResultOk);
}

void CGeneralizeDlg::OnBnClickedSave() {
  // Writes the loaded points and the polylines as they are now; reads no control.
  const std::optional<std::string> path = Prompts().AskSavePath(kDxfFilter, kDxfExtension);
  if (!path) return;
  std::vector<std::string> messages;
  {
    // The block closes the progress window and ends the action before the messages open.
    const ActionInProgress saving;
    ShownProgress progress(std::make_unique<CProgressDlg>(), *this);
    messages = SaveGeneralizeResults(m_workspace, *path, progress.SaveJob(kSavingStatus));
  }
  for (const std::string& message : messages) AppMessageBox(message);
}

}  // namespace varnelo
