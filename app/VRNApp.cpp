#include "app/VRNApp.h"

#include <QApplication>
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
  dialog.DoModal();
  return false;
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
