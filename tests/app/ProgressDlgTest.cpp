#include <QLabel>
#include <QProgressBar>
#include <QTimer>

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
  for (const Step step : {Step{37, 37}, Step{100, 100}, Step{150, 100}, Step{-5, 0}}) {
    progress.SetProgressPos(step.position);
    EXPECT_EQ(progress.m_progressBar->value(), step.shown) << step.position;
  }
  // The bounds are 16-bit values.
  progress.SetProgressRange(0, 65536 + 50);
  EXPECT_EQ(progress.m_progressBar->maximum(), 50);
  progress.DestroyWindow();
  EXPECT_FALSE(progress.isVisible());
}

TEST_F(GuiTest, PumpMessagesLetsWaitingEventsThrough) {
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(nullptr));
  int fired = 0;
  QTimer::singleShot(0, [&fired] { ++fired; });
  progress.PumpMessages();
  EXPECT_EQ(fired, 1);
  progress.PumpMessages();
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace varnelo
