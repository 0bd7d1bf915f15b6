#pragma once
// The preview window: the pages of a report, zoom, page navigation and
// printing; and printing to a QPrinter on its own.

#include <QDialog>

#include <vector>

#include "ReportEngine.h"

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace kelmoria::report {

// Draws every page on the printer (which must be set up).
void PrintPages(const std::vector<TPage>& pages, QPrinter& printer);
void PrintReport(TReportEngine& engine, QPrinter& printer);

class TReportPreview : public QDialog {
  Q_OBJECT
 public:
  // Lays the report out at once; errors pass on as EReportError.
  TReportPreview(TReportEngine& engine, const QString& title, QWidget* parent = nullptr);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  int CurrentPage() const { return current_; }  // from 0
  double Zoom() const { return zoom_; }
  void ShowPage(int index);
  void SetZoom(double factor);  // 1.0 = 100 %
  // The print dialog, then the printer.
  void PrintWithDialog();
  const QImage& PageImage() const { return image_; }

 private:
  void Update();
  std::vector<TPage> pages_;
  int current_ = 0;
  double zoom_ = 1.0;
  QImage image_;
  QLabel* page_;
  QLabel* position_;
  QScrollArea* scroll_;
  QComboBox* zoomBox_;
  QToolButton *first_, *prev_, *next_, *last_;
};

}  // namespace kelmoria::report
