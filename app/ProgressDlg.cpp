#include "app/ProgressDlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "app/Resources.h"
#include "app/VRNApp.h"

namespace varnelo {

CProgressDlg::CProgressDlg() : TemplateDialog(ProgressTemplate()) {}

bool CProgressDlg::OnInitDialog() {
  m_progressBar = qobject_cast<QProgressBar*>(Item(kIdProgressBar));
  m_statusText = qobject_cast<QLabel*>(Item(kIdProgressStatus));
  m_cancelButton = qobject_cast<QPushButton*>(Item(kIdCancel));
  // Straight to the request: the dialog layer routes no click while an action runs, and the
  // window exists only for one.
  connect(m_cancelButton, &QPushButton::clicked, this, [this] { RequestCancel(); });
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

void CProgressDlg::OnCancel() {
  RequestCancel();
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    RequestCancel();
    return;
  }
  TemplateDialog::keyPressEvent(event);
}

void CProgressDlg::RequestCancel() {
  m_cancelRequested = true;
  // Greyed: the request is taken, the work ends at its next report.
  m_cancelButton->setEnabled(false);
}

ShownProgress::ShownProgress(std::unique_ptr<CProgressDlg> window, QWidget& dialog)
    : m_window(std::move(window)), m_dialog(dialog) {
  if (!m_window->Create(&m_dialog)) {
    m_window.reset();
    return;
  }
  m_dialog.setEnabled(false);
  m_window->show();
  m_window->setEnabled(true);
}

FileProgress* ShownProgress::SaveJob(const char* status) {
  if (!m_window) return nullptr;
  if (!m_job) m_job.emplace(*m_window, status);
  return &*m_job;
}

void ShownProgress::Close() {
  if (!m_window) return;
  m_job.reset();
  m_window->DestroyWindow();
  // The keyboard goes back to the dialog.
  m_dialog.setEnabled(true);
  m_dialog.activateWindow();
  if (QWidget* focus = m_dialog.focusWidget()) {
    focus->setFocus();
  } else {
    m_dialog.setFocus();
  }
  m_window.reset();
}

}  // namespace varnelo
