/*
 * Prints the scene's 2D plan to a printer, a PDF or a picture file, with a preview beside the
 * options. Preview, printer and PDF reach the page drawing through the preview widget's paint
 * request, pictures through an image painter; both end in the same page routine, which works in
 * 0.01 mm from the paper's corner. A flag tells it whether to leave out the guides meant for the
 * screen. The options for hatches and drawing frame are kept in settings outside the dialog, so
 * they are copied into the check boxes when it is shown.
 */
#include "Dlgprint2D.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPen>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "GLBase.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "Dlgprintext.h"
#include "PlanDrawing.h"
#include "QtText.h"
#include "SceneDocuments.h"
#include "UnitConfig.h"

namespace kelmoria {

// Kept outside the dialog, so the choice lasts from one dialog to the next. PaintPlanPage reads it
// directly, also when called without a dialog.
bool PrintDrawingFrame = false;

namespace {
struct TPaperCode {
  int Code;
  QPageSize::PageSizeId Id;
};
// Windows paper numbers of the sizes a dealer prints on.
const TPaperCode kPaperCodes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {7, QPageSize::Executive}, {8, QPageSize::A3}, {9, QPageSize::A4},
    {11, QPageSize::A5},    {12, QPageSize::B4},   {13, QPageSize::B5},       {66, QPageSize::A2}, {3, QPageSize::Tabloid},
};

// Page rectangles in 0.01 mm, as the plan drawing counts.
QRectF Hundredths(const QRectF& Millimetres) {
  // An A4 sheet in landscape, 297 x 210 mm, becomes 29700 x 21000.
  return {Millimetres.x() * 100, Millimetres.y() * 100, Millimetres.width() * 100, Millimetres.height() * 100};
}
}  // namespace

// Code 8 gives A3 and 66 gives A2; a code that is not in the table falls back to A4.
QPageSize PaperTypeToPageSize(int PaperType) {
  for (const auto& p : kPaperCodes)
    if (p.Code == PaperType) return QPageSize(p.Id);
  return QPageSize(QPageSize::A4);
}

// Returns 0 for a size without a code, such as a custom one. PrinterSetup takes 0 as "unknown" and
// keeps the paper type stored before.
int PageSizeToPaperType(const QPageSize& Size) {
  for (const auto& p : kPaperCodes)
    if (p.Id == Size.id()) return p.Code;
  return 0;
}

void PaintPlanPage(QPainter& Painter, TGLSceneManager* Scene, const QRectF& Paper, const QRectF& Printable, bool ScaleCaption,
                   const QString& /*JobTitle*/) {
  const double s = PlanPrintSettings.ScreenScale;
  PlanPrintSettings.PaperHeight = Paper.height();
  if (Scene) Scene->Render2D(Painter);
  if (ScaleCaption) {
    QFont font("Arial");
    // The painter counts in 0.01 mm, so at scale 1 a pixel size of 400 makes letters of about 4
    // mm, whatever the device's resolution.
    font.setPixelSize(static_cast<int>(std::lround(s * 400)));
    Painter.setFont(font);
    Painter.setPen(Qt::black);
    Painter.setBrush(Qt::NoBrush);
    const QString text = T("Maßstab") + " 1 : " + QString::number(PlanPrintSettings.Scale);
    // The caption's top 2 mm inside the printable area's top-left corner.
    const QFontMetrics fm(font, Painter.device());
    // drawText takes the baseline, so the ascent is added to bring the top of the letters to the
    // wanted height. With the printable corner at 500, 500 and scale 1, the text starts at x 700
    // and its baseline lies at 700 plus the ascent.
    Painter.drawText(QPointF(std::lround(Printable.left() + 200 * s), std::lround(Printable.top() + 200 * s) + fm.ascent()), text);
  }
  if (PrintDrawingFrame) {
    Painter.setBrush(Qt::NoBrush);
    const int l = static_cast<int>(std::lround(Printable.left() * s)), t = static_cast<int>(std::lround(Printable.top() * s));
    const int r = static_cast<int>(std::lround(Printable.right() * s)), b = static_cast<int>(std::lround(Printable.bottom() * s));
    // The frame lies one unit inside the printable area, so its line is not cut off at the edge.
    // The fifth point repeats the first, as a polyline does not close itself.
    const QPoint corners[] = {{l + 1, t + 1}, {r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}, {l + 1, t + 1}};
    Painter.drawPolyline(corners, 5);
  }
}

