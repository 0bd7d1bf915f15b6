/*
 * Places a picture of the 3D view on a page and sends it to a printer, an image file or the
 * clipboard. Prepare() stores the scene, view and snapshot and fills the controls; after that a
 * change in the layout controls ends in UpdatePreview(), whose paint request comes back into
 * Paint(). Paint() serves the preview and the real page alike and also writes the computed
 * position and size into the edits, so updating_ keeps these writes from starting another round.
 * Output() checks the target, renders a new picture in tiles where that is enabled, then prints,
 * saves or copies picture_.
 */
#include "Dlgprintext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPen>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "GLSceneManager.h"
#include "GLTileRendering.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

// Factor 2 on an 800 by 600 view gives 1024 by 0.75 * 1024 = 768. A view without width gives a
// square instead of a division by zero.
QSize PictureSizeForFactor(int Factor, int ViewWidth, int ViewHeight) {
  const int w = Factor * 512;
  const double h = ViewWidth > 0 ? static_cast<double>(ViewHeight) / ViewWidth * w : w;
  return {w, static_cast<int>(std::nearbyint(h))};
}

// A 1600 by 900 view gives 256 by 144. A very flat view such as 2000 by 1 would round to a height
// of 0, so 1 is the least.
QSize TileBufferSize(int ViewWidth, int ViewHeight) {
  const double h = ViewWidth > 0 ? static_cast<double>(ViewHeight) / ViewWidth * 256 : 256;
  return {256, std::max(1, static_cast<int>(std::nearbyint(h)))};
}

// Each side is fitted on its own: a 256 by 144 buffer gives 256 by 128, since log2(144) is about
// 7.2 and 1 << 7 is 128. Sides below 1 count as 1, because log2 has no usable value there.
QSize TileSizeForBuffer(const QSize& Buffer) {
  auto fit = [](int n) { return n >= 256 ? 256 : 1 << static_cast<int>(std::floor(std::log2(std::max(n, 1)))); };
  return {fit(Buffer.width()), fit(Buffer.height())};
}

bool PrinterReady(const QPrinter& Printer) {
  // Without a print system Qt falls back to PDF; with no file to write
  // that prints nothing at all.
  if (Printer.outputFormat() == QPrinter::PdfFormat) return !Printer.outputFileName().isEmpty();
  return Printer.isValid() && !Printer.printerName().isEmpty();
}

// The limits are exclusive: exactly 1048576 bytes still read as 1024 KB, while 3145728 bytes give
// 3 MB with three decimals.
QString FormatMemorySize(qint64 n) {
  const QLocale l;
  if (n > 1073741824) return l.toString(static_cast<double>(n) / 1073741824, 'f', 3) + " GB";
  if (n > 1048576) return l.toString(static_cast<double>(n) / 1048576, 'f', 3) + " MB";
  if (n > 1024) return l.toString(static_cast<double>(n) / 1024, 'f', 3) + " KB";
  return l.toString(n) + " Byte";
}

