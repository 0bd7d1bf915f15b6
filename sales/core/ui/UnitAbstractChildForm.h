#pragma once
// Base of the child windows of the main window's work area (journals,
// statistics): always maximised, freed when closed.

#include <QWidget>

class QMdiArea;

namespace kelmoria {

class TAbstractChildForm : public QWidget {
  Q_OBJECT
 public:
  // Opens in Area, or in the main window's work area when none is given.
  explicit TAbstractChildForm(QMdiArea* Area = nullptr);

 protected:
  // Descendants call this after building their controls.
  void FinishCreate();
};

}  // namespace kelmoria