TPrintDialog2D::TPrintDialog2D(QWidget* Parent) : QDialog(Parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setWindowTitle(T("Drucken"));
  printer_->setPageOrientation(QPageLayout::Landscape);
  AskPageSetup = [this](QPrinter& Printer) { return QPageSetupDialog(&Printer, this).exec() == QDialog::Accepted; };
  ShowMessage = [this](const QString& Text) { QMessageBox::information(this, windowTitle(), Text); };
  auto* top = new QHBoxLayout(this);
  Preview = new QPrintPreviewWidget(printer_.get(), this);
  connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { Paint(p); });
  top->addWidget(Preview, 1);

  auto* side = new QVBoxLayout;
  auto* setup = new QPushButton(T("&Einrichtung"), this);
  setup->setToolTip(T("Ruft den Einstelldialog für Drucker auf"));
  auto* print = new QPushButton(T("&Drucken"), this);
  print->setToolTip(T("Druck das angezeight Bild"));
  auto* cancel = new QPushButton(T("&Abbrechen"), this);
  cancel->setToolTip(T("Schließt das Druckendialogfeld"));
  side->addWidget(setup);
  side->addWidget(print);
  side->addWidget(cancel);
  side->addWidget(new QLabel(T("Zoom:"), this));
  CB_Zoom = new QComboBox(this);
  CB_Zoom->addItems({"50%", "100 %", "200 %", "300 %", T("auf Seitenbreite"), T("auf Seitenhöhe"), T("auf ganze Seite")});
  CB_Zoom->setCurrentIndex(6);
  side->addWidget(CB_Zoom);
  auto* options = new QGroupBox(T("Druckoptionen"), this);
  auto* ol = new QVBoxLayout(options);
  CheckBox1 = new QCheckBox(T("Schraffuren drucken"), options);
  CheckBox2 = new QCheckBox(T("nur selektierte Objekte drucken"), options);
  CheckBox3 = new QCheckBox(T("Maßstab drucken"), options);
  CheckBox3->setChecked(true);
  CheckBoxRahmen = new QCheckBox(T("Zeichnungsrahmen"), options);
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBoxRahmen}) ol->addWidget(c);
  side->addWidget(options);
  // Where the page goes: a printer, or a PDF or picture file for a
  // workstation without one.
  side->addWidget(new QLabel(T("Ausgabe:"), this));
  CB_Output = new QComboBox(this);
  CB_Output->setObjectName("CB_Output");
  CB_Output->addItems(QPrinterInfo::availablePrinterNames());
  // These two entries must stay last and in this order, since PdfOutput counts back from the end.
  // With three printers the PDF is entry 3 and the file entry 4.
  CB_Output->addItems({T("PDF"), T("Datei")});
  side->addWidget(CB_Output);
  auto* fileRow = new QHBoxLayout;
  Edit_File = new QLineEdit(this);
  Edit_File->setObjectName("Edit_File");
  auto* chooseFile = new QToolButton(this);
  chooseFile->setText("...");
  chooseFile->setToolTip(T("Ausgabedatei wählen"));
  fileRow->addWidget(Edit_File, 1);
  fileRow->addWidget(chooseFile);
  side->addLayout(fileRow);
  side->addStretch();
  top->addLayout(side);

  ChooseOutputFile = [this](bool Pdf, const QString& Current) {
    return QFileDialog::getSaveFileName(this, T("Speichern unter"), Current,
                                        Pdf ? QString("PDF (*.pdf)") : QString("PNG (*.png);;JPEG (*.jpg *.jpeg);;Bitmap (*.bmp)"));
  };
  connect(CB_Output, &QComboBox::currentIndexChanged, this, [this] { OutputChanged(); });
  connect(chooseFile, &QToolButton::clicked, this, [this] { ChooseFile(); });
  const QString usual = QPrinterInfo::defaultPrinterName();
  CB_Output->setCurrentIndex(usual.isEmpty() ? PdfOutput() : std::max(0, CB_Output->findText(usual)));
  // The first entry is already current after the list is filled, so choosing it again sends no
  // signal. The direct call sets up the printer and the file field in that case too.
  OutputChanged();
  connect(setup, &QPushButton::clicked, this, [this] { PrinterSetup(scene_); });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CB_Zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
    // The factors belong to the first four entries of CB_Zoom, so the two lists must be changed
    // together.
    static const double zooms[] = {0.5, 1, 2, 3};
    if (i >= 0 && i < 4) {
      Preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
      Preview->setZoomFactor(zooms[i]);
    } else if (i == 4) {
      Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    } else {
      // The preview has no fit to the height alone: the whole page shows.
      Preview->setZoomMode(QPrintPreviewWidget::FitInView);
    }
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool On) {
    PlanPrintSettings.PrintHatches = On;
    UpdatePreview();
  });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool On) {
    PrintOnlySelected = On;
    UpdatePreview();
  });
  connect(CheckBoxRahmen, &QCheckBox::toggled, this, [this](bool On) {
    PrintDrawingFrame = On;
    UpdatePreview();
  });
  connect(CheckBox3, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  resize(1000, 700);
}

