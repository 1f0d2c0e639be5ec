#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "app/DialogTemplate.h"

class QFont;
class QRect;

namespace varnelo {

// Converts dialog units to pixels from the dialog font: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its height, so a layout
// keeps its proportions at any font size or screen scale.
struct DialogUnits {
  int baseX = 1;  // average character width in pixels
  int baseY = 1;  // character height in pixels

  static DialogUnits ForFont(const QFont& font);
  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(int x, int y, int width, int height) const;
};

// Marks an action under way (a Create or Generalize run, a load, a save) for as long as it
// lives. A run lets pending events through to keep its windows painted, and with them user
// input: while one is under way no click starts a command and no close request (close box,
// Alt+F4, Escape) ends a dialog, so nothing can re-enter the run or pull its windows away.
class ActionInProgress {
 public:
  ActionInProgress() {
    if (s_running++ == 0) Notify();
  }
  ~ActionInProgress() {
    if (--s_running == 0) Notify();
  }
  ActionInProgress(const ActionInProgress&) = delete;
  ActionInProgress& operator=(const ActionInProgress&) = delete;

  static bool Any() { return s_running > 0; }

  // Calls `changed` each time Any() changes (the first action starts, the last one ends), for
  // a window that offers less while the workspace is taken, until Unwatch with the number
  // returned.
  static int Watch(std::function<void()> changed);
  static void Unwatch(int watch);

 private:
  static void Notify();

  static inline int s_running = 0;
  static inline std::map<int, std::function<void()>> s_watchers;
  static inline int s_nextWatch = 0;
};

// A dialog built from a template table. Controls are addressed by id; clicks are routed to
// the handler registered for the id, and an unhandled OK or Cancel id ends the dialog.
// Escape and the close box call OnCancel; Enter clicks the focused push button, else the
// default push button, else calls OnOK. None of these does anything while an action is in
// progress (ActionInProgress); the program itself still ends dialogs with EndDialog.
class TemplateDialog : public QDialog {
 public:
  explicit TemplateDialog(const DialogTemplate& dialogTemplate);
  ~TemplateDialog() override;

  TemplateDialog(const TemplateDialog&) = delete;
  TemplateDialog& operator=(const TemplateDialog&) = delete;

  // Builds the window, shows it modally and returns the result given to EndDialog. With an
  // owner, modal to the owner's window only, and an application window modal to none: the
  // program's other windows stay usable.
  int DoModal(QWidget* owner = nullptr);
  // Builds the window modeless, kept above the owner's window; shown at once only when the
  // template says visible. False when the window cannot be built.
  bool Create(QWidget* owner);
  void DestroyWindow();
  void EndDialog(int result);
  bool IsWindowCreated() const { return m_created; }

  QWidget* Item(int id) const;
  void SetItemText(int id, const std::string& text);
  std::string ItemText(int id) const;
  void SetChecked(int id, bool checked);
  bool IsChecked(int id) const;
  void EnableItem(int id, bool enable);
  // What a click on the control does: the registered handler, else the stock behaviour.
  void Command(int id);

  const DialogTemplate& Template() const { return m_template; }
  const DialogUnits& Units() const { return m_units; }

 protected:
  // Called once when the window has been built, before it is first shown.
  virtual bool OnInitDialog() { return true; }
  // Called when the window is shown or hidden.
  virtual void OnShowWindow(bool /*show*/) {}
  virtual void OnOK() { EndDialog(kResultOk); }
  virtual void OnCancel() { EndDialog(kResultCancel); }
  // Routes clicks of the control with this id to the handler.
  void OnClicked(int id, std::function<void()> handler);

  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  void accept() override {
    if (!ActionInProgress::Any()) OnOK();
  }
  void reject() override {
    if (!ActionInProgress::Any()) OnCancel();
  }

 private:
  bool BuildWindow();
  QWidget* MakeControl(const ControlTemplate& item);
  void FitControl(QWidget* control, const ControlTemplate& item, const QRect& rect);

  DialogTemplate m_template;
  DialogUnits m_units;
  std::map<int, QWidget*> m_items;
  std::map<int, std::function<void()>> m_handlers;
  int m_defaultButton = kNoId;
  bool m_created = false;
  bool m_ending = false;  // EndDialog or DestroyWindow is closing the window
};

}  // namespace varnelo
