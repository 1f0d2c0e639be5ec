#include "app/ProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "app/Resources.h"
#include "app/VRNApp.h"

namespace varnelo {

CProgressDlg::CProgressDlg() : TemplateDialog(ProgressTemplate()) {}

bool CProgressDlg::OnInitDialog() {
  m_progressBar = qobject_cast<QProgressBar*>(Item(kIdProgressBar));
  m_statusText = qobject_cast<QLabel*>(Item(kIdProgressStatus));
  return true;
}

void CProgressDlg::SetStatusText(const char* text) {
  m_statusText->setText(QString::fromUtf8(text));
}

void CProgressDlg::SetProgressRange(int minimum, int maximum) {
  // The bar takes 16-bit bounds.
  m_progressBar->setRange(minimum & 0xFFFF, maximum & 0xFFFF);
}

void CProgressDlg::SetProgressPos(int position) {
  // A position outside the range shows as the nearest end.
  m_progressBar->setValue(std::clamp(position, m_progressBar->minimum(), m_progressBar->maximum()));
}

void CProgressDlg::PumpMessages() {
  // Everything waiting (input, paints, timers) goes through, then the idle work.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  for (long count = 0; TheApp().OnIdle(count); ++count) {
  }
}

}  // namespace varnelo
