#include <QApplication>

#include "app/VRNApp.h"
#include "support/HeapTuning.h"

int main(int argc, char* argv[]) {
  varnelo::TuneHeapForLargeData();
  // The toolkit takes its own options; the program reads no command line of its own.
  QApplication application(argc, argv);
  varnelo::TheApp().InitInstance();
  return 0;
}
