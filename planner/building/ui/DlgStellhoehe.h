#pragma once
// The height at which a placed object is dropped ("Objekt-Stellhöhe"):
// the interactor proposes the top of what lies under it, the user
// confirms or types another. Millimetres without decimals, or inches
// with two in inch mode.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

namespace kelmoria {

class TFrmStellhoehe : public QDialog {
 public:
  explicit TFrmStellhoehe(QWidget* Parent = nullptr);
  // In metres; shown in the unit of the settings.
  void SetHeight(float Metres);
  float Height() const;
  QDoubleSpinBox* Edit() const { return edit_; }
  QLabel* UnitLabel() const { return unit_; }

 private:
  QDoubleSpinBox* edit_;
  QLabel* unit_;
  bool inch_;
};

// Asks for the height modally; false for cancel.
bool AskDropHeight(QWidget* Parent, float& Metres);

}  // namespace kelmoria
