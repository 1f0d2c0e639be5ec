#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/UserPrompts.h"
#include "tests/common/ScratchFolder.h"

namespace varnelo::test {

// Base of every GUI test: fails a test that leaves a top-level window open (and closes it,
// so one leak does not spill into the next test).
class GuiTest : public ::testing::Test {
 protected:
  void TearDown() override;
};

// Titles of the top-level windows on screen, in no particular order.
std::vector<std::string> VisibleWindowTitles();

// Calls answer with the next modal window that comes up once the event loop runs (a
// modal run started after arming). Never waits by sleeping: it looks each time the loop
// is idle and gives up after a bounded number of looks.
void WhenModalShows(std::function<void(QWidget*)> answer);

// Message boxes, questions and file dialogs answered from a script: each file dialog takes the
// next answer (a path, or nothing for cancel), each question the next reply; every message is recorded with
// its icon and the windows that were on screen when it came up. Installed for its lifetime.
class ScriptedPrompts final : public UserPrompts {
 public:
  struct Message {
    std::string text;
    MessageIcon icon;
    std::vector<std::string> openWindows;
  };
  struct FileRequest {
    bool save;
    std::string filter;
    std::string defaultExtension;
  };

  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  std::deque<std::optional<std::string>> m_answers;
  // The filter entry each open dialog's answer was chosen under; the first when none is left.
  std::deque<int> m_filterIndexes;
  // Answers to text questions in turn, and the questions asked.
  std::deque<std::optional<std::string>> m_textAnswers;
  std::vector<std::string> m_textQuestions;
  std::vector<Message> m_messages;
  std::vector<FileRequest> m_requests;
  // Questions asked, and the answers to give them in turn (Yes for true).
  std::vector<std::string> m_questions;
  std::deque<bool> m_replies;

  std::vector<std::string> Texts() const;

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

 private:
  std::optional<std::string> Answer(bool save, const std::string& filter,
                                    const std::string& defaultExtension);
  UserPrompts* m_previous = nullptr;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace varnelo::test
