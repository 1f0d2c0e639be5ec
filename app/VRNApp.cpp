#include "app/VRNApp.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <clocale>

#include "app/AppIcon.h"
#include "app/VRNDlg.h"

namespace varnelo {

namespace {

CVRNApp theApp;

}  // namespace

CVRNApp& TheApp() {
  return theApp;
}

bool CVRNApp::InitInstance() {
  UseCNumericLocale();
  QApplication::setWindowIcon(AppIcon());
  CVRNDlg dialog;
  if (!m_startFile.empty()) {
    // Once the window is up, so that the report comes over it.
    QTimer::singleShot(0, &dialog, [this, &dialog] { dialog.LoadFile(m_startFile); });
  }
  dialog.DoModal();
  return false;
}

std::string StartFileFromArguments(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (!arguments[i].startsWith(QLatin1Char('-'))) return QFile::encodeName(arguments[i]).toStdString();
  }
  return {};
}

bool CVRNApp::OnIdle(long count) {
  // Objects whose deletion was deferred to the event loop go now, once per pump.
  if (count == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return false;
}

void CVRNApp::UseCNumericLocale() {
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace varnelo
