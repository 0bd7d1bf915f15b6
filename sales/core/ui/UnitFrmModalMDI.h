#pragma once
// Base of the big editing windows: one form class shown either as a modal
// dialog or maximised and borderless inside the main window's work area.

#include <QDialog>
#include <stdexcept>

class QMdiArea;

namespace kelmoria {

class EModalMDI : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFrmModalMDI : public QDialog {
  Q_OBJECT
 public:
  struct TAsMDIChild {};

  // Shown later as a modal dialog, centred on its owner.
  explicit TFrmModalMDI(QWidget* Owner = nullptr);
  // A child window of Area (the main work area when none). Raises
  // "Kann Formular %s nicht als MDI-Child erzeugen" when there is no work
  // area to hold it.
  TFrmModalMDI(TAsMDIChild, QMdiArea* Area = nullptr);
  // A child window of Area when one is given, else a modal dialog of Owner.
  TFrmModalMDI(QWidget* Owner, QMdiArea* Area);

  bool IsMDIChild() const { return FIsMDIChild; }

 protected:
  // Descendants call this once their controls exist.
  void Loaded();
  void closeEvent(QCloseEvent* event) override;

 private:
  void MakeMDIChild(QMdiArea* Area);
  bool FIsMDIChild = false;
  QMdiArea* FArea = nullptr;
};

}  // namespace kelmoria
