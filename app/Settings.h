#pragma once

#include <QString>

namespace varnelo {

// What the desktop program remembers between runs (QSettings): the last folder of the open
// and of the save dialogs, and where the map view was. The processing dialogs' parameters
// are not kept: every run starts from their defaults.

// Sets the organisation and application names the settings are filed under; once, at start.
void UseSettingsNames();

enum class FileDialogKind { Open, Save };

// The folder a file dialog of this kind last took a file from; empty before the first.
QString LastFolder(FileDialogKind kind);
// Remembers the folder of the chosen file for the next dialog of this kind.
void RememberFolderOf(FileDialogKind kind, const QString& filePath);

inline constexpr const char* kMapViewGeometryKey = "mapView/geometry";

}  // namespace varnelo
