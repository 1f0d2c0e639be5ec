/*
 * Checks the dialog layer against real Qt widgets: unit conversion, layout from templates, access
 * by control id, keys, clicks and modal results, and then the toolkit's file and message boxes
 * behind QtPrompts. The dialog tests build a ProbeDialog from a template and compare its call log
 * with the expected order. Since a modal call blocks until its dialog ends, the tests hand their
 * actions to WhenModalShows first and make the blocking call afterwards. The file dialog tests
 * reach into Qt's own widgets by object name, so they depend on Qt's non-native dialog being used.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "app/Resources.h"
#include "app/TemplateDialog.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::GuiTest;
using test::WhenModalShows;

constexpr int kButton = 10;
constexpr int kCheck = 11;
constexpr int kEdit = 12;
constexpr int kText = 13;

// The order of the entries matters, because the tab order test expects focus to go from edit to
// check box to button. The flag changes nothing but the button's kind, which decides whether Enter
// in another control clicks it or counts as OK.
DialogTemplate SmallTemplate(bool withDefaultButton) {
  DialogTemplate t{500, "Small", 120, 80, kCaption | kSystemMenu | kModalFrame, {}};
  t.controls = {
      {kEdit, ControlKind::Edit, 5, 5, 60, 14, "", kTabStop | kBorder | kAutoHScroll},
      {kCheck, ControlKind::AutoCheckBox, 5, 22, 60, 10, "Check", kTabStop},
      {kButton, withDefaultButton ? ControlKind::DefaultPushButton : ControlKind::PushButton, 70, 5, 40, 14,
       "Do", kTabStop},
      {kNoId, ControlKind::GroupBox, 2, 2, 116, 40, "Group", 0},
      {kText, ControlKind::Static, 5, 45, 100, 20, "Static", 0},
  };
  return t;
}

// Records what the layer calls, in order.
class ProbeDialog : public TemplateDialog {
 public:
  // Handlers are registered by id here, before Create has built a control, so registration must
  // not need the widget to exist.
  explicit ProbeDialog(const DialogTemplate& t) : TemplateDialog(t) {
    OnClicked(kButton, [this] { m_calls.push_back("button"); });
    OnClicked(kCheck, [this] { m_calls.push_back(IsChecked(kCheck) ? "check on" : "check off"); });
  }
  // The log keeps arrival order, and tests compare it whole or by position, so a new entry in any
  // override shifts what they expect.
  std::vector<std::string> m_calls;

 protected:
  // Visibility is part of the entry, so the plain "init" that tests expect also proves that
  // initialisation runs before the window is shown.
  bool OnInitDialog() override {
    m_calls.push_back(isVisible() ? "init visible" : "init");
    return true;
  }
  void OnShowWindow(bool show) override { m_calls.push_back(show ? "show" : "hide"); }
  // The call is logged before the base class ends the dialog, so "ok" comes ahead of the "hide"
  // that ending causes. OnCancel keeps the same order.
  void OnOK() override {
    m_calls.push_back("ok");
    TemplateDialog::OnOK();
  }
  void OnCancel() override {
    m_calls.push_back("cancel");
    TemplateDialog::OnCancel();
  }
};

TEST(DialogUnitsTest, ConvertsWithQuarterWidthAndEighthHeight) {
  // A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY. So x 4 gives 4
  // * 7 / 4 = 7, y 8 gives 8 * 16 / 8 = 16, and the size 40 by 16 gives 70 by 32.
  const DialogUnits units{7, 16};
  EXPECT_EQ(units.ToPixels(4, 8, 40, 16), QRect(7, 16, 70, 32));
  // Rounded to the nearest pixel: 1 unit of 7/4 is 1.75 pixels.
  EXPECT_EQ(units.ToPixelsX(1), 2);
  // Three units of 16 / 8 pixels give exactly 6, so no rounding is involved here.
  EXPECT_EQ(units.ToPixelsY(3), 6);
}

TEST_F(GuiTest, TemplateLayoutFollowsTheDialogFontAndKeepsProportions) {
  QFont small = QApplication::font();
  small.setPointSizeF(8);
  QFont large = small;
  large.setPointSizeF(16);

  // The font is set before Create, because the layout is computed from the dialog's font when the
  // controls are built.
  ProbeDialog smallDialog(CreateTemplate());
  smallDialog.setFont(small);
  ASSERT_TRUE(smallDialog.Create(nullptr));
  ProbeDialog largeDialog(CreateTemplate());
  largeDialog.setFont(large);
  ASSERT_TRUE(largeDialog.Create(nullptr));

  const DialogUnits smallUnits = smallDialog.Units();
  EXPECT_EQ(smallUnits.baseY, QFontMetrics(small).height());
  EXPECT_GT(largeDialog.Units().baseX, smallUnits.baseX);
  // The expected size is the template's 320 by 366 units converted with the dialog's own units, so
  // it holds for whatever font the test machine supplies.
  EXPECT_EQ(smallDialog.size(), QSize(smallUnits.ToPixelsX(320), smallUnits.ToPixelsY(366)));

  const double scaleX = static_cast<double>(largeDialog.width()) / smallDialog.width();
  const double scaleY = static_cast<double>(largeDialog.height()) / smallDialog.height();
  for (const ControlTemplate& item : CreateTemplate().controls) {
    // Entries with kNoId cannot be looked up by id, so they are left out of the comparison.
    if (item.id == kNoId) continue;
    SCOPED_TRACE(item.id);
    const QRect rect = smallDialog.Item(item.id)->geometry();
    EXPECT_EQ(rect, smallUnits.ToPixels(item.x, item.y, item.width, item.height));
    const QRect big = largeDialog.Item(item.id)->geometry();
    // Rounding moves an edge by at most one pixel in each dialog.
    EXPECT_NEAR(big.x(), rect.x() * scaleX, 1 + scaleX);
    // The tolerance is one pixel for rounding in the large dialog plus one pixel of the small
    // dialog magnified by the scale. At a scale of 2 that allows 3 pixels.
    EXPECT_NEAR(big.y(), rect.y() * scaleY, 1 + scaleY);
    EXPECT_NEAR(big.width(), rect.width() * scaleX, 1 + scaleX);
    EXPECT_NEAR(big.height(), rect.height() * scaleY, 1 + scaleY);
  }
}

TEST_F(GuiTest, ControlsAreAddressedById) {
  ProbeDialog dialog(SmallTemplate(false));
  EXPECT_EQ(dialog.Item(kEdit), nullptr) << "no controls before the window is built";
  ASSERT_TRUE(dialog.Create(nullptr));
  EXPECT_FALSE(dialog.isVisible()) << "not visible at creation unless the template says so";
  EXPECT_EQ(dialog.m_calls, (std::vector<std::string>{"init"}));

  EXPECT_EQ(dialog.ItemText(kText), "Static");
  dialog.SetItemText(kEdit, "12.5 m");
  EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Item(kEdit))->text(), "12.5 m");
  EXPECT_EQ(dialog.ItemText(kEdit), "12.5 m");
  dialog.SetItemText(kText, "a\nb");
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.Item(kText))->text(), "a\nb");

  dialog.SetChecked(kCheck, true);
  EXPECT_TRUE(dialog.IsChecked(kCheck));
  // The log still holds just "init", so SetChecked changes the box without running the handler
  // registered for kCheck.
  EXPECT_TRUE(dialog.m_calls.size() == 1) << "setting a check does not count as a click";

  dialog.EnableItem(kButton, false);
  EXPECT_FALSE(dialog.Item(kButton)->isEnabled());
  EXPECT_EQ(dialog.Item(999), nullptr);
  // An id that no control has gives a null item and an empty text, so reading the text of an
  // absent control needs no check first.
  EXPECT_EQ(dialog.ItemText(999), "");

  // The tab order is the template order.
  EXPECT_EQ(dialog.Item(kEdit)->nextInFocusChain(), dialog.Item(kCheck));
  EXPECT_EQ(dialog.Item(kCheck)->nextInFocusChain(), dialog.Item(kButton));
}

TEST_F(GuiTest, ClicksReachTheirHandlersAndModalRunReturnsTheResult) {
  ProbeDialog dialog(SmallTemplate(false));
  // The action is handed over before DoModal, which does not return until EndDialog is called from
  // inside it.
  WhenModalShows([&dialog](QWidget* modal) {
    EXPECT_EQ(modal, &dialog);
    QTest::mouseClick(dialog.Item(kButton), Qt::LeftButton);
    QTest::mouseClick(dialog.Item(kCheck), Qt::LeftButton);
    QTest::mouseClick(dialog.Item(kCheck), Qt::LeftButton);
    dialog.EndDialog(7);
  });
  EXPECT_EQ(dialog.DoModal(), 7);
  EXPECT_FALSE(dialog.isVisible());
  // The handler reads the box after it has toggled, so the first click logs "check on" and the
  // second "check off". "hide" comes last because ending the dialog hides it.
  EXPECT_EQ(dialog.m_calls,
            (std::vector<std::string>{"init", "show", "button", "check on", "check off", "hide"}));
}

struct KeyCase {
  const char* name;
  bool defaultButton;
  int focus;  // control with the keyboard focus
  // The action runs while the dialog is modal and has its focus set, and it may end the dialog
  // itself.
  std::function<void(ProbeDialog&)> act;
  int result;  // -1: the dialog stays open
  std::vector<std::string> calls;
};

TEST_F(GuiTest, EscapeCloseBoxAndEnterEndTheDialogAsTheDialogManagerDoes) {
  // Keys go to the control with the focus, as the window system delivers them.
  const auto enter = [](ProbeDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); };
  const auto escape = [](ProbeDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); };
  const auto closeBox = [](ProbeDialog& d) { d.close(); };
  // Enter falls into three cases: a focused push button is clicked, otherwise a default button is
  // clicked, and with neither the dialog ends as OK. A focused check box does not count as a
  // button, so Enter there gives OK and leaves the box untouched.
  const std::vector<KeyCase> cases = {
      {"escape cancels", false, kEdit, escape, kResultCancel, {"cancel"}},
      {"close box cancels", false, kEdit, closeBox, kResultCancel, {"cancel"}},
      {"enter without default button is OK", false, kEdit, enter, kResultOk, {"ok"}},
      {"enter on a check box is OK", false, kCheck, enter, kResultOk, {"ok"}},
      {"enter clicks the default button", true, kEdit, enter, -1, {"button"}},
      {"enter clicks the focused button", false, kButton, enter, -1, {"button"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeDialog dialog(SmallTemplate(c.defaultButton));
    WhenModalShows([&dialog, &c](QWidget*) {
      dialog.activateWindow();
      dialog.Item(c.focus)->setFocus();
      ASSERT_EQ(dialog.focusWidget(), dialog.Item(c.focus));
      c.act(dialog);
      // A dialog that the key left open has to be ended here, or DoModal would never return. The
      // value 99 then tells this ending apart from one caused by the key.
      if (c.result == -1) {
        EXPECT_TRUE(dialog.isVisible());
        dialog.EndDialog(99);
      }
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(result, c.result == -1 ? 99 : c.result);
    // The first two entries are "init" and "show" and the last is "hide". A log of init, show,
    // cancel, hide is cut down to cancel.
    std::vector<std::string> calls(dialog.m_calls.begin() + 2,
                                   dialog.m_calls.end() - 1);  // between show and hide
    EXPECT_EQ(calls, c.calls);
  }
}

// ProbeDialog registers no handler for kIdOk or kIdCancel, so these clicks can end the dialog only
// through the layer's own default handling.
TEST_F(GuiTest, StockOkButtonEndsTheDialogWhenNoHandlerTakesIt) {
  DialogTemplate t = SmallTemplate(false);
  t.controls.push_back({kIdOk, ControlKind::PushButton, 70, 22, 40, 14, "OK", kTabStop});
  t.controls.push_back({kIdCancel, ControlKind::PushButton, 70, 38, 40, 14, "Cancel", kTabStop});
  for (const int id : {kIdOk, kIdCancel}) {
    ProbeDialog dialog(t);
    WhenModalShows([&dialog, id](QWidget*) { QTest::mouseClick(dialog.Item(id), Qt::LeftButton); });
    EXPECT_EQ(dialog.DoModal(), id == kIdOk ? kResultOk : kResultCancel);
  }
}

TEST_F(GuiTest, ModelessWindowIsShownAtCreationOnlyWhenTheTemplateSaysVisible) {
  QWidget owner;
  owner.show();
  DialogTemplate t = SmallTemplate(false);
  // SmallTemplate leaves kVisible out, so adding it is the one difference from the templates whose
  // dialogs stay hidden after Create.
  t.style |= kVisible;
  ProbeDialog visible(t);
  ASSERT_TRUE(visible.Create(&owner));
  EXPECT_TRUE(visible.isVisible());
  EXPECT_FALSE(visible.isModal());
  EXPECT_EQ(visible.parentWidget(), nullptr) << "owned, not a child: disabling the owner leaves it usable";
  // Qt disables child widgets together with their parent. The dialog has no parent widget, so it
  // stays enabled.
  owner.setEnabled(false);
  EXPECT_TRUE(visible.isEnabled());
  visible.DestroyWindow();
  EXPECT_FALSE(visible.isVisible());
  EXPECT_EQ(visible.m_calls, (std::vector<std::string>{"init", "show", "hide"})) << "destroying is no cancel";
  owner.hide();
}

// Each entry ends with the toolkit's patterns in parentheses, which the dialog hides;
// "*.*" is every file.
TEST(FileFilterTest, TurnsBarSeparatedFiltersIntoToolkitEntries) {
  // The description is kept whole and the patterns are added after it in a second pair of
  // parentheses. "*.*" turns into "*", because the toolkit would otherwise pass only names that
  // contain a dot.
  EXPECT_EQ(ToNameFilters(kDxfFilter),
            (std::vector<std::string>{"DXF Files (*.dxf) (*.dxf)", "All Files (*.*) (*)"}));
  // Semicolons between patterns become spaces, and the closing bars add no empty entry.
  EXPECT_EQ(ToNameFilters("Drawings|*.dxf;*.dwg||"), (std::vector<std::string>{"Drawings (*.dxf *.dwg)"}));
  EXPECT_EQ(ToNameFilters("Any|*.*;*.dxf||"), (std::vector<std::string>{"Any (* *.dxf)"}));
  EXPECT_EQ(ToNameFilters(""), (std::vector<std::string>{}));
}

// The file dialog shows the descriptions as given, and "All Files (*.*)" lists files
// without an extension too.
TEST_F(GuiTest, AllFilesInTheFileDialogListsEveryFile) {
  testing::ScratchFolder dir;
  for (const char* name : {"site.dxf", "README", "notes.txt"}) test::WriteFile(dir.Path(name), "x");
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    // The flag shows that the callback really ran and found a file dialog. Without it, a dialog
    // that never appeared would also give the expected empty path.
    bool seen = false;
    WhenModalShows([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      seen = true;
      dialog->setDirectory(QString::fromStdString(dir.Path().string()));
      auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
      auto* model = dialog->findChild<QFileSystemModel*>();
      ASSERT_NE(combo, nullptr);
      ASSERT_NE(model, nullptr);
      ASSERT_EQ(combo->count(), 2);
      EXPECT_EQ(combo->itemText(0), "DXF Files (*.dxf)");
      EXPECT_EQ(combo->itemText(1), "All Files (*.*)");
      // The names are matched against the model's patterns and not read from the listing, because
      // QFileSystemModel fills its rows in the background.
      auto listed = [&] {
        std::vector<bool> passes;
        for (const char* name : {"site.dxf", "README", "notes.txt"}) {
          passes.push_back(QDir::match(model->nameFilters(), QString::fromUtf8(name)));
        }
        return passes;
      };
      EXPECT_EQ(listed(), (std::vector<bool>{true, false, false}));
      combo->setCurrentIndex(1);
      // Setting the index in code does not emit activated, which Qt emits for a user's choice, so
      // the test emits it to make the dialog apply the filter.
      emit combo->activated(1);
      EXPECT_EQ(listed(), (std::vector<bool>{true, true, true}));
      dialog->reject();
    });
    const std::optional<std::string> path = save ? QtPrompts().AskSavePath(kDxfFilter, kDxfExtension)
                                                 : QtPrompts().AskOpenPath(kDxfFilter, kDxfExtension);
    EXPECT_TRUE(seen);
    EXPECT_EQ(path, std::nullopt);
  }
}

struct MessageCase {
  MessageIcon icon;
  QMessageBox::Icon shown;
};

TEST_F(GuiTest, ToolkitMessageBoxHasOkTheIconAndTheProgramName) {
  for (const MessageCase& c : {MessageCase{MessageIcon::Exclamation, QMessageBox::Warning},
                               MessageCase{MessageIcon::Information, QMessageBox::Information}}) {
    bool seen = false;
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->text(), "Line one\nLine two");
      EXPECT_EQ(box->icon(), c.shown);
      EXPECT_EQ(box->windowTitle(), "app_tests");
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      // The click closes the box, which lets the blocked ShowMessage call below return.
      box->button(QMessageBox::Ok)->click();
    });
    QtPrompts().ShowMessage("Line one\nLine two", c.icon);
    EXPECT_TRUE(seen);
  }
}

TEST_F(GuiTest, ToolkitSaveDialogAddsTheExtensionAndAsksBeforeReplacing) {
  testing::ScratchFolder dir;
  // A typed name without an extension gets ".dxf".
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"DXF Files (*.dxf) (*.dxf)", "All Files (*.*) (*)"}));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir.Path("result")));
    // QFileDialog::accept is protected, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(QtPrompts().AskSavePath(kDxfFilter, kDxfExtension), dir.Path("result.dxf"));

  // An existing file is replaced only after the question is answered.
  test::WriteFile(dir.Path("old.dxf"), "old");
  bool asked = false;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir.Path("old")));
    // The inner action must be in place before accept is invoked, because accept opens the
    // question and waits for the answer. The typed "old" gets its extension first, so the question
    // is about the existing "old.dxf".
    WhenModalShows([&](QWidget* question) {
      auto* box = qobject_cast<QMessageBox*>(question);
      ASSERT_NE(box, nullptr);
      asked = true;
      box->button(QMessageBox::Yes)->click();
    });
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(QtPrompts().AskSavePath(kDxfFilter, kDxfExtension), dir.Path("old.dxf"));
  EXPECT_TRUE(asked);

  // The open dialog takes a name that does not exist (the load reports it) and cancel.
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir.Path("missing.dxf")));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(QtPrompts().AskOpenPath(kDxfFilter, kDxfExtension), dir.Path("missing.dxf"));
  WhenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(QtPrompts().AskOpenPath(kDxfFilter, kDxfExtension), std::nullopt);
}

// The open dialog tells which of its filters the file was chosen under, also where two
// entries share their patterns.
TEST_F(GuiTest, ToolkitOpenDialogTellsTheChosenFilter) {
  testing::ScratchFolder dir;
  // The same file name is chosen each time, so the reported index can come only from the selected
  // entry and not from the extension. The values include the first and the last of the six
  // entries, counted from zero.
  for (const int chosen : {0, 1, 2, 5}) {
    WhenModalShows([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
      ASSERT_NE(combo, nullptr);
      ASSERT_EQ(combo->count(), 6);
      combo->setCurrentIndex(chosen);
      emit combo->activated(chosen);
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir.Path("site.dxf")));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<OpenChoice> choice = QtPrompts().AskOpenFile(kLoadFilter, kDxfExtension);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->path, dir.Path("site.dxf"));
    EXPECT_EQ(choice->filterIndex, chosen);
  }
}

}  // namespace
}  // namespace varnelo
