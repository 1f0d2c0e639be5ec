/*
 * Drives the progress window directly, without a real run behind it: its texts and bar, the
 * pumping of waiting events, the ways to cancel, and the layout. Each test creates the window with
 * no parent, and only those that need it on screen show it. Cancelling is a request that the
 * window records and the running work reads through CancelRequested; the window itself stays open
 * until DestroyWindow.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgressDlg.h"
#include "app/Resources.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::GuiTest;

TEST_F(GuiTest, ProgressWindowShowsStatusAndBar) {
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(nullptr));
  EXPECT_FALSE(progress.isVisible()) << "shown by the action, not at creation";
  EXPECT_EQ(progress.windowTitle(), "Progress");
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
  ASSERT_NE(progress.m_progressBar, nullptr);
  ASSERT_NE(progress.m_statusText, nullptr);
  EXPECT_EQ(progress.m_statusText->text(), "Static");
  EXPECT_EQ(progress.m_progressBar->value(), 0);
  EXPECT_EQ(progress.m_progressBar->maximum(), 100);

  progress.show();
  progress.SetStatusText("Creating TIN...");
  EXPECT_EQ(progress.m_statusText->text(), "Creating TIN...");
  progress.SetProgressRange(0, 100);
  struct Step {
    int position;
    int shown;
  };
  // Positions are clamped to the range. QProgressBar ignores a value outside its range, so without
  // the clamp the last step, -5, would leave the bar at 100 instead of taking it to 0.
  for (const Step step : {Step{37, 37}, Step{100, 100}, Step{150, 100}, Step{-5, 0}}) {
    progress.SetProgressPos(step.position);
    EXPECT_EQ(progress.m_progressBar->value(), step.shown) << step.position;
  }
  // The bounds are 16-bit values.
  progress.SetProgressRange(0, 65536 + 50);
  // Only the low 16 bits of the upper bound count: 65586 - 65536 = 50.
  EXPECT_EQ(progress.m_progressBar->maximum(), 50);
  progress.DestroyWindow();
  EXPECT_FALSE(progress.isVisible());
}

TEST_F(GuiTest, PumpMessagesLetsWaitingEventsThrough) {
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(nullptr));
  int fired = 0;
  // A zero timer fires only once control returns to the event loop, so the count stays 0 until the
  // pump delivers it.
  QTimer::singleShot(0, [&fired] { ++fired; });
  progress.PumpMessages();
  EXPECT_EQ(fired, 1);
  // The timer is single-shot, so a second pump has nothing left to deliver and must not run the
  // callback again.
  progress.PumpMessages();
  EXPECT_EQ(fired, 1);
}

struct CancelWay {
  const char* name;
  std::function<void(CProgressDlg&)> act;
  // Whether the act must register as a cancel request; the button's enabled state is expected to
  // be the opposite.
  bool cancels;
};

// The window exists while an action runs, when the dialog layer takes Escape, Enter and the
// clicks from every window: its own Cancel must still get through, and nothing else cancels.
TEST_F(GuiTest, CancelButtonAndEscapeAskTheRunningWorkToStop) {
  const std::vector<CancelWay> ways = {
      {"click on Cancel", [](CProgressDlg& p) { QTest::mouseClick(p.m_cancelButton, Qt::LeftButton); }, true},
      {"Escape", [](CProgressDlg& p) { QTest::keyClick(&p, Qt::Key_Escape); }, true},
      {"Escape on the Cancel button",
       [](CProgressDlg& p) { QTest::keyClick(p.m_cancelButton, Qt::Key_Escape); }, true},
      {"Space on the Cancel button",
       [](CProgressDlg& p) { QTest::keyClick(p.m_cancelButton, Qt::Key_Space); }, true},
      {"Enter", [](CProgressDlg& p) { QTest::keyClick(&p, Qt::Key_Return); }, false},
      {"Shift+Escape", [](CProgressDlg& p) { QTest::keyClick(&p, Qt::Key_Escape, Qt::ShiftModifier); },
       false},
      {"close request", [](CProgressDlg& p) { EXPECT_FALSE(p.close()); }, false},
      {"a click on the status line",
       [](CProgressDlg& p) { QTest::mouseClick(p.m_statusText, Qt::LeftButton); }, false},
  };
  for (const CancelWay& way : ways) {
    SCOPED_TRACE(way.name);
    // Each way gets its own window, since a taken request leaves the Cancel button disabled and
    // would spoil the next case.
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create(nullptr));
    // Marks an action as running until the end of this pass, so the input below meets the same
    // filtering as during real work. Being declared after the window, it ends before the window is
    // destroyed.
    const ActionInProgress running;
    progress.show();
    ASSERT_NE(progress.m_cancelButton, nullptr);
    EXPECT_EQ(progress.m_cancelButton->text(), "Cancel");
    EXPECT_TRUE(progress.m_cancelButton->isEnabled());
    EXPECT_FALSE(progress.CancelRequested());
    way.act(progress);
    EXPECT_EQ(progress.CancelRequested(), way.cancels);
    EXPECT_EQ(progress.m_cancelButton->isEnabled(), !way.cancels) << "greyed once the request is taken";
    EXPECT_TRUE(progress.isVisible()) << "the action closes the window, not the cancel";
    progress.DestroyWindow();
  }
}

TEST_F(GuiTest, CancelButtonSitsBelowTheStatusLineInsideTheWindow) {
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(nullptr));
  const QRect status = progress.m_statusText->geometry();
  const QRect button = progress.m_cancelButton->geometry();
  // QRect::bottom() is the last row inside the rectangle, so a strictly greater top means the two
  // share no row.
  EXPECT_GT(button.top(), status.bottom());
  EXPECT_TRUE(progress.rect().contains(button));
  EXPECT_EQ(progress.m_progressBar->geometry().width(), status.width()) << "bar and status line as they were";
}

}  // namespace
}  // namespace varnelo