int TPrintDialog2D::PdfOutput() const { return CB_Output->count() - 2; }

void TPrintDialog2D::OutputChanged() {
  const int i = CB_Output->currentIndex();
  const bool toFile = i >= PdfOutput();
  Edit_File->setEnabled(toFile);
  if (toFile) {
    // A picture keeps its own extension; a PDF gets ".pdf".
    QString f = Edit_File->text();
    // completeBaseName drops just the last extension: "out/plan.v2.png" becomes "out/plan.v2.pdf".
    // An empty field stays empty, so that Print asks for a name.
    if (i == PdfOutput() && !f.isEmpty() && QFileInfo(f).suffix().toLower() != "pdf") f = QFileInfo(f).path() + "/" + QFileInfo(f).completeBaseName() + ".pdf";
    Edit_File->setText(f);
    return;
  }
  // A PDF printed or set earlier leaves the printer in PDF mode, so the native format has to come
  // back before the chosen printer is used.
  printer_->setOutputFormat(QPrinter::NativeFormat);
  printer_->setPrinterName(CB_Output->currentText());
  setWindowTitle(printer_->printerName());
}

bool TPrintDialog2D::ChooseFile() {
  const bool pdf = CB_Output->currentIndex() == PdfOutput();
  const QString f = ChooseOutputFile ? ChooseOutputFile(pdf, Edit_File->text()) : QString();
  if (f.isEmpty()) return false;
  Edit_File->setText(f);
  return true;
}

TPrintDialog2D::~TPrintDialog2D() = default;

int TPrintDialog2D::ShowModal(TGLSceneManager* Scene) {
  scene_ = Scene;
  setWindowTitle(printer_->printerName().isEmpty() ? T("Drucken") : printer_->printerName());
  // A PDF target set on the printer beforehand is the PDF output.
  if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
    // Changing the entry runs OutputChanged, which may rewrite the file field. The printer's own
    // file name is therefore filled in afterwards and stays as given.
    CB_Output->setCurrentIndex(PdfOutput());
    Edit_File->setText(printer_->outputFileName());
  }
  for (auto [box, value] : {std::pair{CheckBox1, PlanPrintSettings.PrintHatches}, {CheckBox2, PrintOnlySelected},
                            {CheckBoxRahmen, PrintDrawingFrame}}) {
    // Without the blocker each changed box would run its handler and redraw the preview. The
    // single update below covers them all.
    const QSignalBlocker block(box);
    box->setChecked(value);
  }
  printer_->setPageOrientation(Scene && !Scene->PrintLandscape ? QPageLayout::Portrait : QPageLayout::Landscape);
  UpdatePreview();
  return exec();
}

