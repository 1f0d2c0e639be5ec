/*
 * Builds a window once from a finished plot, a summary and CSV text, and afterwards works from its
 * own copy of the CSV. Copy puts that text on the clipboard; Save asks for a path and writes the
 * text through a ReplacingFile.
 */
#include "app/ProfileWnd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UserPrompts.h"
#include "support/ReplacingFile.h"

namespace varnelo {

CProfileWnd::CProfileWnd(const RgbaImage& plot, const std::string& summary, std::string csv, QWidget* parent)
    : QDialog(parent), m_csv(std::move(csv)) {
  setWindowTitle(QStringLiteral("Profile"));
  // Closing hides the window and keeps the object, so it can be shown again; a parent still
  // deletes it along with itself.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* column = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  // The pixels' bytes are R, G, B, A in memory; the pixmap takes a copy.
  const QImage image(reinterpret_cast<const uchar*>(plot.m_pixels.data()), plot.m_width, plot.m_height,
                     plot.m_width * 4, QImage::Format_RGBA8888);
  // image merely borrows the bytes of plot, so plot has to live up to this line but no longer.
  picture->setPixmap(QPixmap::fromImage(image));
  column->addWidget(picture);
  m_summary = new QLabel(QString::fromStdString(summary), this);
  column->addWidget(m_summary);
  auto* buttons = new QHBoxLayout;
  m_copyButton = new QPushButton(QStringLiteral("&Copy CSV"), this);
  m_saveButton = new QPushButton(QStringLiteral("&Save CSV..."), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  buttons->addStretch(1);
  buttons->addWidget(m_copyButton);
  buttons->addWidget(m_saveButton);
  buttons->addWidget(close);
  column->addLayout(buttons);
  connect(m_copyButton, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(QString::fromStdString(m_csv)); });
  connect(m_saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void CProfileWnd::OnSave() {
  const std::optional<std::string> path = Prompts().AskSavePath(kCsvFilter, ".csv");
  // No path means that there is nothing to save to, and no message appears.
  if (!path) return;
  // Commit runs only after Append has succeeded; a failure of either gives the same message.
  ReplacingFile file;
  if (!file.Open(*path)) {
    AppMessageBox("Error opening file!");
  } else if (!file.Append(m_csv) || !file.Commit()) {
    AppMessageBox("Error writing file!");
  }
}

}  // namespace varnelo
