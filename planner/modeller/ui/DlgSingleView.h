#pragma once
// The object modeller's window: one graphic of the planning alone in a
// view of its own, its parts in a tree (2D and 3D parts), the part
// commands in menus, tool bar and the parts' context menu, the parts'
// import, and the closing question when anything changed.

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPoint>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ActionTable.h"
#include "GLViewer.h"

#include "GLScene.h"
#include "ModellerSlots.h"
#include "SingleViewModel.h"

class QAction;
class QKeyEvent;
class QSplitter;
class QMenu;
class QTimer;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmoria {

class TBlockTreeView;
class TFloorRuler;
class TNavigation;

namespace gl {
class TGLCamera;
class TGLDummyCube;
class TGLSceneViewerWidget;
class TGLXYZGrid;
}  // namespace gl

class TSingleView : public QDialog {
  Q_OBJECT
 public:
  TSingleView(TGLSceneManager& Planner, QWidget* Parent = nullptr, bool Inch = false);
  ~TSingleView() override;

  // Edits the graphic (taken from the caller and handed back in Graphic,
  // without parent and with its own placement): QDialog::Accepted when the
  // user takes the changes, Rejected otherwise; 0 without a graphic.
  int Execute(std::unique_ptr<gl::TGLBaseSceneObject>& Graphic);

  TSingleViewModel& Model() { return model_; }
  QAction* Action(const char* Name) const;
  // "Bauteilliste" and its tree.
  TBlockTreeView* BlockTree() const { return blockTree_; }
  QTreeWidget* PartsTree() const;
  QMenu* PartMenu() const { return partMenu_; }
  // The right panel beside the view and its three docks: parts tree,
  // property inspector (given by the planner), navigation.
  QSplitter* MainSplitter() const { return mainSplit_; }
  QWidget* DockPanel(int Index) const { return docks_[Index]; }
  QWidget* Inspector() const { return inspector_; }
  TNavigation* Navigation() const { return navigation_; }
  // The rulers of the plan tab ("Lineal").
  TFloorRuler* TopRuler() const { return topRuler_; }
  TFloorRuler* LeftRuler() const { return leftRuler_; }
  gl::TGLXYZGrid& Grid() const { return *grid_; }
  gl::TGLCamera& Camera() const { return *camera_; }
  gl::TGLDummyCube& Target() const { return *target_; }
  // Fills the tree again from the graphic.
  void RefreshPartsTree();
  void CenterCamera();
  // 0 the plan tab (drawing new parts), 1 the 3D tab.
  void SetTab(int Index);
  // The floor point of the graphic under a viewer pixel in the plan tab,
  // on the grid when grid snap is on.
  gl::TAffineVector ScreenToPlane(int X, int Y) const;
  // x and y to the nearest grid line (ties to even), z as well while the
  // camera is not orthogonal (the 3D tab).
  gl::TAffineVector SnapToGrid(const gl::TAffineVector& P) const;
  // A drawn point: on the floor under the cursor, with Ctrl held in line
  // with the last point (the origin before the first) across or along.
  gl::TAffineVector InputPoint(const gl::TGLMouseEvent& E) const;
  // Object snap of drawn points (on while an input is armed, Ctrl+F
  // flips it): the snap point of the graphic's blocks nearest to a floor
  // point within the radius, shown by the magenta arrow; nothing else.
  std::optional<gl::TAffineVector> FindObjectSnap(const gl::TAffineVector& PlanePoint);
  bool ObjectSnapActive() const { return objectSnap_; }
  gl::TGLBaseSceneObject* SnapArrow() const { return snapArrow_; }
  // True until the overlay was drawn once: the 3D camera does not orbit
  // before the view has shown a picture.
  bool BeforeFirstFrame() const { return beforeFirstFrame_; }
  // Draws the selection box, the handles and the snap markers over the
  // parts (after the parts, with the depth cleared).
  gl::TGLDirectOpenGL* Overlay() const { return overlay_; }
  // A click of the plan view: corners of a box kind, points of a line kind
  // (a right click ends them).
  void ViewerMouseDown(const gl::TGLMouseEvent& E);
  // A held handle drags the part; the middle button or the space bar
  // pans the plan or orbits the 3D view.
  void ViewerMouseMove(const gl::TGLMouseEvent& E);
  void ViewerMouseUp(const gl::TGLMouseEvent& E);
  void ViewerMouseWheel(const gl::TGLMouseEvent& E);
  // The handle under a viewer pixel, or nullptr.
  TGLPickOperation* HandleAt(int X, int Y) const;
  const std::string& AddKind() const { return addKind_; }
  // The choices of the window's message boxes; tests answer them.
  std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString& Caption, const QString& Text,
                                            QMessageBox::StandardButtons)>
      Ask;
  // A file to open from Folder (empty: cancelled); tests supply it.
  std::function<QString(const QString& Caption, const QString& Filter, const QString& Folder)> ChooseOpenFile;
  // A file to write and the index of the chosen filter (empty: cancelled).
  std::function<QString(const QString& Caption, const QStringList& Filters, int& Chosen)> ChooseSaveFile;
  // Filled by the planner before Execute.
  TModellerSlots Slots;

