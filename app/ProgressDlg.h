#pragma once

#include "app/TemplateDialog.h"
#include "support/ProgressReporter.h"

class QLabel;
class QProgressBar;

namespace varnelo {

// The modeless window that shows a status line and a bar while a Create run works.
class CProgressDlg : public TemplateDialog, public ProgressReporter {
 public:
  CProgressDlg();

  QProgressBar* m_progressBar = nullptr;
  QLabel* m_statusText = nullptr;

  void SetStatusText(const char* text) override;
  void SetProgressRange(int minimum, int maximum) override;
  void SetProgressPos(int position) override;
  void PumpMessages() override;

 protected:
  bool OnInitDialog() override;
};

}  // namespace varnelo
