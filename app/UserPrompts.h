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
};

}  // namespace varnelo
