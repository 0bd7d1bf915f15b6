#pragma once
// Photo export: the scene is written as a POV-Ray scene into a private
// temporary file and the renderer is started on it as a process; the
// renderer writes the picture itself.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace kelmoria {

class TGLInteractor;
class TGLSceneManager;

// The home folders of the installed renderer versions (with a trailing
// "/"; empty when not found), from the renderer's own registry keys.
void GetPovRayHome(std::string& Home37, std::string& Home36, std::string& Preferred);
// The renderer program: "bin/povray" below Home, else "povray" on the
// PATH; empty when there is none.
QString PovRayProgram(const std::string& Home);
// The command line after the program.
QStringList PovRayArguments(const QString& Picture, const QString& Scene, bool Hidden, bool Antialias, int Width, int Height,
                            int Depth);
// False when no program was found or it could not be started. With Wait
// the user interface stays alive until the renderer ends, then the
// picture is opened. The scene file is removed once the renderer ended.
bool RunPovRay(const std::string& Home, const QString& Picture, const QString& Scene, bool Hidden, bool Wait, bool Exit,
               bool Antialias, int Width, int Height, int Depth);
// A finished picture is opened through PlannerUiSlots().OpenPovRayPicture.

// Whether the desktop names a program for the picture's kind.
bool DesktopOpensPictures(const QString& Picture);
// The picture in a window of its own (not modal, freed when closed), with
// where it was saved; where it cannot be read, a message says where it is.
QWidget* ShowPovRayPicture(const QString& Picture, QWidget* Owner = nullptr);

class TPOVRayExport : public QDialog {
  Q_OBJECT
 public:
  TPOVRayExport(TGLSceneManager& Scene, TGLInteractor* Interactor, QWidget* Parent = nullptr);

  std::string PovRayHome, PovRayHome36, PovRayHome37;
  int PlanningWidth = 100, PlanningHeight = 100;
  QString PictureExtension;
  QString DefaultName;

  void SetPlanungsaufloesung(int Width, int Height);
  void SetDefaultFileName(const QString& Name);
  // The picture with the dialog's settings; false (and a message) when it
  // was not started. The dialog closes only after a start.
  bool Render();
  // 800 × 600 into the picture folder, waiting for the renderer.
  bool FastRendering(const QString& Name);
  void SaveSettings();
  void LoadSettings();

  // Messages to the user; tests put their own in.
  std::function<void(const QString& Text)> ShowMessage;
  // The save dialog; tests answer it (file name, chosen filter 1 … 3).
  std::function<bool(QString& FileName, int& Filter)> AskFileName;

  QLineEdit* edFilename;
  QSpinBox *Edit_Res_W, *Edit_Res_H;
  QComboBox* ComboBoxAufloesung;
  QLabel* LabelAufloesung;
  QCheckBox *CHK_AA, *CHK_Shadow, *CHK_Radiosity, *ExportSelectedOnly;
  QSlider *TR_AA, *TR_Shadow, *TR_Radiosity;
  QRadioButton *RadioButton37, *RadioButton36;
  QString InitialFolder;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void ComboBoxAufloesungChange();
  void VersionChanged();
  void GetFileName();
  bool WriteSceneAndRun(const QString& Picture, bool Hidden, bool Wait, bool Antialias, int Width, int Height, int Depth);
  TGLSceneManager& scene_;
  TGLInteractor* interactor_;
  QLabel *labelAA_, *labelShadow_, *labelRadiosity_;
};

}  // namespace kelmoria
