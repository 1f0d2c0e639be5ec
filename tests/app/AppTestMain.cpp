#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "app/VRNApp.h"

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform warns on every fixed-size window and raised window; the tests' output stays readable
// without it.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("does not support propagateSizeHints"))) return;
  if (message.contains(QStringLiteral("does not support raise()"))) return;
  g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  g_defaultHandler = qInstallMessageHandler(QuietHandler);
  // No display in CI: the toolkit draws into memory.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  // The program's settings go to a folder of this run, never to the user's.
  const QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QCoreApplication::setOrganizationName(QStringLiteral("VarneloTests"));
  QCoreApplication::setApplicationName(QStringLiteral("app_tests"));
  // As the program does right after the toolkit has started.
  varnelo::CVRNApp::UseCNumericLocale();
  return RUN_ALL_TESTS();
}
