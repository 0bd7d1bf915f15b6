#pragma once
// The converter's preview scene: the IScene the entity library draws into,
// on the scene graph of platform/gl. One lines and one free-form object per
// layer, texts, and the red bounding cube; the view itself is made by the
// window side through the view factory, so this part needs no widgets.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLObjects.h"
#include "GLViewer.h"
#include "SceneInterface.h"

namespace kelmoria::cadopus {

using cadkern::IScene;
using cadkern::TLayerArray;
using cadkern::TMatrix4f;
using cadkern::TqvoPoint;

// The layer colours of the preview and of the layer list.
gl::TVector LayerColor(int aIndex);

// A part of the unit circle as TSceneGL::ArcSegments makes its points:
// Count points from the angle Start on in steps of Step (radians), each
// (sin t, 0, -cos t, 1) x Mat.
struct TPreviewCurve {
  TMatrix4f Mat;
  double Start = 0, Step = 0;
  int Count = 0;
  std::uint32_t FirstEdit = 0;  // the line object's edits that apply to it
};

// The lines of a layer, in segment mode: nodes p0 p1, p2 p3, ... A drawing
// gives millions of them, so they are not kept as the base class's nodes
// (a colour each, every inner point of a curve twice). The colour is the
// line colour; a straight segment keeps its two points, a curve only what
// makes its points, which are made again (with the moves and scalings
// since) whenever they are needed. The base class's Nodes stay empty.
class TMyGLLines : public gl::TGLLines {
 public:
  const char* ClassName() const override { return "TMyGLLines"; }
  std::string Hint;

  void AddSegment(const gl::TAffineVector& a, const gl::TAffineVector& b);
  // p0 p1, p1 p2, ... p(n-2) p(n-1) of the curve's points.
  void AddCurve(const TPreviewCurve& aCurve);
  std::size_t NodeCount() const { return FNodeCount; }
  // Every node from here on moves by aOffset, or is scaled by aFactor.
  void Move(const gl::TAffineVector& aOffset);
  void Rescale(float aFactor);
  // Calls f with the position of every node in order.
  template <class F>
  void ForEachNode(F&& f) const;
  std::vector<gl::TAffineVector> NodePoints() const;
  // Gives back what the growing lists reserved beyond their size.
  void ShrinkToFit();
  bool LocalBounds(gl::TAffineVector& aMin, gl::TAffineVector& aMax) const override;

 private:
  struct TEdit {
    gl::TAffineVector Offset;
    float Factor;  // 0: a move by Offset
  };
  gl::TAffineVector Edited(gl::TAffineVector p, std::uint32_t aFirstEdit) const;
  std::vector<gl::TAffineVector> FPoints;  // two per straight segment
  std::vector<TPreviewCurve> FCurves;
  std::vector<bool> FIsCurve;  // per item in drawing order
  std::vector<TEdit> FEdits;
  std::size_t FNodeCount = 0;
};

class TMyGLFreeform : public gl::TGLFreeForm {
 public:
  const char* ClassName() const override { return "TMyGLFreeform"; }
  std::string Hint;
};

class TMyGLSpaceText : public gl::TGLSpaceText {
 public:
  const char* ClassName() const override { return "TMyGLSpaceText"; }
  std::string Hint;
  float TextHeight = 1;
  float AspectRatio = 1;
};

// The red box around the drawing that SetCamera places.
class TBoundingCube : public gl::TGLDummyCube {
 public:
  const char* ClassName() const override { return "TBoundingCube"; }
};

// The layer container; its box counts only visible lines with nodes and
// free-forms with vertices.
class TMyGLDummyCube : public gl::TGLDummyCube {
 public:
  const char* ClassName() const override { return "TMyGLDummyCube"; }
  // Falls back to the container's own cube around the origin.
  void BoundingBox(gl::TAffineVector& aMin, gl::TAffineVector& aMax) const;
};

class TSceneGL;

// The on-screen part: made by the window library on the parent widget.
class IPreviewView {
 public:
  virtual ~IPreviewView() = default;
  virtual gl::TGLSceneViewer& Viewer() = 0;
};
using TPreviewViewFactory = std::function<std::unique_ptr<IPreviewView>(void* aParent, TSceneGL& aScene, bool a2D)>;

class TSceneGL final : public IScene {
 public:
  // The construction with Init, holding one reference for the caller.
  static cadkern::TInterfacePtr<TSceneGL> Create(void* aParent, bool a2D);
  // Installed by the window library; without it the scene has no view
  // (headless use: tests, benchmarks, the block writer).
  static void SetViewFactory(TPreviewViewFactory aFactory);

  // IUnknown
  cadkern::HRESULT QueryInterface(const cadkern::TGUID& iid, void** object) override;
  std::uint32_t AddRef() override { return ++FRefCount; }
  std::uint32_t Release() override;

