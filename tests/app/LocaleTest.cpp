/*
 * Checks that numbers are printed, parsed and shown in a dialog with a decimal dot although the
 * process started under a locale that uses a comma. The test switches to German, lets the program
 * set its numeric locale, then passes values through the Create dialog in both directions.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "app/VRNApp.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;

std::string Printed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// Restores the locale the test found.
class LocaleGuard {
 public:
  // The string setlocale returns may be overwritten by a later call, so it is copied before the
  // test changes the locale.
  LocaleGuard() : m_saved(std::setlocale(LC_ALL, nullptr)) {}
  ~LocaleGuard() { std::setlocale(LC_ALL, m_saved.c_str()); }

 private:
  std::string m_saved;
};

TEST_F(GuiTest, NumbersKeepTheirDotUnderAGermanLocale) {
  LocaleGuard guard;
  // What the toolkit does at start-up on a German desktop.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale de_DE.UTF-8 is not available (scripts/setup generates it when run as root)";
  }
  // Proves that the comma is really in force; without this the checks below could pass under any
  // locale.
  ASSERT_EQ(Printed(1234.5), "1234,500000") << "the German locale writes a decimal comma";

  CVRNApp::UseCNumericLocale();
  EXPECT_EQ(Printed(1234.5), "1234.500000");
  EXPECT_EQ(std::atof("0.5"), 0.5);

  Workspace ws;
  ws.m_weldTolerance = 0.5;
  ws.m_gridLowerLeft = {1234.5, 10.0, 0.0};
  ws.m_gridUpperRight = {2000.25, 20.0, 0.0};
  ScriptedPrompts prompts;
  Shown<CCreateDlg> dialog(ws);
  EXPECT_EQ(dialog->ItemText(kIdWeldTolerance), "0.5");
  EXPECT_EQ(dialog->ItemText(kIdLowerLeftX), "1234.50");
  dialog->SetItemText(kIdWeldTolerance, "0.25");
  dialog->SetItemText(kIdUpperRightX, "2500.75");
  EXPECT_TRUE(dialog->ReadParameters());
  EXPECT_EQ(ws.m_weldTolerance, 0.25);
  EXPECT_EQ(ws.m_gridUpperRight.x, 2500.75);
  EXPECT_TRUE(prompts.m_messages.empty());
}

}  // namespace
}  // namespace varnelo
