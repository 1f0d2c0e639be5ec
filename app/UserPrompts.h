#pragma once

#include <optional>
#include <string>
#include <vector>

class QFileDialog;

namespace varnelo {

enum class MessageIcon { Exclamation, Information };

// The filter of every file dialog of the program and the extension added to a typed name
// without one.
inline constexpr const char* kDxfFilter = "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||";
inline constexpr const char* kDxfExtension = ".dxf";
// Load Input Data's filter: the drawing reader first, then the other sources.
inline constexpr const char* kLoadFilter =
    "DXF Files (*.dxf)|*.dxf|DXF, all 3D entities (*.dxf)|*.dxf|"
    "Point files (*.xyz *.txt *.csv *.pts)|*.xyz;*.txt;*.csv;*.pts|LAS point clouds (*.las)|*.las|"
    "GIS vector files (*.gpkg *.shp *.geojson *.gml *.kml)|*.gpkg;*.shp;*.geojson;*.gml;*.kml|"
    "All Files (*.*)|*.*||";
// The entry of kLoadFilter that reads a drawing with the complete reader.
inline constexpr int kCompleteDxfFilterIndex = 1;

// A file chosen in an open dialog and the filter entry (from 0) it was chosen under.
struct OpenChoice {
  std::string path;
  int filterIndex = 0;
};

// Everything the dialogs ask of the user outside their own windows: message boxes and file
// dialogs. The program uses the toolkit's; tests install scripted answers.
class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // A message box with an OK button over the active window.
  virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
  // A question with Yes and No buttons (No the default) over the active window; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The chosen full path, or nothing when the user cancels. filter is in the
  // "Description|pattern|...||" form; defaultExtension starts with a dot.
  virtual std::optional<std::string> AskOpenPath(const std::string& filter,
                                                 const std::string& defaultExtension) = 0;
  virtual std::optional<std::string> AskSavePath(const std::string& filter,
                                                 const std::string& defaultExtension) = 0;
  // AskOpenPath that also tells which filter entry was chosen; without its own answer the
  // first entry.
  virtual std::optional<OpenChoice> AskOpenFile(const std::string& filter,
                                                const std::string& defaultExtension) {
    std::optional<std::string> path = AskOpenPath(filter, defaultExtension);
    if (!path) return std::nullopt;
    return OpenChoice{std::move(*path), 0};
  }
  // A report of several lines that the user may want elsewhere: shown with a Copy button
  // beside OK. Without its own window an information message.
  virtual void ShowReport(const std::string& title, const std::string& text) {
    (void)title;
    ShowMessage(text, MessageIcon::Information);
  }
  // One line of text asked for in a small dialog with OK and Cancel; nothing when cancelled.
  // Without its own answer nothing.
  virtual std::optional<std::string> AskText(const std::string& /*title*/, const std::string& /*label*/,
                                             const std::string& /*initial*/) {
    return std::nullopt;
  }
};

// The prompts in use: the toolkit's unless a replacement is installed.
UserPrompts& Prompts();
// Installs a replacement (nullptr restores the toolkit's) and returns the previous one.
UserPrompts* SetPrompts(UserPrompts* prompts);

// The program's message box: OK button, exclamation icon unless another is asked for.
void AppMessageBox(const std::string& text, MessageIcon icon = MessageIcon::Exclamation);

// The title of every message box: the base name of the program file.
std::string AppTitle();

// "Description|pattern|Description|pattern||" to the toolkit's "Description (patterns)"
// entries; several patterns of one entry are separated by ';', and "*.*" becomes "*" (every
// file, with an extension or not). A file dialog shows only the descriptions.
std::vector<std::string> ToNameFilters(const std::string& filter);

// Sets up a toolkit file dialog as the program's open or save dialog: its own (non-native)
// dialog, the filters, the default suffix; save dialogs ask before replacing a file.
void ConfigureFileDialog(QFileDialog& dialog, bool save, const std::string& filter,
                         const std::string& defaultExtension);

// The toolkit's message boxes and file dialogs.
class QtPrompts final : public UserPrompts {
 public:
  void ShowMessage(const std::string& text, MessageIcon icon) override;
  bool AskYesNo(const std::string& text) override;
  std::optional<std::string> AskOpenPath(const std::string& filter,
                                         const std::string& defaultExtension) override;
  std::optional<std::string> AskSavePath(const std::string& filter,
                                         const std::string& defaultExtension) override;
  std::optional<OpenChoice> AskOpenFile(const std::string& filter,
                                        const std::string& defaultExtension) override;
  std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                     const std::string& initial) override;
  void ShowReport(const std::string& title, const std::string& text) override;
};

}  // namespace varnelo
