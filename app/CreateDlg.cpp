/*
 * Links the controls of the Create dialog with the workspace that its runs and saves work on.
 * UpdateControls copies the workspace into the fields and blanks the result panes; ReadParameters
 * goes the other way and stops at the first refusal with a message. Create reads, refills, runs
 * and then fills the panes, so the order of those steps matters. Save works on what the workspace
 * holds and does not take in the parameter fields first. An ActionInProgress object marks the
 * workspace as taken while a run or a save is at work.
 */
#include "app/CreateDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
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
#include "workspace/TrimFields.h"

namespace varnelo {

namespace {

// Kept free between the counts' text and the extents pane.
constexpr int kPaneGap = 4;

}  // namespace

std::string SavedFilesText(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  const std::filesystem::path first(paths.front());
  std::string text = "Saved:\n" + first.filename().string();
  if (paths.size() == 1) return text;
  text += "\n+";
  for (std::size_t i = 1; i < paths.size(); ++i) {
    const std::filesystem::path other(paths[i]);
    // An extension alone is clear only for a file with the folder and stem of the first one, so
    // both must match.
    const bool beside = other.parent_path() == first.parent_path() && other.stem() == first.stem();
    text += " " + (beside ? other.extension().string() : other.filename().string());
  }
  return text;
}

// The dialog keeps a reference, so the workspace must outlive it.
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

// Only greys or frees the grid fields; the box itself reaches the workspace when ReadParameters
// next runs.
void CCreateDlg::OnBnClickedCreateGrid() {
  EnableGridControls(IsChecked(kIdCreateGrid));
}

// The result of the read is not looked at: a refused field brings its message and the dialog ends
// all the same.
void CCreateDlg::OnBnClickedClose() {
  ReadParameters();
  EndDialog(kResultOk);
}

void CCreateDlg::OnBnClickedCreate() {
  // The progress window lets events through while the run works: none may end this dialog
  // or the progress window, or start another action. Every way out closes the progress
  // window and hands the keyboard back to this dialog.
  const ActionInProgress running;
  // Declared after the action mark and so destroyed before it: the action ends only once the
  // progress window is gone.
  ShownProgress progress(NewProgressDlg(), *this);
  if (!progress.IsShown()) return;

  if (!ReadParameters()) {
    progress.Close();
    UpdateControls();  // a rejected text gives way to the stored value
    return;
  }
  // Must come before the run: it blanks the panes of an earlier run and renews m_inputPointCount,
  // which the counts text below needs.
  UpdateControls();
  if (!IsInputLoaded(m_workspace)) {
    AppMessageBox(kInputNotLoadedMessage);
    progress.Close();
    return;
  }
  // An empty result means no new TIN, and the counts pane then says that the run was cancelled.
  const bool created = RunCreate(m_workspace, m_gridRows, m_gridColumns, *progress, m_seed).has_value();
  if (created) {
    SetCountsText(CreateCountsText(m_inputPointCount, m_workspace, m_gridRows, m_gridColumns));
    SetItemText(kIdExtentsText, CreateExtentsText(m_workspace.m_mesh));
    const std::optional<ConstraintCounts>& breaklines = m_workspace.m_breaklineCounts;
    const std::optional<DrapeCounts>& draped = m_workspace.m_drapeCounts;
    std::string text = breaklines ? BreaklineCountsText(*breaklines) : "";
    // The drape counts go on a line of their own, with the line break left out when no breakline
    // counts stand above them.
    if (draped) text += (text.empty() ? "" : "\n") + DrapeCountsText(*draped);
    SetItemText(kIdBreaklinesText, text);
    SetItemText(kIdTrimText, m_workspace.m_trimCounts ? TrimCountsText(*m_workspace.m_trimCounts) : "");
  } else {
    // The extents pane keeps the dashes the run started with: the run made no extents.
    SetCountsText(kCreateCancelledText, true);
  }
  progress.Close();
  // The action mark is still alive here, so a CMapCanvas told of the new data from this call only
  // notes the change and takes it when the run ends.
  if (created && m_created) m_created();
  // A misspelt layer makes no breakline and no error of the build: the user hears of it.
  std::vector<std::string> named = m_workspace.m_breaklineLayers;
  // The three layer lists are joined so that one message can name the missing layers of them all.
  named.insert(named.end(), m_workspace.m_drapeLayers.begin(), m_workspace.m_drapeLayers.end());
  named.insert(named.end(), m_workspace.m_softLayers.begin(), m_workspace.m_softLayers.end());
  const std::vector<std::string> missing = LayersWithoutPolylines(m_workspace.m_polylines, named);
  if (created && !missing.empty()) AppMessageBox(LayersWithoutPolylinesText(missing));
  const std::string noRings = NoBoundaryRingsText(m_workspace);
  if (created && !noRings.empty()) AppMessageBox(noRings);
}

// The parameter fields are not stored first, so edits made since the last Create have no part in
// what is saved.
void CCreateDlg::OnBnClickedSave() {
  // Writes what the last Create run left in the workspace; reads no control.
  const std::optional<std::string> path = Prompts().AskSavePath(kDxfFilter, kDxfExtension);
  if (!path) return;
  std::vector<std::string> messages;
  std::vector<std::string> written;
  {
    // This block ends the action and takes down the progress window before any message box opens.
    const ActionInProgress saving;
    ShownProgress progress(NewProgressDlg(), *this);
    FileProgress* job = progress.SaveJob(kSavingStatus);
    messages = SaveTinResults(m_workspace, *path, job, &written);
    // Without a job there is nothing to cancel, so the rasters are written then too; a cancelled
    // job skips them.
    if (job == nullptr || !job->Cancelled()) {
      std::vector<RasterFormat> rasters;
      // The two format boxes are read at the moment of saving; with neither checked the list stays
      // empty.
      if (IsChecked(kIdWriteGeoTiff)) rasters.push_back(RasterFormat::GeoTiff);
      if (IsChecked(kIdWriteAsciiGrid)) rasters.push_back(RasterFormat::EsriAscii);
      for (std::string& message : SaveGridRastersBeside(m_workspace, *path, rasters, &written)) {
        messages.push_back(std::move(message));
      }
    }
  }
  ShowSavedFiles(written);
  for (const std::string& message : messages) AppMessageBox(message);
}

// The Create Grid box is not in the list, as it must stay usable to switch the others on again.
void CCreateDlg::EnableGridControls(bool enable) {
  for (const int id :
       {kIdInvertZ, kIdSubstituteZeroZ, kIdGridResolution, kIdZeroZSubstitute, kIdUpperRightLabel,
        kIdLowerLeftLabel, kIdXLabel, kIdYLabel, kIdResolutionLabel, kIdGridExtentsBox, kIdLowerLeftX,
        kIdLowerLeftY, kIdUpperRightX, kIdUpperRightY, kIdNoDataOutside, kIdNoDataValue}) {
    EnableItem(id, enable);
  }
}

// Overwrites whatever was typed, so a caller that wants to keep the edits has to call
// ReadParameters first.
void CCreateDlg::UpdateControls() {
  const CreateFields fields = ShowCreateParameters(m_workspace);
  SetChecked(kIdWeldPoints, fields.weldPoints);
  SetItemText(kIdWeldTolerance, fields.weldTolerance);
  SetItemText(kIdBreaklineLayers, fields.breaklineLayers);
  SetItemText(kIdDrapeLayers, fields.drapeLayers);
  SetItemText(kIdSoftLayers, fields.softLayers);
  // The layer names of the loaded polylines become the tips of the layer fields, where the user
  // has to type such names.
  const QString layerNames = QString::fromStdString(PolylineLayersText(m_workspace.m_polylines));
  for (const int id : {kIdBreaklineLayers, kIdDrapeLayers, kIdSoftLayers}) {
    if (QWidget* layers = Item(id)) layers->setToolTip(layerNames);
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
  // Called directly, so that the grid fields match the box just set without a click.
  EnableGridControls(fields.createGrid);
  SetChecked(kIdNoDataOutside, fields.noDataOutside);
  SetItemText(kIdNoDataValue, fields.noDataValue);
  const TrimFields trim = ShowTrimSettings(m_workspace.m_trim);
  SetItemText(kIdBoundaryLayers, trim.boundaryLayers);
  if (QWidget* layers = Item(kIdBoundaryLayers)) {
    layers->setToolTip(QString::fromStdString(PolylineLayersText(m_workspace.m_polylines)));
  }
  SetItemText(kIdMaxEdge, trim.maxEdge);

  m_inputPointCount = InputPointCount(m_workspace);
  SetCountsText(CreateCountsText(m_inputPointCount));
  SetItemText(kIdExtentsText, CreateExtentsText());
  SetItemText(kIdBreaklinesText, "");
  SetItemText(kIdTrimText, "");
  ShowSavedFiles({});
}

// Sets nothing unless both labels exist. For example, with the counts label ending at pixel 299,
// the extents pane starting at 200 and a gap of 6 pixels, the text must end at 194 and the right
// margin becomes 105.
void CCreateDlg::SetCountsText(const std::string& text, bool ownPaneOnly) {
  auto* counts = qobject_cast<QLabel*>(Item(kIdCountsText));
  const QWidget* extents = Item(kIdExtentsText);
  if (counts == nullptr || extents == nullptr) return;
  // The label keeps its place and size; only where its text wraps moves.
  int right = 0;
  if (ownPaneOnly) {
    const int paneEnd = extents->geometry().left() - Units().ToPixelsX(kPaneGap);
    right = std::max(0, counts->geometry().right() - paneEnd);
  }
  // A zero margin also undoes the narrowing left by a cancelled run.
  counts->setContentsMargins(0, 0, right, 0);
  SetItemText(kIdCountsText, text);
}

void CCreateDlg::ShowSavedFiles(const std::vector<std::string>& paths) {
  auto* line = qobject_cast<QLabel*>(Item(kIdSavedFilesText));
  if (line == nullptr) return;
  // The lines in a font small enough (down to three quarters of the dialog's) for all of
  // them to fit the label's height, each shortened in its middle to its width; the whole
  // paths in the tip.
  QStringList lines = QString::fromStdString(SavedFilesText(paths)).split(QLatin1Char('\n'));
  // Starts from the dialog's font, not the label's, so that an earlier shrinking does not carry
  // over.
  QFont shrunk = this->font();
  const qreal full = shrunk.pointSizeF();
  // A 9 point font is tried at 9, 8.75 and so on down to 6.75, which stays if nothing fits. A font
  // sized in pixels reports -1, so the loop does not run and its size is kept.
  for (qreal size = full; size >= full * 0.75; size -= 0.25) {
    shrunk.setPointSizeF(size);
    if (QFontMetrics(shrunk).lineSpacing() * lines.size() <= line->contentsRect().height()) break;
  }
  line->setFont(shrunk);
  const QFontMetrics metrics(shrunk);
  // Shortened only now, because the widths depend on the font size chosen above.
  for (QString& text : lines) text = metrics.elidedText(text, Qt::ElideMiddle, line->contentsRect().width());
  line->setText(paths.empty() ? QString() : lines.join(QLatin1Char('\n')));
  QStringList tip;
  for (const std::string& path : paths) tip.push_back(QString::fromStdString(path));
  line->setToolTip(tip.join(QLatin1Char('\n')));
}

// The trim fields are read only after the others were accepted, so a refusal here leaves the trim
// settings alone, while a refused trim length comes after the other values were taken.
bool CCreateDlg::ReadParameters() {
  CreateFields fields;
  fields.weldPoints = IsChecked(kIdWeldPoints);
  fields.weldTolerance = ItemText(kIdWeldTolerance);
  fields.breaklineLayers = ItemText(kIdBreaklineLayers);
  fields.drapeLayers = ItemText(kIdDrapeLayers);
  fields.softLayers = ItemText(kIdSoftLayers);
  fields.createGrid = IsChecked(kIdCreateGrid);
  fields.gridResolution = ItemText(kIdGridResolution);
  fields.invertZ = IsChecked(kIdInvertZ);
  fields.substituteZeroZ = IsChecked(kIdSubstituteZeroZ);
  fields.zeroZSubstitute = ItemText(kIdZeroZSubstitute);
  fields.lowerLeftX = ItemText(kIdLowerLeftX);
  fields.lowerLeftY = ItemText(kIdLowerLeftY);
  fields.upperRightX = ItemText(kIdUpperRightX);
  fields.upperRightY = ItemText(kIdUpperRightY);
  fields.noDataOutside = IsChecked(kIdNoDataOutside);
  fields.noDataValue = ItemText(kIdNoDataValue);

  std::string message;
  if (ReadCreateParameters(m_workspace, fields, message)) return ReadTrim();
  AppMessageBox(message);
  // Rejected corners come back as "All Points"; the other edits keep what was typed.
  SetItemText(kIdLowerLeftX, fields.lowerLeftX);
  SetItemText(kIdLowerLeftY, fields.lowerLeftY);
  SetItemText(kIdUpperRightX, fields.upperRightX);
  SetItemText(kIdUpperRightY, fields.upperRightY);
  return false;
}

bool CCreateDlg::ReadTrim() {
  std::string message;
  // Both trim texts are handed over together and go straight into the workspace's trim settings.
  if (ReadTrimFields({ItemText(kIdBoundaryLayers), ItemText(kIdMaxEdge)}, m_workspace.m_trim, message))
    return true;
  AppMessageBox(message);
  return false;
}

}  // namespace varnelo