  // IScene
  bool IsActiveControl() override { return FIsActiveControl; }
  void Init(void* aParent, bool a2D) override;
  void SetCamera() override;
  void StartUpdate(const TLayerArray& aLayers) override;
  void EndUpdate() override;
  void AddLine(float aX1, float aY1, float aZ1, float aX2, float aY2, float aZ2, const TMatrix4f& aMat,
               const std::string& aLayer) override;
  void AddCircle(const TMatrix4f& aMat, const std::string& aLayer) override;
  void AddEllipse(float aStartAngle, float aEndAngle, const TMatrix4f& aMat, const std::string& aLayer) override;
  void AddArc(float aStartAngle, float aEndAngle, const TMatrix4f& aMat, const std::string& aLayer) override;
  void AddPoint(float, float, float, const TMatrix4f&, const std::string&) override {}
  void AddText(const std::string& aText, float aScale, float aAspectRatio, float aRotation, const TMatrix4f& aMat,
               const std::string& aLayer) override;
  void AddFace(const TqvoPoint& aPoint1, const TqvoPoint& aPoint2, const TqvoPoint& aPoint3, const TqvoPoint& aPoint4,
               const TMatrix4f& aMat, const std::string& aLayer) override;
  void AddFaces(const cadkern::TPolyFaceCoordinates& aVertices, const cadkern::TPolyFaceData& aFaces,
                const TMatrix4f& aMat, const std::string& aLayer) override;
  void DoOnMouseDown(void* Sender, int Button, unsigned Shift, int X, int Y) override;
  void DoOnMouseMove(void* Sender, unsigned Shift, int X, int Y) override;
  void DoOnMouseWheel(void* Sender, unsigned Shift, int WheelDelta, cadkern::TScenePoint MousePos,
                      bool& Handled) override;
  void SaveToqvoBlock(const std::string& aFileName) override;
  std::string GetBlockString() override;
  void SetLayerVisibility(const TLayerArray& aVisibleLayers, bool a3DVisible, bool a2DVisible,
                          bool aTextsVisible) override;
  TqvoPoint GetMaxAusdehnung() override;
  void SetSceneScale(float aScale) override;

  // ---- the parts the algorithms and the block writer use
  static std::vector<gl::TAffineVector> ArcSegments(float aStartAngle, float aEndAngle, const TMatrix4f& aMat);
  static TPreviewCurve ArcCurve(float aStartAngle, float aEndAngle, const TMatrix4f& aMat);
  // Calls f with each point of the curve (before any edit).
  template <class F>
  static void CurvePoints(const TPreviewCurve& aCurve, F&& f);
  static float GetFitScale(int aWidth, int aHeight, float aSizeX, float aSizeZ);
  void CenterModel();
  TMyGLLines* FindLinesByLayer(const std::string& aLayer) const;
  TMyGLFreeform* FindFreeformByLayer(const std::string& aLayer) const;
  void WriteBlockXml(const std::string& aFileName, std::string* aResult, bool aWantText, bool aWantFile);

  gl::TGLScene GLScene1;
  gl::TGLCamera* GLCamera1 = nullptr;
  TMyGLDummyCube* GLDummyCube1 = nullptr;
  gl::TGLSceneViewer* GLSceneViewer1 = nullptr;  // none without a view
  const TLayerArray& Layers() const { return FLayers; }
  float ScaleFactor() const { return FScaleFactor; }
  bool Is2D() const { return F2D; }
  void SetActiveControl(bool aActive) { FIsActiveControl = aActive; }
  // Called around the block writer (the window shows the hourglass).
  static std::function<void(bool)>& BusyCursor();

 private:
  TSceneGL() = default;
  ~TSceneGL();
  void ClearLayers();
  void AddFaceCorners(TMyGLFreeform& aForm, const gl::TVector aCorners[4], void* aLookup);
  void Changed();

  std::atomic<std::uint32_t> FRefCount{0};
  TLayerArray FLayers;
  float FScaleFactor = 1;
  bool FIsActiveControl = false;
  bool F2D = true;
  int FPosX = 0, FPosY = 0;
  bool FLeftDown = false;
  int FUpdating = 0;
  std::unique_ptr<IPreviewView> FView;
};

// The point of the unit figure at angle t (as TSceneGL::ArcSegments).
gl::TAffineVector UnitFigurePoint(double t, const TMatrix4f& aMat);

template <class F>
void TSceneGL::CurvePoints(const TPreviewCurve& aCurve, F&& f) {
  double t = aCurve.Start;
  for (int k = 0; k < aCurve.Count; ++k, t += aCurve.Step) f(UnitFigurePoint(t, aCurve.Mat));
}

template <class F>
void TMyGLLines::ForEachNode(F&& f) const {
  std::size_t point = 0, curve = 0;
  for (const bool isCurve : FIsCurve) {
    if (!isCurve) {
      f(FPoints[point]);
      f(FPoints[point + 1]);
      point += 2;
      continue;
    }
    const TPreviewCurve& c = FCurves[curve++];
    bool first = true;
    gl::TAffineVector previous{};
    TSceneGL::CurvePoints(c, [&](const gl::TAffineVector& raw) {
      const gl::TAffineVector p = FEdits.size() > c.FirstEdit ? Edited(raw, c.FirstEdit) : raw;
      if (!first) {
        f(previous);
        f(p);
      }
      previous = p;
      first = false;
    });
  }
}

// Flat normals and planar texture coordinates of a free-form's first face
// group, de-duplicated over the object.
void CalcFreeformNormals(gl::TGLFreeForm& aForm);
void CalcFreeformTexCoords(gl::TGLFreeForm& aForm);
// x, then y, then z; components within 1e-9 count as equal.
int CompareVector3f(const gl::TAffineVector& a, const gl::TAffineVector& b);

}  // namespace kelmoria::cadopus
