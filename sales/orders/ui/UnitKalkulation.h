#pragma once
// "Kalkulation markierter Artikel": up to eight calculation values at once
// for the article copies of the marked lines; only ticked values are written.

#include <QDialog>

#include <array>

#include "UnitVZKalkulation.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace kelmoria {

class TFormKalkulation : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKalkulation(QWidget* parent = nullptr);
  bool IsAnythingChecked() const;
  TKalkulationEingabe Eingabe() const;

  // CheckBox1 .. CheckBox8 in row order
  std::array<QCheckBox*, kKalkulationsZeilen> CheckBox{};
  // the number inputs; entry 3 (the price basis row) stays empty
  std::array<QDoubleSpinBox*, kKalkulationsZeilen> Wert{};
  QComboBox* Aufschlagsbasis;
  QPushButton *BtnOK, *BtnAbbrechen;

 private:
  bool updating_ = false;
};

// Fills TSalesOrdersSlots::KalkulationDialog with this window.
void RegisterKalkulationDialog();

}  // namespace kelmoria
