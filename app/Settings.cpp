/*
 * Keeps one folder per dialog kind in QSettings. The QSettings objects are default-constructed, so
 * UseSettingsNames has to run before the first read or write, or the values are filed under other
 * names.
 */
#include "app/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace varnelo {

namespace {

QString FolderKey(FileDialogKind kind) {
  return kind == FileDialogKind::Open ? QStringLiteral("folders/open") : QStringLiteral("folders/save");
}

}  // namespace

void UseSettingsNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("Varnelo"));
  QCoreApplication::setApplicationName(QStringLiteral("Varnelo"));
}

QString LastFolder(FileDialogKind kind) {
  return QSettings().value(FolderKey(kind)).toString();
}

void RememberFolderOf(FileDialogKind kind, const QString& filePath) {
  // absolutePath drops the file name: "/maps/a.csv" is kept as "/maps".
  QSettings().setValue(FolderKey(kind), QFileInfo(filePath).absolutePath());
}

}  // namespace varnelo
