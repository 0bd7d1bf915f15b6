#pragma once
// "Etagen Editor": the modal window in which one floor is drawn and edited
// in a 2D top view, with a 3D preview, the docked inspector, the
// navigation widget and the floor wizard. The editor works on the floor
// it is given; the caller keeps or drops it by the modal result.

#include <QDialog>

#include <functional>
#include <optional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable.h"
#include "GLScene.h"
#include "PlanUnderlay.h"

class QAction;
class QElapsedTimer;
class QTimer;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTabBar;
class QToolBar;
class QToolButton;

namespace kelmoria {

class TDockProperties;
class TFloorRuler;
class TFloorEditorCore;
class TFloorWizard;
class TGLFloor;
class TGLRoom;
class TGLTreeViewManager;
class TMoveText;
class TGLWallElementViewer;
class TNavigation;
struct TUndoAction;
namespace gl {
class TGLCamera;
class TGLDirectOpenGL;
class TGLMaterialLibrary;
class TGLPlane;
class TGLSceneViewerWidget;
class TGLXYZGrid;
}

class TGLFloorEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TGLFloorEditor(std::unique_ptr<TGLFloor> Floor, QWidget* Parent = nullptr, bool Inch = false);
  ~TGLFloorEditor() override;

  TGLFloor& Floor() const { return *floor_; }
  // The floor back to the caller, once the window has closed.
  std::unique_ptr<TGLFloor> TakeFloor();
  TGLRoom* Room() const;
  gl::TGLMaterialLibrary* MaterialLibrary() const { return library_; }
  void SetMaterialLibrary(gl::TGLMaterialLibrary* Library);
  // Grid over n sheets of paper (width and height in metres).
  void SetGridSize(int N, float PaperWidth = 0.297f, float PaperHeight = 0.21f);
  // The placed objects drawn behind the floor while "Grafikobjekte
  // anzeigen" is checked (the planning's top-level objects), or nullptr.
  void SetBackgroundObjects(gl::TGLBaseSceneObject* Root) { background_ = Root; }

  TFloorEditorCore& Core() const { return *core_; }
  QAction* Action(const std::string& Name) const;
  std::vector<std::string> ActionNames() const { return actions_.Names(); }
  // The window's actions, one row each with what it does.
  const TActionTable& Actions() const { return actions_; }
  QMenuBar* MainMenu() const { return menu_; }
  QMenu* Menu(const std::string& Caption) const;
  QToolBar* ToolBar() const { return toolBar_; }
  QTabBar* Tabs() const { return tabs_; }
  gl::TGLSceneViewerWidget* Viewer() const { return viewer_; }
  gl::TGLCamera& Camera() const { return *camera_; }
  gl::TGLXYZGrid& Grid() const { return *grid_; }
  // Whether the last picture took the plane and the grid from the kept one.
  bool UnderlayKept() const { return underlay_.LastFromCache(); }
  TDockProperties* Inspector() const { return inspector_; }
  TNavigation* Navigation() const { return navigation_; }
  QStatusBar* StatusBar() const { return status_; }
  QString StatusText(int Panel) const;
  QSplitter* MainSplitter() const { return splitter1_; }
  // The top and the left ruler (hidden until "Lineal" is checked).
  TFloorRuler* Ruler(bool Top) const { return Top ? topRuler_ : leftRuler_; }
  void UpdateRulers();
  bool SpacePan() const { return spacePan_; }

  void HomeView();
  // 0 the 2D tab, 1 the 3D tab.
  void SetPage(int Index);
  void EndCurrentMode();
  // Whether a drawing or insertion mode runs (Escape ends it, not the window).
  bool InCurrentMode() const;
  void ClearSelection();
  void UpdateProperties();

  // What the window asks; tests answer. The wizard is run modally (the
  // dialog's result), a question answers Yes with true, a file dialog
  // gives the chosen name or an empty one.
  std::function<int(TFloorWizard&)> RunWizard;
  std::function<bool(const QString& Caption, const QString& Text)> Ask;
  // The closing question over unsaved changes: true keeps them, false
  // drops them, nothing (its "Abbrechen" or the box closed) goes on editing.
  std::function<std::optional<bool>(const QString& Caption, const QString& Text)> AskClose;
  std::function<QString(bool Save, const QString& Filter)> ChooseFile;
  std::function<void(const QString& Text)> ShowError;
  std::function<void(const QString& Text)> Inform;
  // The text-position dialog of "Beschriftung verschieben" (its result).
  std::function<int(TMoveText&)> RunMoveText;