  // The part within Radius pixels of a viewer pixel (nearest first), or nullptr.
  TGLMaterialProxyObject* PartAt(int X, int Y, int Radius = 1) const;
  // The shown snap point nearest to a viewer pixel within 3 pixels, or nullptr.
  TGLSnapMarker* SnapMarkerAt(int X, int Y) const;
  // "Bauteile exportieren" into File with the filter chosen (0 DXF, 1 3DS);
  // a name without extension gets the filter's. False when cancelled.
  bool ExportGraphic(QString File, int Filter);

  // The window's actions, one row each with what it does and when.
  const TActionTable& Actions() const { return actions_; }

 protected:
  void done(int Result) override;

 private:
  void CreateScene(bool Inch);
  void CreateActions();
  void CreateMenus();
  // The commands kept in DlgSingleViewCommands.cpp.
  void AlignToGrid();
  void ChoosePartMaterial();
  void ExportPartsDialog();
  void ViewerPick(const gl::TGLMouseEvent& E);
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void EnableHookedActions();
  void TreeSelect(gl::TGLBaseSceneObject* Object);
  void TreeVisibility(gl::TGLBaseSceneObject* Object, bool Visible);
  void TreeMove(gl::TGLBaseSceneObject* Object, gl::TGLBaseSceneObject* Target);
  void GroupButtonClick();
  void ShowPart(TGLMaterialProxyObject* Part);
  void Changed();
  void UpdateUndoAction();
  // Handles keep their size; repaint.
  void ViewChanged();
  gl::TAffineVector HandleDragPoint(int X, int Y) const;
  // The floor point under a pixel of the plan, before any snap.
  gl::TAffineVector PlanePointAt(int X, int Y) const;
  void CancelDrag();
  // The view's keys: true when used up.
  bool ViewerKey(QKeyEvent& Key, bool Press);
  void KeypadTick();
  void PanelsMoved();
  // Shown in the plan tab while "Lineal" is checked; zero at the graphic's origin.
  void UpdateRulers();
  // The inspector shows the selected part's page (or none).
  void SyncInspector();
  // A press in the snap mode "Objektfang".
  void SnapModeClick(const gl::TGLMouseEvent& E);

  TGLSceneManager& planner_;
  gl::TGLScene scene_;
  gl::TGLXYZGrid* grid_ = nullptr;
  gl::TGLDummyCube* root_ = nullptr;
  gl::TGLDummyCube* target_ = nullptr;
  gl::TGLCamera* camera_ = nullptr;
  gl::TGLDirectOpenGL* overlay_ = nullptr;
  bool beforeFirstFrame_ = true;
  void DrawOverlay(gl::TGLRenderContext& Context);
  TSingleViewModel model_;
  TActionTable actions_;
  QTabBar* tabs_ = nullptr;
  gl::TGLSceneViewerWidget* viewer_ = nullptr;
  TBlockTreeView* blockTree_ = nullptr;
  QMenu* partMenu_ = nullptr;
  bool filling_ = false;
  std::string addKind_;
  bool addingBox_ = false;
  std::vector<gl::TAffineVector> points_;
  gl::TAffineVector stored2DPosition_{0, 50, 0};
  float stored2DScale_ = 0.1f;
  bool closing_ = false;
  QPoint dragAnchor_;
  gl::TAffineVector dragValue_{0, 0, 0};
  bool mouseLook_ = false;
  QSplitter* mainSplit_ = nullptr;
  QSplitter* panel_ = nullptr;
  QWidget* docks_[3] = {};
  QWidget* inspector_ = nullptr;
  TGLMaterialProxyObject* inspected_ = nullptr;
  TNavigation* navigation_ = nullptr;
  TFloorRuler* topRuler_ = nullptr;
  TFloorRuler* leftRuler_ = nullptr;
  QWidget* rulerCorner_ = nullptr;
  bool inch_ = false;
  int tab_ = 1;
  bool objectSnap_ = false;
  class TGLSnapMarker* snapArrow_ = nullptr;
  std::set<int> heldKeypad_;
  QTimer* keypadTimer_ = nullptr;
  QElapsedTimer keypadClock_;
};

}  // namespace kelmoria
