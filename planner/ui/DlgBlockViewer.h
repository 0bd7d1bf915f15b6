#pragma once
// One article graphic in a small 3D scene of its own: loaded from a block
// stream, fitted, orbited and zoomed with the mouse, with its render
// modes in a context menu; and the dialog that hosts one to show a single
// placed object.

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLVectorGeometry.h"

class QAction;
class QLabel;
class QMenu;

namespace kelmoria {

class IArtivonXGraphics;
class TGLBlockPool;
class TGLObjectContainer;
class TGLSceneManager;
class TStream;
namespace gl {
class TGLCamera;
class TGLDummyCube;
class TGLLines;
class TGLSceneViewerWidget;
}

inline constexpr std::int32_t clNone = 0x1FFFFFFF;

// A viewer's view settings, handed from one viewer to the next.
struct TBlockViewOptions {
  std::uint8_t Valid = 0;
  std::uint8_t HideDisplayMenu = 0;
  std::int32_t Color = clNone;
  std::uint8_t CameraMode = 3;  // 1 orthogonal, 3 perspective
  std::uint8_t Only2D = 0, Mixed2D3D = 0, Contour = 0, Textured = 0, TextureContour = 0, Sketch = 0;
  std::uint8_t Shaded = 1, WeakContour = 0, ShowSnapPoints = 0, ShowAxes = 0, ShowStatus = 0;
  gl::TAffineVector CameraPosition{0, 0, 0};
  gl::TAffineVector TargetPosition{0, 0, 0};
};

class TGLBlockViewer : public QWidget {
  Q_OBJECT
 public:
  TGLBlockViewer(QWidget* Parent, TGLBlockPool* Pool, std::int32_t Color, bool Contour, bool Textured, bool ShowAxes,
                 bool ShowSnapPoints);
  ~TGLBlockViewer() override;

  TBlockViewOptions Options;
  TGLSceneManager& SceneManager() const { return *scene_; }
  gl::TGLSceneViewerWidget* Viewer = nullptr;
  gl::TGLCamera* Camera = nullptr;
  gl::TGLDummyCube* Target = nullptr;
  // The graphic's axes (x red, y green, z blue) under the scene root.
  gl::TGLLines* Axes = nullptr;
  TGLObjectContainer* Graphic = nullptr;
  bool FirstLoad = true;

  // False for no stream and for a document that is not a block (nothing
  // is then loaded); the placed objects are replaced.
  bool LoadFromBlockStream(TStream* Stream, std::vector<int>& OldIDs, std::vector<int>& NewIDs);
  // A configured article in place of the shown one: its parts list, or its
  // two ODB texts, through the scene imports; the id of its graphic (0 when
  // nothing was built). A failing import raises and leaves the viewer empty.
  int LoadSalesX(int Index, IArtivonXGraphics* Control, const std::vector<std::uint8_t>& Layers,
                 const std::vector<std::uint8_t>& BlockList, const std::vector<std::uint8_t>& Versions);
  int LoadSalesOFML(int Index, IArtivonXGraphics* Control, const std::string& ODB2D, const std::string& ODB3D);
  void SetViewOptions(const TBlockViewOptions& Value);
  void UpdateView();
  void UpdateAxes();
  void UpdateMenus();
  void ReadMenus();
  void SetCameraMode(int Mode);
  void FitView();
  void MouseWheel(int Delta);
  // The camera's and the target's values into the status panel.
  void UpdateStatusPanel();
  // The graphic rendered off-screen into a picture of that size.
  QImage GetBitmap(const QSize& Size);

  // "Statusinformationen": camera and target, above the view (hidden).
  QWidget* Panel2 = nullptr;
  QLabel* StatusCamera = nullptr;
  QLabel* StatusTarget = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *Menue_3D, *Menue_2D, *Menue_2D3D, *Menue_perspektive, *Menue_Ortho, *Menue_Textur, *Menue_Kontur,
      *Menue_TexturKontur, *Menue_AnsichtSkizze, *Menue_Schattiert, *Menue_schwach, *Menue_Axes, *Menue_Status;
  QMenu *DisplayMenu, *ViewMenu;

 private:
  void MenuChosen();
  void ClearPlacedObjects();
  int LoadArticle(const std::function<int()>& Import);
  void RememberCamera();
  std::unique_ptr<TGLSceneManager> scene_;
  int lastX_ = 0, lastY_ = 0;
};

// "Artikelansicht": one viewer in black, for a single placed object.
class TDlgArticleView : public QDialog {
  Q_OBJECT
 public:
  // "Alle": the picture of every line is renewed.
  static constexpr int mrAlle = 8;
  TDlgArticleView(QWidget* Parent, TGLBlockPool* Pool);
  TGLBlockViewer* Viewer;
};

}  // namespace kelmoria
