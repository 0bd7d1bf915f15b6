#pragma once
// Small window counting articles while a document's lines are processed.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kelmoria {

class TFormProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProgress(QWidget* Owner = nullptr);

  // Maximum and bar reset; the current number stays.
  void SetMax(int Count);
  void StepIt();

  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 private:
  void UpdateLabel();
  int FMax = 1;
  int FCurrent = 1;
};

}  // namespace kelmoria
