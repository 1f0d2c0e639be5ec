#pragma once

#include <memory>
#include <optional>

#include "app/TemplateDialog.h"
#include "support/FileProgress.h"
#include "support/ProgressReporter.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace varnelo {

// The modeless window that shows a status line and a bar while a Create run or a save works.
// Its Cancel button and Escape ask the work to stop (CancelRequested); the action that shows
// the window closes it.
class CProgressDlg : public TemplateDialog, public ProgressReporter {
 public:
  CProgressDlg();

  QProgressBar* m_progressBar = nullptr;
  QLabel* m_statusText = nullptr;
  QPushButton* m_cancelButton = nullptr;

  void SetStatusText(const char* text) override;
  void SetProgressRange(int minimum, int maximum) override;
  void SetProgressPos(int position) override;
  void PumpMessages() override;
  bool CancelRequested() override { return m_cancelRequested; }

 protected:
  bool OnInitDialog() override;
  // Escape and the close request when no action runs: the same as Cancel, and the window
  // stays for the action to close.
  void OnCancel() override;
  // Escape reaches the window while an action runs, when the dialog layer takes it from
  // every other window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RequestCancel();

  bool m_cancelRequested = false;
};

// An action's progress window over its dialog, shown from construction until Close or the
// end of its life: the dialog is disabled meanwhile and has the keyboard back afterwards.
class ShownProgress {
 public:
  // Shows nothing (IsShown false) when the window cannot be built.
  ShownProgress(std::unique_ptr<CProgressDlg> window, QWidget& dialog);
  ~ShownProgress() { Close(); }
  ShownProgress(const ShownProgress&) = delete;
  ShownProgress& operator=(const ShownProgress&) = delete;

  bool IsShown() const { return m_window != nullptr; }
  CProgressDlg& operator*() { return *m_window; }
  // The window as the bar of a save (a FileProgress) under the status text; nullptr when
  // nothing is shown.
  FileProgress* SaveJob(const char* status);
  void Close();

 private:
  std::unique_ptr<CProgressDlg> m_window;
  QWidget& m_dialog;
  std::optional<FileProgress> m_job;  // reports to the window: goes first
};

}  // namespace varnelo
