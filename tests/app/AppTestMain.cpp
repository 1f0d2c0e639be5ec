#include <gtest/gtest.h>

#include <QApplication>

#include "app/VRNApp.h"

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform warns on every fixed-size window; the tests' output stays readable
// without it.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("does not support propagateSizeHints"))) return;
  g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  g_defaultHandler = qInstallMessageHandler(QuietHandler);
  // No display in CI: the toolkit draws into memory.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  // As the program does right after the toolkit has started.
  varnelo::CVRNApp::UseCNumericLocale();
  return RUN_ALL_TESTS();
}