bool TPrintDialog2D::PrinterSetup(TGLSceneManager* Scene, TSceneSettings* Settings) {
  if (!AskPageSetup || !AskPageSetup(*printer_)) return false;
  if (!printer_->printerName().isEmpty()) setWindowTitle(printer_->printerName());
  const QRectF paper = printer_->pageLayout().fullRect(QPageLayout::Millimeter);
  // Millimetres become metres. The full rectangle follows the orientation, so A3 in landscape
  // gives a width of 0.42 and a height of 0.297.
  PaperWidth = static_cast<float>(paper.width() / 1000.0);
  PaperHeight = static_cast<float>(paper.height() / 1000.0);
  if (Scene) {
    Scene->PrintLandscape = printer_->pageLayout().orientation() == QPageLayout::Landscape;
    Scene->UpdatePaperFormat(PlanPrintSettings.Scale);
    if (Scene->Undo) Scene->Undo->SetModified(true);
  }
  if (Settings) {
    Settings->PrintLandscape = printer_->pageLayout().orientation() == QPageLayout::Landscape;
    if (const int code = PageSizeToPaperType(printer_->pageLayout().pageSize())) Settings->PaperType = code;
    Settings->Printer = printer_->printerName().toStdString();
  }
  UpdatePreview();
  return true;
}

void TPrintDialog2D::UpdatePreview() { Preview->updatePreview(); }

void TPrintDialog2D::Paint(QPrinter* Printer) {
  if (qvoConfig) Printer->setDocName(QFileInfo(QString::fromStdString(qvoConfig->OpenFile)).fileName());
  QPainter painter(Printer);
  // The painter draws in 0.01 mm from the paper's corner.
  const QRect device = Printer->paperRect(QPrinter::DevicePixel).toRect();
  // The printer's origin is the corner of the printable page, not of the paper. Moving the
  // viewport back by the margins makes 0, 0 the paper's corner: with margins of 100 and 80 pixels
  // it starts at -100, -80. Its size is that of the whole paper, to match the window set in
  // PaintPage.
  painter.setViewport(-Printer->pageRect(QPrinter::DevicePixel).toRect().topLeft().x(),
                      -Printer->pageRect(QPrinter::DevicePixel).toRect().topLeft().y(), device.width(), device.height());
  PaintPage(painter, Printer->pageLayout());
}

QImage TPrintDialog2D::PagePicture(int Dpi) {
  const QPageLayout layout = printer_->pageLayout();
  const QRectF mm = layout.fullRect(QPageLayout::Millimeter);
  // Millimetres go through inches to pixels: A4 in landscape at 200 dpi gives 2339 x 1654. The
  // lower limit of 1 keeps the image from being empty.
  QImage page(std::max(1, static_cast<int>(std::lround(mm.width() / 25.4 * Dpi))),
              std::max(1, static_cast<int>(std::lround(mm.height() / 25.4 * Dpi))), QImage::Format_RGB32);
  page.setDotsPerMeterX(static_cast<int>(std::lround(Dpi / 0.0254)));
  page.setDotsPerMeterY(page.dotsPerMeterX());
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setViewport(0, 0, page.width(), page.height());
  // A picture is output, not preview, so the guides are left out. The old value comes back
  // afterwards, in case a print is under way.
  const bool was = printing_;
  printing_ = true;
  PaintPage(painter, layout);
  printing_ = was;
  return page;
}