TPrintDialog::TPrintDialog(QWidget* Parent) : QDialog(Parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setWindowTitle(T("Drucken"));
  ShowMessage = [this](const QString& Text) { QMessageBox::information(this, windowTitle(), Text); };
  // Filter counts from 1 on the way in and out, while the list counts from 0; a number outside the
  // list starts with JPEG. On cancel neither argument is changed.
  AskFileName = [this](QString& FileName, int& Filter) {
    const QStringList filters{"JPEG (*.jpg *.jpeg)", "Bitmap (*.bmp)"};
    QString chosen = filters.value(Filter - 1, filters[0]);
    const QString f = QFileDialog::getSaveFileName(this, T("Speichern unter"), FileName, filters.join(";;"), &chosen);
    if (f.isEmpty()) return false;
    FileName = f;
    Filter = static_cast<int>(filters.indexOf(chosen)) + 1;
    return true;
  };
  auto* top = new QHBoxLayout(this);
  PrintPreview = new QPrintPreviewWidget(printer_.get(), this);
  connect(PrintPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { Paint(p); });
  top->addWidget(PrintPreview, 1);
  auto* side = new QVBoxLayout;
  top->addLayout(side);

  Button1 = new QPushButton(T("&Einrichtung"), this);
  Button1->setToolTip(T("Ruft den Einstelldialog für Drucker auf"));
  Btn_Print = new QPushButton(T("&Drucken"), this);
  Btn_Print->setToolTip(T("Druck das angezeight Bild"));
  auto* cancel = new QPushButton(T("&Abbrechen"), this);
  cancel->setToolTip(T("Schließt das Druckendialogfeld"));
  for (QPushButton* b : {Button1, Btn_Print, cancel}) side->addWidget(b);
  Progressbar = new QProgressBar(this);
  Progressbar->setValue(0);
  side->addWidget(Progressbar);

  side->addWidget(new QLabel(T("Zoom:"), this));
  CB_Zoom = new QComboBox(this);
  CB_Zoom->addItems({"50%", "100 %", "200 %", "300 %", T("auf Seitenbreite"), T("auf Seitenhöhe"), T("auf ganze Seite")});
  CB_Zoom->setCurrentIndex(6);
  side->addWidget(CB_Zoom);
  side->addWidget(new QLabel(T("Orientierung: "), this));
  CB_Orientation = new QComboBox(this);
  CB_Orientation->addItems({T("Hochformat"), T("Querformat")});
  side->addWidget(CB_Orientation);

  auto* layout = new QGroupBox(T("Seitenlayout "), this);
  auto* ll = new QGridLayout(layout);
  int row = 0;
  // The caption's first letter picks the range: the two beginning with B are sizes and start at 0,
  // the two positions may go below 0, past the paper's edge.
  for (auto [edit, caption] : {std::pair{&Edit_Left, "Links"}, {&Edit_Top, "Oben"}, {&Edit_Width, "Bildbreite"}, {&Edit_Height, "Bildhöhe"}}) {
    *edit = new QSpinBox(layout);
    (*edit)->setRange(caption[0] == 'B' ? 0 : -100000, 100000);
    (*edit)->setSingleStep(50);
    ll->addWidget(new QLabel(T(caption), layout), row, 0);
    ll->addWidget(*edit, row, 1);
    ll->addWidget(new QLabel("mm", layout), row++, 2);
  }
  VertZenter = new QCheckBox(T("Vertikal Zentriert"), layout);
  HorzZenter = new QCheckBox(T("Horizontal Zentriert"), layout);
  pass = new QCheckBox(T("Einpassen"), layout);
  Prop = new QCheckBox(T("Proportional"), layout);
  // Checked before the connections below exist, so no handler runs yet; PassClick() at the end
  // brings the enabled states in line.
  for (QCheckBox* c : {VertZenter, HorzZenter, pass, Prop}) {
    c->setChecked(true);
    ll->addWidget(c, row++, 0, 1, 3);
  }
  side->addWidget(layout);

  SizeGroup = new QGroupBox(T("Ausgabegröße "), this);
  auto* sl = new QVBoxLayout(SizeGroup);
  Faktor = new QSlider(Qt::Horizontal, SizeGroup);
  Faktor->setRange(1, 10);
  Faktor->setValue(2);
  Label_Res = new QLabel(SizeGroup);
  Label16 = new QLabel(T("Speicherbedarf:"), SizeGroup);
  for (QWidget* w : {static_cast<QWidget*>(Faktor), static_cast<QWidget*>(Label_Res), static_cast<QWidget*>(Label16)}) sl->addWidget(w);
  side->addWidget(SizeGroup);

  auto* device = new QGroupBox(T("Ausgabegerät "), this);
  auto* dl = new QGridLayout(device);
  ComboBox1 = new QComboBox(device);
  ComboBox1->addItems({T("Drucker"), T("Datei"), T("Zwischenablage")});
  edFilename = new QLineEdit(device);
  edFilename->setReadOnly(true);
  btnGetFileName = new QPushButton("...", device);
  dl->addWidget(ComboBox1, 0, 0, 1, 2);
  dl->addWidget(edFilename, 1, 0);
  dl->addWidget(btnGetFileName, 1, 1);
  side->addWidget(device);
  side->addStretch();

  connect(Button1, &QPushButton::clicked, this, [this] {
    QPageSetupDialog(printer_.get(), this).exec();
    if (ComboBox1->currentIndex() == 0) edFilename->setText(printer_->printerName());
    // The box only follows the printer here; unblocked, its handler would set the orientation on
    // the printer again and update the preview a second time.
    const QSignalBlocker block(CB_Orientation);
    CB_Orientation->setCurrentIndex(printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    UpdatePreview();
  });
  connect(Btn_Print, &QPushButton::clicked, this, [this] {
    if (Output()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnGetFileName, &QPushButton::clicked, this, [this] { GetFileName(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(Faktor, &QSlider::valueChanged, this, [this] { FaktorChange(); });
  // Entries 0 to 3 take a fixed factor from the table, so its order must match the box's; from 4
  // on the preview uses a fit mode.
  connect(CB_Zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
    static const double zooms[] = {0.5, 1, 2, 3};
    if (i >= 0 && i < 4) {
      PrintPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
      PrintPreview->setZoomFactor(zooms[i]);
    } else {
      PrintPreview->setZoomMode(i == 4 ? QPrintPreviewWidget::FitToWidth : QPrintPreviewWidget::FitInView);
    }
  });
  connect(CB_Orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
    printer_->setPageOrientation(i == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    UpdatePreview();
  });
  connect(pass, &QCheckBox::toggled, this, [this] { PassClick(); });
  connect(VertZenter, &QCheckBox::toggled, this, [this](bool On) {
    Edit_Top->setEnabled(!On);
    UpdatePreview();
  });
  connect(HorzZenter, &QCheckBox::toggled, this, [this](bool On) {
    Edit_Left->setEnabled(!On);
    UpdatePreview();
  });
  connect(Prop, &QCheckBox::toggled, this, [this] {
    SetQuietly(Edit_Height, Edit_Width->value() * aspect_);
    UpdatePreview();
  });
  // Width and height drive each other, and updating_ stops the echo. At an aspect_ of 0.75 a typed
  // height of 751 sets the width to 1001; without the guard that width would set the height back
  // to 750.
  connect(Edit_Width, &QSpinBox::valueChanged, this, [this] {
    if (updating_) return;
    if (Prop->isChecked()) SetQuietly(Edit_Height, Edit_Width->value() * aspect_);
    UpdatePreview();
  });
  connect(Edit_Height, &QSpinBox::valueChanged, this, [this] {
    if (updating_) return;
    if (Prop->isChecked() && aspect_ > 0) SetQuietly(Edit_Width, Edit_Height->value() / aspect_);
    UpdatePreview();
  });
  for (QSpinBox* e : {Edit_Left, Edit_Top})
    connect(e, &QSpinBox::valueChanged, this, [this] {
      if (!updating_) UpdatePreview();
    });
  Edit_Top->setEnabled(!VertZenter->isChecked());
  Edit_Left->setEnabled(!HorzZenter->isChecked());
  PassClick();
  resize(1100, 700);
}

TPrintDialog::~TPrintDialog() = default;

// The former flag is put back rather than false, so a call from inside a guarded stretch does not
// lift the guard early. The fraction is cut off, not rounded.
void TPrintDialog::SetQuietly(QSpinBox* Edit, double Value) {
  const bool kept = updating_;
  updating_ = true;
  Edit->setValue(static_cast<int>(std::trunc(Value)));
  updating_ = kept;
}

// Fitting implies centred and proportional, so it checks these three boxes and locks them along
// with the size edits. Their signals are blocked because each handler would update the preview;
// one update at the end is enough. With fitting off the boxes keep their checks, so the position
// edits stay locked until centring is switched off too.
void TPrintDialog::PassClick() {
  const bool on = pass->isChecked();
  if (on) {
    for (QCheckBox* c : {VertZenter, HorzZenter, Prop}) {
      const QSignalBlocker block(c);
      c->setChecked(true);
    }
  }
  for (QCheckBox* c : {VertZenter, HorzZenter, Prop}) c->setEnabled(!on);
  Edit_Width->setEnabled(!on);
  Edit_Height->setEnabled(!on);
  Edit_Top->setEnabled(!on && !VertZenter->isChecked());
  Edit_Left->setEnabled(!on && !HorzZenter->isChecked());
  UpdatePreview();
}

// The picture and aspect_ must be in place before UpdatePreview(), as Paint() works from both. An
// empty snapshot gives an aspect of 1 and a blank page.
void TPrintDialog::Prepare(TGLSceneManager* Scene, gl::TGLSceneViewer* View, const QImage& Snapshot, bool OffscreenBuffers) {
  scene_ = Scene;
  view_ = View;
  Progressbar->setValue(0);
  Progressbar->setFormat("");
  edFilename->setText(printer_->printerName());
  snapshot_ = Snapshot;
  picture_ = Snapshot;
  aspect_ = picture_.width() > 0 ? static_cast<double>(picture_.height()) / picture_.width() : 1;
  UpdatePreview();
  FaktorChange();
  ComboBox1Change();
  // Comes after FaktorChange(), which would overwrite the text. The disabled group is also what
  // tells Output() to skip rendering and use the snapshot.
  if (!OffscreenBuffers) {
    SizeGroup->setEnabled(false);
    Label16->setText(T("von ihrer Grafikkarte nicht unterstützt"));
  }
}

int TPrintDialog::ShowModal(TGLSceneManager* Scene, gl::TGLSceneViewer* View, const QImage& Snapshot, bool OffscreenBuffers) {
  Prepare(Scene, View, Snapshot, OffscreenBuffers);
  return exec();
}

void TPrintDialog::FaktorChange() {
  const QSize s = PictureSizeForFactor(Faktor->value(), snapshot_.width(), snapshot_.height());
  Label_Res->setText(QString::number(s.width()) + "x" + QString::number(s.height()));
  // Four bytes per pixel: 1024 by 768 gives 3145728. The width is widened to 64 bits before
  // multiplying, since a tall view at a high factor can exceed an int.
  Label16->setText(T("Speicherbedarf") + ": " + FormatMemorySize(static_cast<qint64>(s.width()) * s.height() * 4));
}

// Leaving the file output drops the chosen name, so coming back to it means choosing again.
void TPrintDialog::ComboBox1Change() {
  const int i = ComboBox1->currentIndex();
  btnGetFileName->setEnabled(i == 1);
  edFilename->setEnabled(i == 1);
  if (i == 0) edFilename->setText(printer_->printerName());
  else edFilename->clear();
}

void TPrintDialog::GetFileName() {
  QString name = edFilename->text();
  int filter = 1;
  if (!AskFileName || !AskFileName(name, filter)) return;
  // A typed extension stays as it is, even a foreign one, and is judged in Output(); a bare name
  // gets the one of the filter, so "bild" with filter 2 becomes "bild.bmp".
  if (QFileInfo(name).suffix().isEmpty()) name += filter == 2 ? ".bmp" : ".jpg";
  edFilename->setText(name);
}

// picture_ is replaced only after the whole rendering has succeeded; on a missing camera, an empty
// image or an exception it keeps the earlier picture and the answer is false.
bool TPrintDialog::RenderPicture(int Factor) {
  if (!scene_ || !view_ || !view_->Camera()) {
    ShowMessage(T("Bitmap konnte nicht im Speicher angelegt werden!"));
    return false;
  }
  const QSize size = PictureSizeForFactor(Factor, view_->Width(), view_->Height());
  const QSize buffer = TileBufferSize(view_->Width(), view_->Height());
  const QSize tile = TileSizeForBuffer(buffer);
  try {
    gl::TGLTRMemoryViewer viewer;
    viewer.Buffer = view_->Buffer;
    viewer.SetCamera(view_->Camera());
    viewer.SetSize(buffer.width(), buffer.height());
    // repaint() draws the bar at once; a plain update would wait for the event loop, which does
    // not run while RenderPicture() is busy. Step 3 of 8 shows as 38.
    viewer.OnProgress = [this](int Current, int Total) {
      Progressbar->setValue(static_cast<int>(std::lround(100.0 * Current / Total)));
      Progressbar->repaint();
    };
    viewer.TileSize(tile.width(), tile.height(), 0);
    viewer.ImageSize(size.width(), size.height());
    QImage image = viewer.RenderPicture();
    if (image.isNull()) return false;
    picture_ = image.convertToFormat(QImage::Format_RGB32);
  } catch (const std::exception&) {
    return false;
  }
  aspect_ = picture_.width() > 0 ? static_cast<double>(picture_.height()) / picture_.width() : 1;
  return true;
}

void TPrintDialog::UpdatePreview() { PrintPreview->updatePreview(); }

void TPrintDialog::Paint(QPrinter* Printer) {
  if (qvoConfig) Printer->setDocName(QFileInfo(QString::fromStdString(qvoConfig->OpenFile)).fileName());
  // Leaves the page blank; the divisions by the picture's size and by aspect_ below need a real
  // picture.
  if (picture_.height() == 0) return;
  // Lengths in 0.1 mm, as the layout edits hold them.
  const QPageLayout layout = Printer->pageLayout();
  const QRectF paper = layout.fullRect(QPageLayout::Millimeter), area = layout.paintRect(QPageLayout::Millimeter);
  const double pw = paper.width() * 10, ph = paper.height() * 10;
  QRectF printable(area.x() * 10, area.y() * 10, area.width() * 10, area.height() * 10);
  if (printable.isEmpty()) printable = QRectF(0, 0, pw, ph);
  // The edits' handlers call UpdatePreview(), which leads back here, so they are silenced while
  // the computed values are written.
  updating_ = true;
  if (pass->isChecked()) {
    // The side with the smaller scale limits the size. With 2000 by 2870 printable and a 1024 by
    // 768 picture, 2000 / 1024 = 1.95 is below 2870 / 768 = 3.74, so the width becomes 2000 and
    // the height 2000 * 0.75 = 1500.
    if (printable.width() / picture_.width() >= printable.height() / picture_.height()) {
      Edit_Height->setValue(static_cast<int>(printable.height()));
      Edit_Width->setValue(static_cast<int>(Edit_Height->value() / aspect_));
    } else {
      Edit_Width->setValue(static_cast<int>(printable.width()));
      Edit_Height->setValue(static_cast<int>(Edit_Width->value() * aspect_));
    }
  }
  // Centred on the whole paper, not on the printable area: paper 2970 high and a height of 1500
  // give 1485 - 750 = 735.
  if (VertZenter->isChecked()) Edit_Top->setValue(static_cast<int>(ph / 2 - Edit_Height->value() / 2.0));
  if (HorzZenter->isChecked()) Edit_Left->setValue(static_cast<int>(pw / 2 - Edit_Width->value() / 2.0));
  updating_ = false;
  const int top = Edit_Top->value(), left = Edit_Left->value();
  const int right = left + std::max(Edit_Width->value(), 50), bottom = top + std::max(Edit_Height->value(), 50);

  QPainter painter(Printer);
  // The painter counts 0.1 mm from the paper's corner.
  const QRectF dev = Printer->paperRect(QPrinter::DevicePixel), page = Printer->pageRect(QPrinter::DevicePixel);
  // The device's origin is the corner of the printable area, so the viewport starts at minus its
  // offset: with a margin of 100 pixels, logical 0 lies 100 pixels further out, on the paper's
  // edge.
  painter.setViewport(QRectF(-page.x(), -page.y(), dev.width(), dev.height()).toRect());
  painter.setWindow(0, 0, static_cast<int>(pw), static_cast<int>(ph));
  QRectF target(left, top, right - left, bottom - top);
  // Cut fractions and the lower limit of 50 can upset the proportions, so the picture is fitted
  // again and centred in the target: edits of 40 by 30 make a 50 by 50 target and a picture of 50
  // by 37.5.
  if (Prop->isChecked()) {
    QSizeF s = QSizeF(picture_.size()).scaled(target.size(), Qt::KeepAspectRatio);
    target = QRectF(target.center().x() - s.width() / 2, target.center().y() - s.height() / 2, s.width(), s.height());
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture_);
  if (printing_) return;
  // On the screen only: the printable area dotted, the top margin blue and
  // the left margin red, each across the paper.
  painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine));
  painter.drawLine(QLineF(printable.left(), 0, printable.left(), ph));
  painter.drawLine(QLineF(printable.right(), 0, printable.right(), ph));
  painter.drawLine(QLineF(0, printable.top(), pw, printable.top()));
  painter.drawLine(QLineF(0, printable.bottom(), pw, printable.bottom()));
  painter.setPen(QPen(Qt::blue, 0));
  painter.drawLine(QLineF(0, top, pw, top));
  painter.setPen(QPen(Qt::red, 0));
  painter.drawLine(QLineF(left, 0, left, ph));
}

bool TPrintDialog::Output() {
  const int device = ComboBox1->currentIndex();
  const QString file = edFilename->text();
  if (device == 1 && file.isEmpty()) {
    ShowMessage(T("Bitte die Ausgabedatei festlegen!"));
    return false;
  }
  // What is wrong with the target is said before anything is rendered.
  if (device == 0 && !PrinterReady(*printer_)) {
    ShowMessage(T("Es ist kein Drucker eingerichtet. Bitte einen Drucker einrichten oder das Bild als Datei speichern."));
    return false;
  }
  QByteArray format;
  if (device == 1) {
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) {
      ShowMessage(T("Der Zielordner existiert nicht: ") + QFileInfo(file).absolutePath());
      return false;
    }
    // The file's own extension decides, whatever filter chose it.
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == "bmp") format = "BMP";
    else if (ext == "jpg" || ext == "jpeg") format = "JPEG";
    else {
      ShowMessage(T("Das Bild kann nur als JPEG (.jpg) oder Bitmap (.bmp) gespeichert werden."));
      return false;
    }
  }
  Button1->setEnabled(false);
  Btn_Print->setEnabled(false);
  // The destructor runs on every way out from here, the failed save included, so the buttons, the
  // cursor and the bar come back in each case.
  struct TReset {
    TPrintDialog* d;
    ~TReset() {
      QApplication::restoreOverrideCursor();
      d->Button1->setEnabled(true);
      d->Btn_Print->setEnabled(true);
      d->Progressbar->setValue(0);
      d->Progressbar->setFormat("");
    }
  } reset{this};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Progressbar->setFormat(T("Bild wird erzeugt"));
  if (SizeGroup->isEnabled()) RenderPicture(Faktor->value());
  switch (device) {
    case 0:
      Progressbar->setFormat(T("Bild wird gedruckt"));
      // The update lays out the new picture and writes its size into the edits. print() asks for
      // painting through the same signal, so printing_ is set around it alone; the update after it
      // belongs to the screen again.
      UpdatePreview();
      printing_ = true;
      PrintPreview->print();
      printing_ = false;
      UpdatePreview();
      break;
    case 1:
      Progressbar->setFormat(T("Bild wird gespeichert"));
      if (!picture_.save(file, format.constData())) {
        ShowMessage(T("Das Bild konnte nicht gespeichert werden: ") + file);
        return false;
      }
      break;
    default:
      Progressbar->setFormat(T("Bild wird gespeichert"));
      QApplication::clipboard()->setImage(picture_);
      break;
  }
  return true;
}

}  // namespace kelmoria
