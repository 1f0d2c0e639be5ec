#include <gtest/gtest.h>

#include <QApplication>

#include "app/VRNApp.h"

int main(int argc, char** argv) {
  // No display in CI: the toolkit draws into memory.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  // As the program does right after the toolkit has started.
  varnelo::CVRNApp::UseCNumericLocale();
  return RUN_ALL_TESTS();
}
