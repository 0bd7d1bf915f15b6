#pragma once
// The options of a DXF exchange: the scale of an imported object and the
// mode and parts of an export.

#include <QDialog>

#include "GLVectorGeometry.h"

class QDoubleSpinBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace kelmoria {

class TDXFImportOptions : public QDialog {
 public:
  explicit TDXFImportOptions(QWidget* Parent = nullptr);
  QRadioButton* RadioButton1;  // automatisch
  QRadioButton* RadioButton2;  // manuell
  QLabel* Label1;
  QDoubleSpinBox* JvCalcEdit1;
  QGroupBox* GroupBox2;
  QLabel *Label_X, *Label_Y, *Label_Z;
  // Drawing size along x, y and z in the file's units.
  float SizeX = 0, SizeY = 0, SizeZ = 0;

  // The proposed factor into the edit, the sizes, then the labels once.
  void Prepare(double Proposed, float X, float Y, float Z);
  // The factor the import takes: the edit's when "manuell", else the proposal.
  double ChosenScale() const;

  void JvCalcEdit1Change();
  void RadioButton1Click();
  void RadioButton2Click();

 private:
  float autoFactor_ = 1;
};

class TDXF_Export : public QDialog {
 public:
  explicit TDXF_Export(QWidget* Parent = nullptr);
  QRadioButton* RadioButton_2d;
  QRadioButton* RadioButton_3D;
  QCheckBox* CheckBox_Konturen;
  QCheckBox* CheckBox_fill;

  void RadioButton_2dClick();
  void RadioButton_3DClick();
};

// "Objekt-Import" before a model (3DS) enters the scene: the proposed
// factor in Scale, the model's size in its own units. False for cancel.
bool AskObjectImportScale(float& Scale, const gl::TAffineVector& Size);
// The dialog as the scene's question for every model import.
void RegisterObjectImportDialog();

}  // namespace kelmoria
