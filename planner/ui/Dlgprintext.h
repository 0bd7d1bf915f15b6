#pragma once
// Printing, saving or copying the current 3D view: the picture placed on
// the page with a live preview and, where off-screen buffers exist,
// rendered anew at a chosen resolution in tiles.

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QGroupBox;

namespace kelmoria {

class TGLSceneManager;
namespace gl {
class TGLSceneViewer;
}

// Factor · 512 wide, in the view's proportions (halves to even).
QSize PictureSizeForFactor(int Factor, int ViewWidth, int ViewHeight);
// The off-screen buffer (256 wide, the view's proportions) and the tile
// size: 256, or the largest power of two within a lower buffer.
QSize TileBufferSize(int ViewWidth, int ViewHeight);
QSize TileSizeForBuffer(const QSize& Buffer);
// A printer to print on, or a file the page goes to.
bool PrinterReady(const QPrinter& Printer);
// Bytes as Byte, KB, MB or GB with the locale's separators.
QString FormatMemorySize(qint64 Bytes);

class TPrintDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintDialog(QWidget* Parent = nullptr);
  ~TPrintDialog() override;

  // The snapshot is the picture until a new one is rendered.
  int ShowModal(TGLSceneManager* Scene, gl::TGLSceneViewer* View, const QImage& Snapshot, bool OffscreenBuffers);
  void Prepare(TGLSceneManager* Scene, gl::TGLSceneViewer* View, const QImage& Snapshot, bool OffscreenBuffers);
  bool RenderPicture(int Factor);
  void UpdatePreview();
  // The chosen output; false (the dialog stays open) after a message.
  bool Output();

  const QImage& Picture() const { return picture_; }
  QPrinter& Printer() const { return *printer_; }

  QPushButton *Button1, *Btn_Print;
  QProgressBar* Progressbar;
  QPrintPreviewWidget* PrintPreview;
  QComboBox *CB_Zoom, *CB_Orientation, *ComboBox1;
  QSpinBox *Edit_Left, *Edit_Top, *Edit_Width, *Edit_Height;
  QCheckBox *VertZenter, *HorzZenter, *pass, *Prop;
  QSlider* Faktor;
  QLabel *Label_Res, *Label16;
  QGroupBox* SizeGroup;
  QLineEdit* edFilename;
  QPushButton* btnGetFileName;

  std::function<void(const QString& Text)> ShowMessage;
  // The save dialog; tests answer it (file name, filter 1 JPEG, 2 Bitmap).
  std::function<bool(QString& FileName, int& Filter)> AskFileName;

 private:
  void GetFileName();
  void FaktorChange();
  void ComboBox1Change();
  void PassClick();
  void Paint(QPrinter* Printer);
  void SetQuietly(QSpinBox* Edit, double Value);
  std::unique_ptr<QPrinter> printer_;
  QImage picture_, snapshot_;
  double aspect_ = 1;
  TGLSceneManager* scene_ = nullptr;
  gl::TGLSceneViewer* view_ = nullptr;
  bool updating_ = false;
  bool printing_ = false;  // the real page: no screen marks
};

}  // namespace kelmoria
