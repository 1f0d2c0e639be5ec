#include <QApplication>

#include "app/Settings.h"
#include "app/VRNApp.h"
#include "support/HeapTuning.h"

int main(int argc, char* argv[]) {
  varnelo::TuneHeapForLargeData();
  // The toolkit takes its own options first; what it leaves may name a file to load.
  QApplication application(argc, argv);
  varnelo::UseSettingsNames();
  varnelo::TheApp().m_startFile = varnelo::StartFileFromArguments(QCoreApplication::arguments());
  varnelo::TheApp().InitInstance();
  return 0;
}
