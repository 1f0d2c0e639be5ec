#include "app/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Settings.h"

namespace varnelo {

namespace {

UserPrompts* g_installed = nullptr;

// The entry of the dialog's filters that is chosen. With the patterns hidden the toolkit
// may name the entry without its patterns, and two entries may share their patterns, so the
// entry is found by its description too.
int SelectedFilterIndex(const QFileDialog& dialog) {
  const QString selected = dialog.selectedNameFilter();
  const QStringList filters = dialog.nameFilters();
  for (int i = 0; i < filters.size(); ++i) {
    const QString& entry = filters[i];
    if (entry == selected || entry.left(entry.lastIndexOf(QStringLiteral(" ("))) == selected) return i;
  }
  return 0;
}

std::optional<OpenChoice> AskFile(bool save, const std::string& filter, const std::string& defaultExtension) {
  QFileDialog dialog(QApplication::activeWindow());
  ConfigureFileDialog(dialog, save, filter, defaultExtension);
  // Each kind of dialog starts where the last one of its kind took its file.
  const FileDialogKind kind = save ? FileDialogKind::Save : FileDialogKind::Open;
  if (const QString folder = LastFolder(kind); !folder.isEmpty()) dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  RememberFolderOf(kind, chosen);
  return OpenChoice{QFile::encodeName(chosen).toStdString(), SelectedFilterIndex(dialog)};
}

std::optional<std::string> AskPath(bool save, const std::string& filter,
                                   const std::string& defaultExtension) {
  std::optional<OpenChoice> choice = AskFile(save, filter, defaultExtension);
  if (!choice) return std::nullopt;
  return std::move(choice->path);
}

}  // namespace

UserPrompts& Prompts() {
  static QtPrompts toolkit;
  return g_installed != nullptr ? *g_installed : toolkit;
}

UserPrompts* SetPrompts(UserPrompts* prompts) {
  UserPrompts* previous = g_installed;
  g_installed = prompts;
  return previous;
}

void AppMessageBox(const std::string& text, MessageIcon icon) {
  Prompts().ShowMessage(text, icon);
}

std::string AppTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

std::vector<std::string> ToNameFilters(const std::string& filter) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start < filter.size()) {
    const std::string::size_type bar = filter.find('|', start);
    const std::string::size_type end = bar == std::string::npos ? filter.size() : bar;
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  // A trailing empty entry ends the list.
  while (!parts.empty() && parts.back().empty()) parts.pop_back();

  std::vector<std::string> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    // The toolkit takes the patterns from the parentheses at the end of an entry and, with
    // its details hidden, shows the rest: the description exactly as given.
    std::string patterns;
    std::string::size_type from = 0;
    const std::string& list = parts[i + 1];
    while (from <= list.size()) {
      const std::string::size_type semicolon = std::min(list.find(';', from), list.size());
      std::string pattern = list.substr(from, semicolon - from);
      // "*.*" means every file, also one without an extension, which the toolkit's "*.*"
      // would leave out.
      if (pattern == "*.*") pattern = "*";
      if (!pattern.empty()) patterns += (patterns.empty() ? "" : " ") + pattern;
      from = semicolon + 1;
    }
    filters.push_back(parts[i] + " (" + patterns + ")");
  }
  return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, bool save, const std::string& filter,
                         const std::string& defaultExtension) {
  // The toolkit's own dialog behaves the same everywhere: the suffix is added to a typed
  // name without one, and the replace question is asked for the name with that suffix.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList nameFilters;
  for (const std::string& entry : ToNameFilters(filter)) nameFilters.push_back(QString::fromStdString(entry));
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(nameFilters);
  std::string suffix = defaultExtension;
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
  dialog.setDefaultSuffix(QString::fromStdString(suffix));
  dialog.setWindowTitle(save ? QStringLiteral("Save As") : QStringLiteral("Open"));
}

void QtPrompts::ShowMessage(const std::string& text, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Warning,
                  QString::fromStdString(AppTitle()), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

bool QtPrompts::AskYesNo(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(AppTitle()), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtPrompts::AskOpenPath(const std::string& filter,
                                                  const std::string& defaultExtension) {
  return AskPath(false, filter, defaultExtension);
}

std::optional<std::string> QtPrompts::AskSavePath(const std::string& filter,
                                                  const std::string& defaultExtension) {
  return AskPath(true, filter, defaultExtension);
}

std::optional<OpenChoice> QtPrompts::AskOpenFile(const std::string& filter,
                                                 const std::string& defaultExtension) {
  return AskFile(false, filter, defaultExtension);
}

std::optional<std::string> QtPrompts::AskText(const std::string& title, const std::string& label,
                                              const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(title),
                                             QString::fromStdString(label), QLineEdit::Normal,
                                             QString::fromStdString(initial), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

void QtPrompts::ShowReport(const std::string& title, const std::string& text) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* report = new QPlainTextEdit(QString::fromStdString(text), &dialog);
  report->setReadOnly(true);
  report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const QFontMetrics metrics(report->font());
  report->setMinimumSize(
      metrics.horizontalAdvance(QLatin1Char('0')) * 36,
      metrics.lineSpacing() * (static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 2));
  layout->addWidget(report);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
  // Copy leaves the report open: the user may paste and come back.
  QObject::connect(copy, &QPushButton::clicked, &dialog,
                   [text] { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace varnelo
