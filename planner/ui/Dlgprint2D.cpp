#include "Dlgprint2D.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
  return {Millimetres.x() * 100, Millimetres.y() * 100, Millimetres.width() * 100, Millimetres.height() * 100};
}
}  // namespace

QPageSize PaperTypeToPageSize(int PaperType) {
  for (const auto& p : kPaperCodes)
    if (p.Code == PaperType) return QPageSize(p.Id);
  return QPageSize(QPageSize::A4);
}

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
    font.setPixelSize(static_cast<int>(std::lround(s * 400)));
    Painter.setFont(font);
    Painter.setPen(Qt::black);
    Painter.setBrush(Qt::NoBrush);
    const QString text = T("Maßstab") + " 1 : " + QString::number(PlanPrintSettings.Scale);
    // The caption's top 2 mm inside the printable area's top-left corner.
    const QFontMetrics fm(font, Painter.device());
    Painter.drawText(QPointF(std::lround(Printable.left() + 200 * s), std::lround(Printable.top() + 200 * s) + fm.ascent()), text);
  }
  if (PrintDrawingFrame) {
    Painter.setBrush(Qt::NoBrush);
    const int l = static_cast<int>(std::lround(Printable.left() * s)), t = static_cast<int>(std::lround(Printable.top() * s));
    const int r = static_cast<int>(std::lround(Printable.right() * s)), b = static_cast<int>(std::lround(Printable.bottom() * s));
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
  side->addStretch();
  top->addLayout(side);

  connect(setup, &QPushButton::clicked, this, [this] { PrinterSetup(scene_); });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CB_Zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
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

TPrintDialog2D::~TPrintDialog2D() = default;

int TPrintDialog2D::ShowModal(TGLSceneManager* Scene) {
  scene_ = Scene;
  setWindowTitle(printer_->printerName().isEmpty() ? T("Drucken") : printer_->printerName());
  for (auto [box, value] : {std::pair{CheckBox1, PlanPrintSettings.PrintHatches}, {CheckBox2, PrintOnlySelected},
                            {CheckBoxRahmen, PrintDrawingFrame}}) {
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
  const QPageLayout layout = Printer->pageLayout();
  const QRectF paper = Hundredths(layout.fullRect(QPageLayout::Millimeter));
  // The printable area on the page; the whole page when there is none.
  QRectF printable = Hundredths(layout.paintRect(QPageLayout::Millimeter));
  if (printable.isEmpty()) printable = paper;
  // The painter draws in 0.01 mm from the paper's corner.
  const QRect device = Printer->paperRect(QPrinter::DevicePixel).toRect();
  painter.setViewport(-Printer->pageRect(QPrinter::DevicePixel).toRect().topLeft().x(),
                      -Printer->pageRect(QPrinter::DevicePixel).toRect().topLeft().y(), device.width(), device.height());
  painter.setWindow(0, 0, static_cast<int>(std::lround(paper.width())), static_cast<int>(std::lround(paper.height())));
  PlanPrintSettings.ScreenScale = 1;
  PaintPlanPage(painter, scene_, paper, printable, CheckBox3->isChecked());
  if (printing_) return;
  // On the screen only: the printable area, dotted, across the paper.
  QPen dotted(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine);
  dotted.setCosmetic(true);  // one screen pixel
  painter.setPen(dotted);
  painter.drawLine(QLineF(printable.left(), 0, printable.left(), paper.height()));
  painter.drawLine(QLineF(printable.right(), 0, printable.right(), paper.height()));
  painter.drawLine(QLineF(0, printable.top(), paper.width(), printable.top()));
  painter.drawLine(QLineF(0, printable.bottom(), paper.width(), printable.bottom()));
}

bool TPrintDialog2D::Print() {
  // Without a printer the page would go nowhere: say so and stay open.
  if (!PrinterReady(*printer_)) {
    ShowMessage(T("Es ist kein Drucker eingerichtet. Bitte einen Drucker einrichten oder das Bild als Datei speichern."));
    return false;
  }
  struct TClose {
    TPrintDialog2D* d;
    ~TClose() { d->accept(); }
  } close{this};
  printing_ = true;
  Preview->print();
  printing_ = false;
  return true;
}

}  // namespace kelmoria
