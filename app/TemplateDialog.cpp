/*
 * Turns a DialogTemplate into a Qt dialog and routes its commands. DoModal and Create both go
 * through BuildWindow, which makes the widgets once and files them by id in m_items. Clicks, and
 * Enter on the default button, arrive at Command, which runs the handler set with OnClicked or
 * falls back to OnOK and OnCancel. While ActionInProgress reports an action, Command, Escape,
 * Enter and the close box do nothing here. m_ending marks an end that the program itself asked
 * for, so that closeEvent does not turn it into a cancel.
 */
#include "app/TemplateDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QWindow>
#include <cmath>
#include <utility>

namespace varnelo {

namespace {

// Rounds units × base ÷ divisor to the nearest pixel, halves away from zero.
int ScaleUnits(int units, int base, int divisor) {
  return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

// The text as shown: "&&" is an ampersand, a single "&" marks the mnemonic and takes no room.
QString ShownText(const QString& text, bool mnemonics) {
  if (!mnemonics) return text;
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the "&" and keeps what follows: "E&XIT" gives "EXIT", "TIN&&Grid" gives "TIN&Grid". A
    // lone "&" at the very end stays as text.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// Fonts differ in how wide a caption is for their average character width, so a caption laid
// out for one font can be too long in another: such a control gets a smaller font (down to
// three quarters) rather than a cut-off caption.
void FitCaption(QWidget* control, const QString& shown, int room) {
  if (shown.isEmpty() || room <= 0) return;
  QFont font = control->font();
  const qreal original = font.pointSizeF();
  // A font sized in pixels reports -1 points; such a control keeps its font.
  if (original <= 0) return;
  // From 9 points this tries 9, 8.75 and so on down to 6.75. If none fits, the smallest size is
  // set below even though the caption is still wider than the room.
  for (qreal size = original; size >= original * 0.75; size -= 0.25) {
    font.setPointSizeF(size);
    if (QFontMetrics(font).horizontalAdvance(shown) <= room) {
      if (size != original) control->setFont(font);
      return;
    }
  }
  font.setPointSizeF(original * 0.75);
  control->setFont(font);
}

QString FromBytes(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int ActionInProgress::Watch(std::function<void()> changed) {
  // Counting up before use gives a new watcher a number of its own, so a late Unwatch with an old
  // number erases nothing.
  s_watchers[++s_nextWatch] = std::move(changed);
  return s_nextWatch;
}

void ActionInProgress::Unwatch(int watch) {
  s_watchers.erase(watch);
}

void ActionInProgress::Notify() {
  // A copy: a watcher may watch or unwatch meanwhile.
  const std::map<int, std::function<void()>> watchers = s_watchers;
  // A watcher removed during this loop still gets this call, and one added meanwhile does not.
  for (const auto& [watch, changed] : watchers) changed();
}

DialogUnits DialogUnits::ForFont(const QFont& font) {
  // The average width of the 52 Latin letters, rounded to whole pixels.
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  DialogUnits units;
  // letters / 26 is twice the average width; adding 1 before halving rounds it. A total of 338
  // gives 13, then (13 + 1) / 2 = 7 for an average of 6.5. The lower bound of 1 keeps controls
  // from shrinking to nothing.
  units.baseX = std::max(1, (letters / 26 + 1) / 2);
  units.baseY = std::max(1, metrics.height());
  return units;
}

// A horizontal unit is a quarter of baseX, a vertical one an eighth of baseY. With baseX 7, 50
// units are 87.5 pixels, rounded to 88.
int DialogUnits::ToPixelsX(int units) const {
  return ScaleUnits(units, baseX, 4);
}
int DialogUnits::ToPixelsY(int units) const {
  return ScaleUnits(units, baseY, 8);
}

// Position and size are rounded separately, so edges may differ by a pixel: with baseX 6, x 1 and
// width 1 each become 2 and end at 4, while ToPixelsX(2) is 3.
QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate)
    : QDialog(nullptr), m_template(dialogTemplate) {}

TemplateDialog::~TemplateDialog() = default;

// Later calls return at once, so a dialog opened again keeps its controls and their contents, and
// OnInitDialog does not run a second time.
bool TemplateDialog::BuildWindow() {
  if (m_created) return true;
  const unsigned style = m_template.style;
  Qt::WindowFlags flags = (style & kAppWindow) ? Qt::Window : Qt::Dialog;
  // Turns off the default title bar buttons, so that the style bits below decide which ones
  // appear.
  flags |= Qt::CustomizeWindowHint;
  if (style & kCaption) flags |= Qt::WindowTitleHint;
  if (style & kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  setWindowFlags(flags);
  setWindowTitle(QString::fromUtf8(m_template.caption));

  // Measured before the controls are made, since their geometry depends on it.
  m_units = DialogUnits::ForFont(font());
  std::vector<QWidget*> groupBoxes;
  for (const ControlTemplate& item : m_template.controls) {
    QWidget* control = MakeControl(item);
    const QRect rect = m_units.ToPixels(item.x, item.y, item.width, item.height);
    control->setGeometry(rect);
    FitControl(control, item, rect);
    if (item.style & kDisabled) control->setEnabled(false);
    if (item.kind == ControlKind::GroupBox) groupBoxes.push_back(control);
    if (item.id != kNoId) m_items[item.id] = control;
    if (item.kind == ControlKind::DefaultPushButton) m_defaultButton = item.id;
  }
  // A group box only frames its neighbours: keep it behind them.
  for (QWidget* box : groupBoxes) box->lower();

  const QSize size(m_units.ToPixelsX(m_template.width), m_units.ToPixelsY(m_template.height));
  if (style & kResizable) {
    resize(size);
  } else {
    setFixedSize(size);
  }
  // Set before OnInitDialog, so that a call back into BuildWindow from there does not make a
  // second set of controls. OnInitDialog comes last because it may look up any control by id.
  m_created = true;
  OnInitDialog();
  return true;
}

QWidget* TemplateDialog::MakeControl(const ControlTemplate& item) {
  const QString text = QString::fromUtf8(item.text);
  const int id = item.id;
  QWidget* control = nullptr;
  switch (item.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, this);
      // Enter is routed by keyPressEvent, as the dialog manager does it.
      button->setAutoDefault(false);
      button->setDefault(item.kind == ControlKind::DefaultPushButton);
      connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
      control = button;
      break;
    }
    case ControlKind::AutoCheckBox: {
      auto* box = new QCheckBox(text, this);
      // clicked, unlike toggled, is not sent by setChecked, so SetChecked from code runs no
      // handler.
      connect(box, &QCheckBox::clicked, this, [this, id] { Command(id); });
      control = box;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      edit->setFrame((item.style & kBorder) != 0);
      control = edit;
      break;
    }
    case ControlKind::Static: {
      auto* label = new QLabel(text, this);
      // Keeps Qt from reading a text with "<" in it, such as a file name, as markup.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      control = label;
      break;
    }
    case ControlKind::GroupBox:
      control = new QGroupBox(text, this);
      break;
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(this);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      control = bar;
      break;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(this);
      label->setPixmap(windowIcon().pixmap(QSize(32, 32)));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      control = label;
      break;
    }
  }
  const bool focusable = item.kind == ControlKind::PushButton ||
                         item.kind == ControlKind::DefaultPushButton ||
                         item.kind == ControlKind::AutoCheckBox || item.kind == ControlKind::Edit;
  if (!focusable) {
    control->setFocusPolicy(Qt::NoFocus);
  } else {
    // Without kTabStop the control still takes the focus from the mouse, but Tab passes it by.
    control->setFocusPolicy((item.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  }
  return control;
}

void TemplateDialog::FitControl(QWidget* control, const ControlTemplate& item, const QRect& rect) {
  const QString text = QString::fromUtf8(item.text);
  switch (item.kind) {
    case ControlKind::Static: {
      // A one-line label shows its caption on that line instead of wrapping it away.
      auto* label = static_cast<QLabel*>(control);
      // A row of 8 units is one font height and counts as one line; one of 98 units stays wrapped.
      if (rect.height() < 2 * QFontMetrics(label->font()).lineSpacing() && !text.contains('\n')) {
        label->setWordWrap(false);
        FitCaption(label, text, rect.width());
      }
      break;
    }
    case ControlKind::AutoCheckBox: {
      // The check box and its gap take part of the width; the caption has to fit in the rest.
      const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control) +
                            style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, control);
      FitCaption(control, ShownText(text, true), rect.width() - indicator - 2);
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
      FitCaption(control, ShownText(text, true), rect.width() - 8);
      break;
    default:
      break;
  }
}

// Returns the result given to EndDialog, or -1 when the window cannot be built. The call blocks in
// exec's own event loop until the dialog ends.
int TemplateDialog::DoModal(QWidget* owner) {
  if (!BuildWindow()) return -1;
  if (owner != nullptr) {
    // The flags are passed again because setParent without them would make the dialog an embedded
    // child of the owner instead of a window.
    setParent(owner->window(), windowFlags());
    setWindowModality(Qt::WindowModal);
  } else if (m_template.style & kAppWindow) {
    // The program's own window: modal to no other, so that the program's other windows (the
    // map view) stay usable while it runs.
    setWindowModality(Qt::WindowModal);
  } else {
    setModal(true);
  }
  // Without an owner of its own the dialog comes up over the window that opened it.
  if (QWidget* opener = QApplication::activeWindow(); opener != nullptr && opener != this) {
    move(opener->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  return exec();
}

bool TemplateDialog::Create(QWidget* owner) {
  if (!BuildWindow()) return false;
  setModal(false);
  if (owner != nullptr) {
    QWidget* ownerWindow = owner->window();
    winId();  // the native window, so that it can be tied to the owner's
    // Only the native windows are tied together. The owner does not become the QWidget parent, so
    // it does not delete this dialog; the caller keeps ownership.
    if (windowHandle() != nullptr && ownerWindow->windowHandle() != nullptr) {
      windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }
    move(ownerWindow->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  // Without kVisible the window stays hidden until the caller shows it, as ShownProgress does.
  if (m_template.style & kVisible) show();
  return true;
}

// Hides the window but keeps the widgets, so Item and the texts still work afterwards.
void TemplateDialog::DestroyWindow() {
  m_ending = true;
  hide();
  m_ending = false;
}

// done hides the dialog and ends the exec in DoModal, which then returns result.
void TemplateDialog::EndDialog(int result) {
  m_ending = true;
  done(result);
  m_ending = false;
}

// Null for an unknown id, and for kNoId, which BuildWindow does not file.
QWidget* TemplateDialog::Item(int id) const {
  const auto found = m_items.find(id);
  return found == m_items.end() ? nullptr : found->second;
}

void TemplateDialog::SetItemText(int id, const std::string& text) {
  QWidget* control = Item(id);
  // qobject_cast passes null through, so an unknown id falls past all the branches and changes
  // nothing. Check boxes and push buttons both count as QAbstractButton.
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(FromBytes(text));
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(FromBytes(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(FromBytes(text));
  } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
    box->setTitle(FromBytes(text));
  }
}

// Gives UTF-8, the encoding SetItemText takes; empty for an unknown id. Button and group box texts
// come back with their "&" marks.
std::string TemplateDialog::ItemText(int id) const {
  QWidget* control = Item(id);
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    text = edit->text();
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    text = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    text = button->text();
  } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
    text = box->title();
  }
  return text.toStdString();
}

void TemplateDialog::SetChecked(int id, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(Item(id))) button->setChecked(checked);
}

bool TemplateDialog::IsChecked(int id) const {
  const auto* button = qobject_cast<QAbstractButton*>(Item(id));
  return button != nullptr && button->isChecked();
}

void TemplateDialog::EnableItem(int id, bool enable) {
  if (QWidget* control = Item(id)) control->setEnabled(enable);
}

void TemplateDialog::OnClicked(int id, std::function<void()> handler) {
  // A second handler for the same id replaces the first.
  m_handlers[id] = std::move(handler);
}

void TemplateDialog::Command(int id) {
  if (ActionInProgress::Any()) return;
  // A handler comes before the stock ids: once kIdOk has one, OnOK runs only if that handler calls
  // it. The function runs in place in the map, so it must not replace its own entry meanwhile.
  if (const auto found = m_handlers.find(id); found != m_handlers.end()) {
    found->second();
  } else if (id == kIdOk) {
    OnOK();
  } else if (id == kIdCancel) {
    OnCancel();
  }
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as a plain
  // key. Combinations such as Shift+Enter go to QDialog below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    const int key = event->key();
    if (ActionInProgress::Any() && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
      return;  // taken, so that it reaches no other window either
    }
    switch (key) {
      case Qt::Key_Escape:
        OnCancel();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // An enabled push button with the focus wins over the default button; with the focus in an
        // edit, Enter goes to the default. If the default button is disabled, Enter does nothing.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused != nullptr && focused->isEnabled()) {
          focused->click();
        } else if (m_defaultButton != kNoId) {
          if (QWidget* button = Item(m_defaultButton); button->isEnabled()) Command(m_defaultButton);
        } else {
          OnOK();
        }
        return;
      }
      default:
        break;
    }
  }
  QDialog::keyPressEvent(event);
}

void TemplateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, such as minimising and restoring; OnShowWindow
  // hears of the program's own shows and hides.
  if (!event->spontaneous()) OnShowWindow(true);
}

void TemplateDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) OnShowWindow(false);
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
  // The close box asks the dialog to cancel; closing while ending goes through unchanged.
  if (m_ending || !isVisible()) {
    event->accept();
    return;
  }
  if (ActionInProgress::Any()) {
    event->ignore();
    return;
  }
  // OnCancel decides. If it ended the dialog, the window is hidden by now and the close is
  // accepted; if it left the window open, as CProgressDlg does by just noting the request, the
  // close is refused.
  OnCancel();
  if (isVisible()) {
    event->ignore();
  } else {
    event->accept();
  }
}

}  // namespace varnelo
