/*
 * Lays a report out into a list of pages, then shows or prints them. The window runs the engine
 * once, in its constructor, and keeps the pages; turning pages, zooming and printing all work from
 * that list, so the data are not read again. Navigation and zoom set current_ or zoom_ and then
 * call Update, which draws the page and sets the buttons. PrintPages serves both the window and
 * PrintReport, which prints without a window.
 */
#include "ReportPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "QtText.h"

namespace kelmoria::report {

namespace {
}

void PrintPages(const std::vector<TPage>& pages, QPrinter& printer) {
  if (pages.empty()) return;
  // Puts the origin at the paper's corner instead of the printable area's, so page positions in
  // millimetres count from the paper edge.
  printer.setFullPage(true);
  // The first page's size is used for the whole job.
  printer.setPageSize(QPageSize(QSizeF(pages.front().Width, pages.front().Height), QPageSize::Millimeter));
  QPainter p;
  if (!p.begin(&printer)) throw EReportError(_("Der Drucker kann nicht angesprochen werden."));
  // The printer reports 0 when no range was chosen, which means all pages. A range of 2 to 3 draws
  // indexes 1 and 2, and an end beyond the last page is cut off by the loop.
  int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
  int to = printer.toPage() > 0 ? printer.toPage() : static_cast<int>(pages.size());
  bool first = true;
  for (int i = from; i <= to && i <= static_cast<int>(pages.size()); ++i) {
    // Beginning the painter has already opened the first sheet; a new page before it would print a
    // blank one.
    if (!first) printer.newPage();
    first = false;
    DrawPage(p, pages[i - 1], printer.resolution() / 25.4);
  }
  p.end();
}

void PrintReport(TReportEngine& engine, QPrinter& printer) {
  TPageCollector pages;
  // The layout is finished before the printer is touched, so a report that fails prints nothing.
  engine.Run(pages);
  PrintPages(pages.Pages, printer);
}

TReportPreview::TReportPreview(TReportEngine& engine, const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title.isEmpty() ? T("Vorschau") : title);
  TPageCollector collector;
  engine.Run(collector);
  pages_ = std::move(collector.Pages);

  auto* bar = new QHBoxLayout;
  auto button = [&](const char* text, const char* tip) {
    auto* b = new QToolButton(this);
    b->setText(T(text));
    b->setToolTip(T(tip));
    bar->addWidget(b);
    return b;
  };
  auto* print = button("Drucken", "Drucken");
  first_ = button("|◀", "Erste Seite");
  prev_ = button("◀", "Vorige Seite");
  position_ = new QLabel(this);
  bar->addWidget(position_);
  next_ = button("▶", "Nächste Seite");
  last_ = button("▶|", "Letzte Seite");
  zoomBox_ = new QComboBox(this);
  for (int z : {50, 75, 100, 125, 150, 200}) zoomBox_->addItem(QString::number(z) + " %", z / 100.0);
  // Index 2 is 100 %, matching the initial zoom_. It is set before the signal is connected,
  // because SetZoom would draw into a label that does not exist yet.
  zoomBox_->setCurrentIndex(2);
  bar->addWidget(zoomBox_);
  bar->addStretch();
  auto* close = new QToolButton(this);
  close->setText(T("Schließen"));
  bar->addWidget(close);

  page_ = new QLabel;
  page_->setAlignment(Qt::AlignCenter);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(page_);
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Dark);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);

  connect(first_, &QToolButton::clicked, this, [this] { ShowPage(0); });
  connect(prev_, &QToolButton::clicked, this, [this] { ShowPage(current_ - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { ShowPage(current_ + 1); });
  connect(last_, &QToolButton::clicked, this, [this] { ShowPage(PageCount() - 1); });
  connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) { SetZoom(zoomBox_->itemData(i).toDouble()); });
  connect(print, &QToolButton::clicked, this, &TReportPreview::PrintWithDialog);
  connect(close, &QToolButton::clicked, this, &QDialog::accept);
  resize(900, 1000);
  Update();
}

void TReportPreview::ShowPage(int index) {
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (pages_.empty()) return;
  current_ = std::clamp(index, 0, PageCount() - 1);
  Update();
}

void TReportPreview::SetZoom(double factor) {
  zoom_ = std::clamp(factor, 0.1, 8.0);
  Update();
}

void TReportPreview::Update() {
  if (!pages_.empty()) {
    // screen resolution of 96 dpi at 100 %
    image_ = RenderPage(pages_[current_], 96 * zoom_ * devicePixelRatioF());
    // The image was drawn with more pixels for a dense screen; this brings it back to its intended
    // size. At 150 % and a ratio of 2 it is drawn at 288 dpi and shown as 144.
    image_.setDevicePixelRatio(devicePixelRatioF());
    page_->setPixmap(QPixmap::fromImage(image_));
  }
  position_->setText(QString::fromStdString(FormatMsg(_("Seite %1 von %2"),
                                                      {std::to_string(current_ + 1), std::to_string(PageCount())})));
  first_->setEnabled(current_ > 0);
  prev_->setEnabled(current_ > 0);
  next_->setEnabled(current_ + 1 < PageCount());
  last_->setEnabled(current_ + 1 < PageCount());
}

void TReportPreview::PrintWithDialog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, PageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  // The range picked in the dialog is held by the printer, where PrintPages reads it.
  PrintPages(pages_, printer);
}

}  // namespace kelmoria::report
