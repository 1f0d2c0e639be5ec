#pragma once

#include <QDialog>
#include <string>

#include "render/RgbaImage.h"

class QLabel;
class QPushButton;

namespace varnelo {

// The profile of a line drawn on the map: the plot, its length and exaggeration, and its
// stations as CSV to copy or save. A window of its own beside the map, not modal.
class CProfileWnd final : public QDialog {
 public:
  CProfileWnd(const RgbaImage& plot, const std::string& summary, std::string csv, QWidget* parent);

  const std::string& Csv() const { return m_csv; }
  QLabel* Summary() const { return m_summary; }
  QPushButton* CopyButton() const { return m_copyButton; }
  QPushButton* SaveButton() const { return m_saveButton; }

 private:
  void OnSave();

  std::string m_csv;
  QLabel* m_summary = nullptr;
  QPushButton* m_copyButton = nullptr;
  QPushButton* m_saveButton = nullptr;
};

// The CSV files' filter of the save dialog.
inline constexpr const char* kCsvFilter = "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";

}  // namespace varnelo
