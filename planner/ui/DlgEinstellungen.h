#pragma once
// The world and page settings of the planner window. Both change the
// scene while they are open: every accepted entry takes effect at once,
// and there is no cancel. Lengths show in the unit of the settings
// (millimetres or inches).

#include <QDialog>
#include <QLineEdit>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kelmoria {

class TGLInteractor;
class TGLSceneManager;
namespace gl {
struct TGLSceneBuffer;
}

// A number entry with the bounds its handlers test against.
class TValidateEdit : public QLineEdit {
 public:
  TValidateEdit(double Min, double Max, QWidget* Parent);
  double MinValue, MaxValue;
  int Decimals = 0;
  // Unparsable text reads as the minimum minus one: never applied.
  double Value() const;
  void SetValue(double V);
};

// What both dialogs share: grid step, grid snapping, rotation step and the
// arrow-key step.
class TEinstellungenBase : public QDialog {
  Q_OBJECT
 public:
  explicit TEinstellungenBase(QWidget* Parent);
  // Until it has its scene manager, no handler changes anything.
  void SetSceneManager(TGLSceneManager* Manager);
  TValidateEdit* Edit_Raster;
  TValidateEdit* Edit_Winkel;
  TValidateEdit* Edit_KeyDistance;
  QCheckBox* CheckBox1;  // "Objekte am Raster ausrichten"
  QPushButton* Button4;  // "OK"

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;
  QWidget* GridGroup();
  QWidget* KeyGroup();
  void FillShared();
  TGLSceneManager* manager_ = nullptr;

 private:
  void Edit_RasterChange();
  void Edit_WinkelChange();
  void Edit_KeyDistanceChange();
  void RaiseRaster();
};

class TEinstellungen_3D : public TEinstellungenBase {
  Q_OBJECT
 public:
  explicit TEinstellungen_3D(QWidget* Parent = nullptr);
  // Fills every control from the scene (running the change handlers).
  void Fill();
  QPushButton* Button1;  // floor colour
  QPushButton* Button2;  // floor material
  QPushButton* Button3;  // background colour
  QCheckBox* CheckBox2;  // "echter Himmel"
  QCheckBox* CheckBox3;  // "Boden anzeigen"
  // The viewer's buffer, whose background Button3 sets.
  gl::TGLSceneBuffer* Buffer = nullptr;
  // The colour dialog; tests answer it. An invalid colour: cancelled.
  std::function<QColor(const QColor& Current)> ChooseColor;

 private:
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void CheckBox2Click();
  void CheckBox3Click();
};

class TEinstellungen_2D : public TEinstellungenBase {
  Q_OBJECT
 public:
  explicit TEinstellungen_2D(QWidget* Parent = nullptr);
  void Fill(TGLInteractor* Interactor);
  TValidateEdit* Edit_Scale;
  QCheckBox* ChkBox_UseAutoFang;
  QComboBox* ComboBox1;  // "Meter", "Inch"
  // The question before the unit changes; tests answer it.
  std::function<bool()> ConfirmUnitChange;

 private:
  void Edit_ScaleChange();
  void ComboBox1Change();
  TGLInteractor* interactor_ = nullptr;
};

}  // namespace kelmoria
