#pragma once
// The small template editor: bands and elements in a tree, the selected
// one's properties in a form, a live preview of the first page. Elements
// can be added and removed; positions, texts, fields, formats, fonts and
// pictures changed. No drag and drop.

#include <QDialog>

#include <vector>

#include "ReportEngine.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmoria::report {

class TReportEditor : public QDialog {
  Q_OBJECT
 public:
  TReportEditor(const TReportTemplate& templ, std::vector<TReportPipeline*> pipelines, bool canSave,
                QWidget* parent = nullptr);
  const TReportTemplate& Template() const { return t_; }
  // Selection by position in the tree: band index, element index or -1.
  void Select(int band, int element);
  TElement* CurrentElement();
  TBand* CurrentBand();
  // Applies the form to the selection and redraws the preview.
  void ApplyForm();
  void AddElement(TElementKind kind);
  void DeleteElement();
  const QImage& PreviewImage() const { return preview_; }
  QString PreviewError() const;

  // form fields (tests fill them)
  QLineEdit *Name, *Content, *Pipeline, *Format, *ImageFile;
  QComboBox *Field, *Align;
  QDoubleSpinBox *X, *Y, *W, *H, *FontSize, *BandHeight;
  QCheckBox* Bold;
  QPushButton* SaveButton;

 private:
  void FitToScreen();
  void Rebuild();
  void LoadForm();
  void RefreshPreview();
  std::vector<TBand*> Bands();
  TReportTemplate t_;
  std::vector<TReportPipeline*> pipelines_;
  QTreeWidget* tree_;
  QLabel* previewLabel_;
  QLabel* error_;
  QImage preview_;
  int band_ = -1, element_ = -1;
  bool loading_ = false;
};

}  // namespace kelmoria::report
