#pragma once
// Printing the 2D plan at a fixed scale 1 : n on one page: the options,
// the scale caption, the drawing frame, the preview and the printer
// set-up that fixes the plan's paper size and orientation.

#include <QDialog>
#include <QImage>
#include <QPageSize>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPageLayout;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;

namespace kelmoria {

class TGLSceneManager;
struct TSceneSettings;

// The print state shared with the plan drawing, for the whole run.
// "Schraffuren drucken" and "nur selektierte Objekte drucken" live in the
// plan drawing's own settings; the frame here.
extern bool PrintDrawingFrame;

// The paper codes of the settings block (Windows paper numbers) and the
// page sizes they stand for; unknown codes give A4, unknown sizes 0.
QPageSize PaperTypeToPageSize(int PaperType);
int PageSizeToPaperType(const QPageSize& Size);

// The plan page in units of 0.01 mm: the plan through the scene manager,
// then the scale caption and the frame along the printable area (both in
// the same units).
void PaintPlanPage(QPainter& Painter, TGLSceneManager* Scene, const QRectF& Paper, const QRectF& Printable, bool ScaleCaption,
                   const QString& JobTitle = {});

class TPrintDialog2D : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintDialog2D(QWidget* Parent = nullptr);
  ~TPrintDialog2D() override;

  QPrinter& Printer() const { return *printer_; }
  // The plan's orientation and paper into the printer, then modal.
  int ShowModal(TGLSceneManager* Scene);
  // The page set-up; false when cancelled (nothing changes). With a
  // scene the plan takes the chosen orientation and paper size.
  bool PrinterSetup(TGLSceneManager* Scene, TSceneSettings* Settings = nullptr);
  void UpdatePreview();
  // Prints the page to the chosen output and closes: a printer, a PDF
  // file or a picture file (by its extension, PNG without one). Without a
  // file name it asks for one; a refused or bad target is said, the
  // dialog stays open and gives false.
  bool Print();
  // The outputs: the printers, then "PDF" and "Datei".
  int PdfOutput() const;
  int FileOutput() const { return PdfOutput() + 1; }
  // The page as a picture at Dpi, as printed.
  QImage PagePicture(int Dpi);

  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBoxRahmen;
  QComboBox* CB_Zoom;
  QComboBox* CB_Output;
  QLineEdit* Edit_File;
  QPrintPreviewWidget* Preview;
  // The page set-up dialog; tests answer it.
  std::function<bool(QPrinter&)> AskPageSetup;
  // Messages to the user; tests read them.
  std::function<void(const QString& Text)> ShowMessage;
  // The file of the PDF or picture output (empty: cancelled); tests answer.
  std::function<QString(bool Pdf, const QString& Current)> ChooseOutputFile;

 private:
  void Paint(QPrinter* Printer);
  void PaintPage(QPainter& Painter, const QPageLayout& Layout);
  void OutputChanged();
  bool ChooseFile();
  std::unique_ptr<QPrinter> printer_;
  TGLSceneManager* scene_ = nullptr;
  bool printing_ = false;  // the real page: no screen marks
};

}  // namespace kelmoria