void TPrintDialog2D::PaintPage(QPainter& painter, const QPageLayout& layout) {
  const QRectF paper = Hundredths(layout.fullRect(QPageLayout::Millimeter));
  // The printable area on the page; the whole page when there is none.
  QRectF printable = Hundredths(layout.paintRect(QPageLayout::Millimeter));
  if (printable.isEmpty()) printable = paper;
  // The window maps 0.01 mm units onto the viewport, which the caller must set beforehand to cover
  // the whole paper. One unit is then 0.01 mm on any device, which is why ScreenScale is 1.
  painter.setWindow(0, 0, static_cast<int>(std::lround(paper.width())), static_cast<int>(std::lround(paper.height())));
  PlanPrintSettings.ScreenScale = 1;
  PaintPlanPage(painter, scene_, paper, printable, CheckBox3->isChecked());
  if (printing_) return;
  // On the screen only: the printable area, dotted, across the paper.
  QPen dotted(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine);
  // Otherwise the width of 1 would mean 0.01 mm and change with the zoom.
  dotted.setCosmetic(true);  // one screen pixel
  painter.setPen(dotted);
  painter.drawLine(QLineF(printable.left(), 0, printable.left(), paper.height()));
  painter.drawLine(QLineF(printable.right(), 0, printable.right(), paper.height()));
  painter.drawLine(QLineF(0, printable.top(), paper.width(), printable.top()));
  painter.drawLine(QLineF(0, printable.bottom(), paper.width(), printable.bottom()));
}

bool TPrintDialog2D::Print() {
  const int output = CB_Output->currentIndex();
  const bool toFile = output >= PdfOutput();
  if (toFile && Edit_File->text().trimmed().isEmpty() && !ChooseFile()) {
    ShowMessage(T("Bitte die Ausgabedatei festlegen!"));
    return false;
  }
  QString file = Edit_File->text().trimmed();
  if (toFile) {
    // A bare "plan" becomes "plan.pdf" or "plan.png". This comes before the format check below,
    // which goes by the extension.
    if (QFileInfo(file).suffix().isEmpty()) file += output == PdfOutput() ? ".pdf" : ".png";
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) {
      ShowMessage(T("Der Zielordner existiert nicht: ") + QFileInfo(file).absolutePath());
      return false;
    }
    Edit_File->setText(file);
  }
  if (output == FileOutput()) {
    const QString ext = QFileInfo(file).suffix().toLower();
    // The extension decides the format, in capitals or not; another one, such as "tif", is refused
    // before the page is drawn.
    const char* format = ext == "png" ? "PNG" : ext == "bmp" ? "BMP" : (ext == "jpg" || ext == "jpeg") ? "JPEG" : nullptr;
    if (!format) {
      ShowMessage(T("Das Bild kann nur als PNG (.png), JPEG (.jpg) oder Bitmap (.bmp) gespeichert werden."));
      return false;
    }
    // The picture is drawn without the printer being asked to print, so this way returns before
    // the printer check and also works on a workstation without one.
    if (!PagePicture(200).save(file, format)) {
      ShowMessage(T("Das Bild konnte nicht gespeichert werden: ") + file);
      return false;
    }
    accept();
    return true;
  }
  if (output == PdfOutput()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(file);
  }
  // A printer that went away since the dialog opened.
  if (!PrinterReady(*printer_)) {
    ShowMessage(T("Es ist kein Drucker eingerichtet. Bitte einen Drucker einrichten oder das Bild als Datei speichern."));
    return false;
  }
  // print() sends the preview's paint request again, now for the real output, so the page is drawn
  // afresh through Paint. The flag must be set around the call, or the dotted guides would be
  // printed too.
  printing_ = true;
  Preview->print();
  printing_ = false;
  // The size is 0 for a missing file as well as for an empty one, so both count as failure. The
  // dialog then stays open for another try.
  if (output == PdfOutput() && QFileInfo(file).size() <= 0) {
    ShowMessage(T("Die PDF-Datei konnte nicht geschrieben werden: ") + file);
    return false;
  }
  accept();
  return true;
}

}  // namespace kelmoria
