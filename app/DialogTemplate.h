#pragma once

#include <vector>

namespace varnelo {

// Results of a dialog run and the ids of the two stock buttons, which end a dialog by
// default when nothing else handles them.
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
// Items without an id of their own (labels, group boxes).
inline constexpr int kNoId = -1;

enum class ControlKind {
  PushButton,
  DefaultPushButton,  // clicked by Enter wherever the focus is, unless on another push button
  AutoCheckBox,
  Edit,
  Static,  // left-aligned text, wrapped at word breaks
  GroupBox,
  ProgressBar,
  Icon,  // the program icon
};

// Style bits of a control beyond what its kind implies.
enum ControlStyle : unsigned {
  kTabStop = 1u << 0,
  kBorder = 1u << 1,
  kAutoHScroll = 1u << 2,
  kDisabled = 1u << 3,
};

// Style bits of a dialog window.
enum DialogStyle : unsigned {
  kCaption = 1u << 0,
  kSystemMenu = 1u << 1,  // title-bar menu with the close box
  kMinimizeBox = 1u << 2,
  kResizable = 1u << 3,
  kModalFrame = 1u << 4,
  kVisible = 1u << 5,    // shown as soon as a modeless window is created
  kAppWindow = 1u << 6,  // has its own entry in the task bar
};

// One item of a dialog template: position and size in dialog units.
struct ControlTemplate {
  int id = kNoId;
  ControlKind kind = ControlKind::Static;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  const char* text = "";
  unsigned style = 0;
};

// A dialog laid out in dialog units; the controls are listed in tab order. The size is the
// size of the client area.
struct DialogTemplate {
  int id = 0;
  const char* caption = "";
  int width = 0;
  int height = 0;
  unsigned style = 0;
  std::vector<ControlTemplate> controls;
};

}  // namespace varnelo
