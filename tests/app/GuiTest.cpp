/*
 * Lets tests drive real windows and prompts with nobody at the keyboard. A test arms
 * WhenModalShows before it starts a modal run; zero-delay timers then look for the window from
 * inside that run's own event loop and hand it to the callback. ScriptedPrompts stands in for the
 * program's prompts while it lives, serving queued answers from the front and logging what was
 * asked. Unused answers and windows left open become test failures.
 */
#include "tests/app/GuiTest.h"

#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>

namespace varnelo::test {

void GuiTest::TearDown() {
  // Events still queued are delivered first, so a window about to close on its own is not counted
  // as left open.
  QCoreApplication::processEvents();
  std::vector<std::string> leftOpen;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) {
      leftOpen.push_back(widget->windowTitle().toStdString());
      widget->hide();
    }
  }
  EXPECT_TRUE(leftOpen.empty()) << "windows left open: " << ::testing::PrintToString(leftOpen);
}

std::vector<std::string> VisibleWindowTitles() {
  std::vector<std::string> titles;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) titles.push_back(widget->windowTitle().toStdString());
  }
  return titles;
}

namespace {

void LookForModal(QWidget* before, std::function<void(QWidget*)> answer, int looksLeft) {
  // The window that was modal at arming time is skipped. That is what makes nested use work: a
  // watch armed inside one dialog waits for the next dialog, not the same one.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != before && modal->isVisible()) {
    answer(modal);
    return;
  }
  if (looksLeft == 0) {
    ADD_FAILURE() << "no modal window came up";
    return;
  }
  // Each look is a new turn of the event loop, so the stack does not grow and the dialog gets its
  // events in between. Starting from 100000, the failure comes on look 100001.
  QTimer::singleShot(0, [before, answer = std::move(answer), looksLeft] {
    LookForModal(before, std::move(answer), looksLeft - 1);
  });
}

}  // namespace

void WhenModalShows(std::function<void(QWidget*)> answer) {
  QWidget* before = QApplication::activeModalWidget();
  QTimer::singleShot(
      0, [before, answer = std::move(answer)] { LookForModal(before, std::move(answer), 100000); });
}

ScriptedPrompts::ScriptedPrompts() {
  m_previous = SetPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts() {
  // Puts back what the constructor replaced, so nested instances must end in reverse order of
  // creation.
  SetPrompts(m_previous);
  EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " file dialog answers not used";
  EXPECT_TRUE(m_replies.empty()) << m_replies.size() << " replies to questions not used";
}

std::vector<std::string> ScriptedPrompts::Texts() const {
  std::vector<std::string> texts;
  for (const Message& message : m_messages) texts.push_back(message.text);
  return texts;
}

void ScriptedPrompts::ShowMessage(const std::string& text, MessageIcon icon) {
  m_messages.push_back({text, icon, VisibleWindowTitles()});
}

bool ScriptedPrompts::AskYesNo(const std::string& text) {
  m_questions.push_back(text);
  if (m_replies.empty()) {
    ADD_FAILURE() << "a question came up with no reply scripted: " << text;
    return false;
  }
  const bool reply = m_replies.front();
  m_replies.pop_front();
  return reply;
}

std::optional<std::string> ScriptedPrompts::AskOpenPath(const std::string& filter,
                                                        const std::string& defaultExtension) {
  return Answer(false, filter, defaultExtension);
}

std::optional<std::string> ScriptedPrompts::AskSavePath(const std::string& filter,
                                                        const std::string& defaultExtension) {
  return Answer(true, filter, defaultExtension);
}

std::optional<OpenChoice> ScriptedPrompts::AskOpenFile(const std::string& filter,
                                                       const std::string& defaultExtension) {
  std::optional<std::string> path = Answer(false, filter, defaultExtension);
  int index = 0;
  // The index is taken even when the answer is a cancel, which keeps both queues in step: answers
  // {cancel, a} with indexes {1, 0} open a under 0.
  if (!m_filterIndexes.empty()) {
    index = m_filterIndexes.front();
    m_filterIndexes.pop_front();
  }
  if (!path) return std::nullopt;
  return OpenChoice{std::move(*path), index};
}

std::optional<std::string> ScriptedPrompts::AskText(const std::string& /*title*/, const std::string& label,
                                                    const std::string& /*initial*/) {
  m_textQuestions.push_back(label);
  if (m_textAnswers.empty()) {
    ADD_FAILURE() << "a question came up with no answer scripted: " << label;
    return std::nullopt;
  }
  std::optional<std::string> answer = m_textAnswers.front();
  m_textAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPrompts::Answer(bool save, const std::string& filter,
                                                   const std::string& defaultExtension) {
  m_requests.push_back({save, filter, defaultExtension});
  // An empty queue and a queued nullopt both return nullopt, but the first fails the test while
  // the second is a scripted cancel.
  if (m_answers.empty()) {
    ADD_FAILURE() << "a file dialog came up with no answer scripted";
    return std::nullopt;
  }
  std::optional<std::string> answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
  // string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace varnelo::test
