#pragma once
// The converter's only window: opens a drawing or takes one from a client,
// converts it through the service, shows the preview with its layer
// list, filters and scale, saves the block file or hands the block XML to
// the client.

#include <QAction>
#include <QWidget>

#include <functional>
#include <memory>

#include "BricsCADObjInterface.h"
#include "SceneImplGL.h"
#include "UnitCadopus.h"
#include "UnitTransfer.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QRadioButton;
class QTimer;

namespace kelmoria::cadopus {

class TFormUserInterface : public QWidget, public ICadopusWindow {
  Q_OBJECT
 public:
  explicit TFormUserInterface(QWidget* parent = nullptr);
  ~TFormUserInterface() override;

  // ICadopusWindow
  void SetEvents(std::shared_ptr<ICadopusEvents> aEvents) override { FEvents = std::move(aEvents); }
  void SetRemoteStarted() override { FRemoteStarted = true; }
  void DoCadopus(const std::string& aFileName, bool a2D, const std::string& aToken) override;

  void LoadDrawing();
  void ShowExtents();
  void FillLayerList();
  void ResetProgressMarks();
  // The drawing chosen in the open dialog (tests call it without the dialog).
  void OpenFile(const std::string& aFileName);
  void SaveBlock(const std::string& aFileName);

  // Modal messages; replaced in tests.
  static std::function<void(QWidget*, const QString&)>& MessageHandler();

  QAction *AOpen, *ASave, *ARefreshLayers, *ASelectAll, *AUnselectAll, *AScale, *A_Camera3D, *A_Use, *AExit,
      *A_StopUpload;
  QListWidget* CheckListBox1 = nullptr;
  QRadioButton* RadioItems[3] = {};
  QCheckBox* CheckBoxNoText = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* LabelExtents = nullptr;
  QLineEdit* JvValidateEditScale = nullptr;
  QFrame* PanelProgress = nullptr;
  QLabel* Marks[6] = {};
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  IScene* Scene() const { return fSceneGL.get(); }
  TSceneGL* SceneGL() const { return fSceneGL.get(); }
  const TLayerArray& Layers() const { return fLayers; }
  bool Camera2D() const { return fCamera2D; }
  bool& AbortFlag() { return FAbort; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void NewScene(bool a2D);
  void RefreshLayers();
  void Camera3D();
  void Use();
  void Exit();
  void Scale();
  void Open();
  void Save();
  void FireClosed();
  // Runs a step of the window; a failure goes to the message box.
  void Guarded(const std::function<void()>& step);
  bool LoadAborted();
  void EndLoad();
  void ClearDrawing();
  // StartUpdate, the model, EndUpdate in any case
  void DrawModel();

  std::string FFileName, FToken;
  cadkern::TInterfacePtr<cadkern::IBricsCADObjHandler> FBricsCADObjInterface;
  cadkern::TInterfacePtr<TSceneGL> fSceneGL;
  bool fCamera2D = true;
  TLayerArray fLayers;
  std::shared_ptr<ICadopusEvents> FEvents;
  bool FRemoteStarted = false;
  bool FAbort = false;
  bool FClosing = false;
  std::unique_ptr<TConversionTransfer> FTransfer;
};

// Makes the preview scenes put their view on the parent widget.
void RegisterPreviewView();

}  // namespace kelmoria::cadopus