  // "Wandelement-Bibliothek", made at first use, shown on the tab (0
  // windows, 1 doors); a double click there starts the insertion of the
  // picked file, and a picked window or door is the default from then on.
  TGLWallElementViewer& ElementLibrary();
  void ShowElementLibrary(int Tab);
  void ElementPicked(const std::string& File);

 public slots:
  void done(int Result) override;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void CreateScene();
  void CreateActions();
  void CreateMenus();
  void CreateToolBar(QWidget* Parent);
  // "Kopieren": the selected window or door becomes the one to insert.
  void CopyElement();
  void MouseDown(int Button, int Shift, int X, int Y);
  void MouseMove(int Shift, int X, int Y);
  void MouseUp(int Button, int X, int Y);
  void Wheel(int Delta);
  bool KeyPress(int Key, int Modifiers, bool Repeat);
  bool KeyRelease(int Key, bool Repeat);
  gl::TAffineVector WorldAt(int X, int Y) const;
  float PixelSize() const;
  void ShowPage(gl::TGLBaseSceneObject* Object);
  // The page of the wall being drawn, while one is.
  void ShowHelperPage();
  void StartWizard();
  void StartWallMode(const std::string& Preset);
  // Tab 0 windows, 1 doors; an empty file starts nothing.
  void StartElementInsertion(int Tab, const std::string& File);
  std::string DefaultElementFile(bool Door) const;
  void SaveFloor();
  void LoadFloor();
  void Straighten(int Kind);
  void To2D();
  void UpdateUndo(const TUndoAction& State);
  void Splitter1Moved();
  void ShowMainPopup(const QPoint& Global);
  void MoveRoomLabel();
  // The keypad keys held: pan and zoom per frame by the time passed.
  void Tick();

  gl::TGLScene scene_;
  TGLFloor* floor_ = nullptr;
  gl::TGLCamera* camera_ = nullptr;
  gl::TGLXYZGrid* grid_ = nullptr;
  gl::TGLPlane* plane_ = nullptr;
  gl::TGLDirectOpenGL* backgroundNode_ = nullptr;
  TPlanUnderlay underlay_;
  gl::TGLBaseSceneObject* dummy_ = nullptr;
  gl::TGLBaseSceneObject* background_ = nullptr;
  gl::TGLMaterialLibrary* library_ = nullptr;
  std::unique_ptr<TFloorEditorCore> core_;
  std::unique_ptr<TUndoAction> undoAction_;
  std::unique_ptr<TGLTreeViewManager> page_;
  TGLWallElementViewer* elementLibrary_ = nullptr;
  std::string defaultWindow_, defaultDoor_;
  bool inch_;
  TActionTable actions_;
  QMenuBar* menu_ = nullptr;
  std::map<std::string, QMenu*> menus_;
  QMenu* mainPopup_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QTabBar* tabs_ = nullptr;
  gl::TGLSceneViewerWidget* viewer_ = nullptr;
  QWidget* keyTarget_ = nullptr;
  TDockProperties* inspector_ = nullptr;
  TNavigation* navigation_ = nullptr;
  QSplitter* splitter1_ = nullptr;
  QWidget* rulerCorner_ = nullptr;
  TFloorRuler* topRuler_ = nullptr;
  TFloorRuler* leftRuler_ = nullptr;
  QSplitter* splitter2_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* panels_[2] = {};
  int lastX_ = 0, lastY_ = 0;
  std::set<int> held_;
  QTimer* cadencer_ = nullptr;
  QElapsedTimer* clock_ = nullptr;
  bool panning_ = false, spacePan_ = false, handCursor_ = false;
  bool homeNeeded_ = true, firstActivation_ = true;
  gl::TAffineVector saved2DPosition_{0, 0, 0};
  float saved2DScale_ = 0.2f;
};

}  // namespace kelmoria
