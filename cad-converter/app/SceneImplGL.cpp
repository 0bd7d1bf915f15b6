/*
 * Builds and shows the layered preview of a drawing under one root object, GLDummyCube1.
 * StartUpdate makes a line object and a free-form for each layer, the Add methods transform
 * geometry and find their target by layer name, and EndUpdate centres the model, derives normals
 * and texture coordinates and fits the camera. Straight segments are stored as points, curves as
 * parameters plus a list of later moves and scalings. FUpdating holds back repaints while it is
 * above zero, so StartUpdate and EndUpdate belong in pairs.
 */
#include "SceneImplGL.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kelmoria::cadopus {

using gl::TAffineVector;
using gl::TVector;

namespace {

constexpr int kPalette[11][3] = {{128, 0, 0}, {255, 0, 0},   {128, 0, 128}, {255, 0, 255}, {0, 128, 0}, {0, 255, 0},
                                 {128, 128, 0}, {0, 0, 128}, {0, 0, 255},   {0, 128, 128}, {0, 255, 255}};

// One factory shared by all scenes. As a function-local static it is built on first use, so it can
// be set before the other globals of this file are initialised.
TPreviewViewFactory& ViewFactory() {
  static TPreviewViewFactory f;
  return f;
}

// Points are row vectors: row 3 of the matrix holds the translation. With an identity matrix whose
// row 3 is (10, 0, 0, 1), the point (1, 2, 3) becomes (11, 2, 3, 1).
TVector Transform(float x, float y, float z, const TMatrix4f& m) {
  TVector r;
  for (int c = 0; c < 4; ++c) r[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
  return r;
}

// Drops the fourth component without dividing by it.
TAffineVector Affine(const TVector& v) { return {v[0], v[1], v[2]}; }

struct TVectorLess {
  bool operator()(const TAffineVector& a, const TAffineVector& b) const { return CompareVector3f(a, b) < 0; }
};
// The sorted lookup of a call (vertices) or of an object (normals,
// texture coordinates): the index of the first equal vector.
using TVectorIndex = std::map<TAffineVector, int, TVectorLess>;

// Index and list must grow together. With 4 entries in the list a new vector gets index 4 and is
// appended; an equal one later finds 4 again and the list stays at 5.
int Lookup(TVectorIndex& index, std::vector<TAffineVector>& list, const TAffineVector& v) {
  auto [it, added] = index.try_emplace(v, static_cast<int>(list.size()));
  if (added) list.push_back(v);
  return it->second;
}

// The three lists run in parallel, one entry per corner. The zeros hold the places until
// CenterModel has the normals and texture coordinates recomputed.
void AppendCorner(gl::TFGVertexNormalTexIndexList& fg, int vi) {
  fg.VertexIndices.push_back(vi);
  fg.NormalIndices.push_back(0);
  fg.TexCoordIndices.push_back(0);
}

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Transforms all eight corners, since under a rotation any of them can become the extreme one. The
// bits of c choose the sides: c = 5 takes x and z from b and y from a. While any is false, mn and
// mx hold nothing usable and the first corner sets both.
void GrowBox(TAffineVector& mn, TAffineVector& mx, bool& any, const TAffineVector& a, const TAffineVector& b,
             const gl::TMatrix& local) {
  for (int c = 0; c < 8; ++c) {
    const TAffineVector corner{c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]};
    const TAffineVector p = gl::VectorTransform(corner, local);
    for (int k = 0; k < 3; ++k) {
      if (!any || p[k] < mn[k]) mn[k] = p[k];
      if (!any || p[k] > mx[k]) mx[k] = p[k];
    }
    any = true;
  }
}

}  // namespace

// Colours repeat after 11 layers, and the double modulo keeps negative indices in range: 12 gives
// entry 1 and -1 gives entry 10.
gl::TVector LayerColor(int aIndex) {
  const int i = ((aIndex % 11) + 11) % 11;
  return {kPalette[i][0] / 255.0f, kPalette[i][1] / 255.0f, kPalette[i][2] / 255.0f, 1};
}

// The first component that differs decides, in the order x, y, z. The difference is taken in
// double; neighbouring floats near 1 are about 1e-7 apart and stay distinct, so the tolerance only
// joins values close to zero.
int CompareVector3f(const TAffineVector& a, const TAffineVector& b) {
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(double(a[k]) - double(b[k])) > 1e-9) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

// FPoints holds two entries per segment, and FIsCurve one per added item, which keeps the order of
// segments and curves.
void TMyGLLines::AddSegment(const TAffineVector& a, const TAffineVector& b) {
  FPoints.push_back(a);
  FPoints.push_back(b);
  FIsCurve.push_back(false);
  FNodeCount += 2;
}

// Only the parameters are stored. FirstEdit marks where the edit list stood, so moves and scalings
// made before this curve was added are not applied to it. Count points make Count - 1 segments of
// two nodes each: 6 points count as 10 nodes.
void TMyGLLines::AddCurve(const TPreviewCurve& aCurve) {
  FCurves.push_back(aCurve);
  FCurves.back().FirstEdit = static_cast<std::uint32_t>(FEdits.size());
  FIsCurve.push_back(true);
  if (aCurve.Count > 1) FNodeCount += 2 * static_cast<std::size_t>(aCurve.Count - 1);
}

// Points change at once, while curves only get an entry in the edit list. Factor 0 marks that
// entry as a move.
void TMyGLLines::Move(const TAffineVector& aOffset) {
  for (auto& p : FPoints) p = gl::VectorAdd(p, aOffset);
  if (!FCurves.empty()) FEdits.push_back({aOffset, 0});
}

// The factor must not be 0, because Edited would read the entry as a move. SetSceneScale returns
// early for a zero scale.
void TMyGLLines::Rescale(float aFactor) {
  for (auto& p : FPoints) p = gl::VectorScale(p, aFactor);
  if (!FCurves.empty()) FEdits.push_back({{}, aFactor});
}

// A curve added after one edit has aFirstEdit 1 and skips entry 0. Merging the steps into one
// factor and offset could round differently in float, and curve ends could part from the segments
// they meet.
TAffineVector TMyGLLines::Edited(TAffineVector p, std::uint32_t aFirstEdit) const {
  // the same steps, in the same order, as the straight segments' points took
  for (std::size_t i = aFirstEdit; i < FEdits.size(); ++i)
    p = FEdits[i].Factor == 0 ? gl::VectorAdd(p, FEdits[i].Offset) : gl::VectorScale(p, FEdits[i].Factor);
  return p;
}

std::vector<TAffineVector> TMyGLLines::NodePoints() const {
  std::vector<TAffineVector> r;
  r.reserve(NodeCount());
  ForEachNode([&](const TAffineVector& p) { r.push_back(p); });
  return r;
}

void TMyGLLines::ShrinkToFit() {
  FPoints.shrink_to_fit();
  FCurves.shrink_to_fit();
  FIsCurve.shrink_to_fit();
}

// Returns false for an object without nodes and leaves both outputs untouched, so callers must
// test the result before using the box.
bool TMyGLLines::LocalBounds(TAffineVector& aMin, TAffineVector& aMax) const {
  bool any = false;
  ForEachNode([&](const TAffineVector& p) {
    for (int k = 0; k < 3; ++k) {
      if (!any || p[k] < aMin[k]) aMin[k] = p[k];
      if (!any || p[k] > aMax[k]) aMax[k] = p[k];
    }
    any = true;
  });
  return any;
}

// The unit circle lies in the XZ plane: t = 0 gives (0, 0, -1) and a quarter turn gives (1, 0, 0),
// before the matrix adds size, position and tilt.
TAffineVector UnitFigurePoint(double t, const TMatrix4f& aMat) {
  return Affine(Transform(static_cast<float>(std::sin(t)), 0, static_cast<float>(-std::cos(t)), aMat));
}

// Measures visible children only, so centring, camera fit and reported size all depend on the
// current layer visibility. Empty objects are passed over, as they have no box to add.
void TMyGLDummyCube::BoundingBox(TAffineVector& aMin, TAffineVector& aMax) const {
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    const gl::TGLBaseSceneObject* child = Children(i);
    if (!child->Visible) continue;
    TAffineVector a, b;
    if (auto* m = dynamic_cast<const TMyGLLines*>(child)) {
      if (m->NodeCount() == 0 || !m->LocalBounds(a, b)) continue;
    } else if (auto* l = dynamic_cast<const gl::TGLLines*>(child)) {
      if (l->Nodes.empty() || !l->LocalBounds(a, b)) continue;
    } else if (auto* f = dynamic_cast<const gl::TGLFreeForm*>(child)) {
      if (f->MeshObjects.empty() || f->MeshObjects[0]->Vertices.empty() || !f->LocalBounds(a, b)) continue;
    } else {
      continue;
    }
    GrowBox(aMin, aMax, any, a, b, child->LocalMatrix());
  }
  // With nothing to measure, the box of the root cube stands in: a CubeSize of 0.001 gives -0.0005
  // to 0.0005, so the extents are not zero.
  if (!any) {
    const float h = CubeSize / 2;
    aMin = {-h, -h, -h};
    aMax = {h, h, h};
  }
  for (int k = 0; k < 3; ++k) {
    aMin[k] *= Scale()[k];
    aMax[k] *= Scale()[k];
  }
}

// ---- normals and texture coordinates

void CalcFreeformNormals(gl::TGLFreeForm& aForm) {
  // One index serves the whole mesh, so triangles facing the same way share a normal entry.
  TVectorIndex index;
  for (auto& mo : aForm.MeshObjects) {
    mo->Normals.clear();
    if (mo->FaceGroups.empty()) continue;
    for (auto& fg : mo->FaceGroups) {
      fg->NormalIndices.clear();
      const auto& vi = fg->VertexIndices;
      // Every three indices form a triangle, and an incomplete rest is ignored: 7 indices give two
      // triangles.
      for (std::size_t k = 0; k + 2 < vi.size(); k += 3) {
        const auto vertex = [&](std::size_t j) {
          // An index outside the vertex list reads as the null vector instead of reaching past the
          // list.
          const int i = vi[j];
          return (i >= 0 && static_cast<std::size_t>(i) < mo->Vertices.size()) ? mo->Vertices[static_cast<std::size_t>(i)]
                                                                               : gl::NullVector;
        };
        const TAffineVector a = vertex(k), b = vertex(k + 1), c = vertex(k + 2);
        // The sign is turned: (0,0,0), (1,0,0), (0,1,0) has the cross product (0, 0, 1) and gets
        // the normal (0, 0, -1).
        TAffineVector n = gl::VectorScale(
            gl::VectorNormalize(gl::VectorCrossProduct(gl::VectorSubtract(b, a), gl::VectorSubtract(c, a))), -1);
        const bool zero = n[0] == 0 && n[1] == 0 && n[2] == 0;
        const bool bad = !std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]);
        // A triangle without area has no direction and gets a fixed normal. This also keeps NaN
        // out of the sorted index, where it could not be ordered.
        if (zero || bad) n = {0, 0, 1};
        // The scaling by -1 above turns a plain 0 into -0.
        if (n[0] == 0) n[0] = 0;  // no negative zero in the index
        if (n[1] == 0) n[1] = 0;
        if (n[2] == 0) n[2] = 0;
        const int ni = Lookup(index, mo->Normals, n);
        // All three corners get the face's normal, which keeps this list as long as the corners it
        // describes.
        fg->NormalIndices.insert(fg->NormalIndices.end(), 3, ni);
      }
    }
    break;  // the converter's free-forms have one mesh
  }
}

void CalcFreeformTexCoords(gl::TGLFreeForm& aForm) {
  // Needs the normals of CalcFreeformNormals, because they choose the projection plane. A corner
  // without a usable normal is treated as facing along z.
  TVectorIndex index;
  for (auto& mo : aForm.MeshObjects) {
    mo->TexCoords.clear();
    for (auto& fg : mo->FaceGroups) {
      fg->TexCoordIndices.clear();
      for (std::size_t k = 0; k < fg->VertexIndices.size(); ++k) {
        const int vi = fg->VertexIndices[k];
        const TAffineVector v = (vi >= 0 && static_cast<std::size_t>(vi) < mo->Vertices.size())
                                    ? mo->Vertices[static_cast<std::size_t>(vi)]
                                    : gl::NullVector;
        TAffineVector n{0, 0, 1};
        if (k < fg->NormalIndices.size() && static_cast<std::size_t>(fg->NormalIndices[k]) < mo->Normals.size())
          n = mo->Normals[static_cast<std::size_t>(fg->NormalIndices[k])];
        // The axis with the largest normal component is dropped and the other two become the
        // coordinates. With normal (0, 0, -1) the vertex (2, 3, 4) gives (1.5, 2.5, 1). On a tie x
        // wins first, then z.
        const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        TAffineVector t;
        if (ay <= ax && az <= ax)
          t = {v[1] - 0.5f, v[2] - 0.5f, 1};
        else if (az >= ax && az >= ay)
          t = {v[0] - 0.5f, v[1] - 0.5f, 1};
        else
          t = {v[0] - 0.5f, v[2] - 0.5f, 1};
        fg->TexCoordIndices.push_back(Lookup(index, mo->TexCoords, t));
      }
    }
    break;
  }
}

// ---- life

cadkern::TInterfacePtr<TSceneGL> TSceneGL::Create(void* aParent, bool a2D) {
  auto* s = new TSceneGL();
  // The reference is taken before Init, which hands *this to the view factory; a paired AddRef and
  // Release there then cannot bring the count to zero and delete the scene.
  s->AddRef();
  auto r = cadkern::TInterfacePtr<TSceneGL>::Attach(s);
  s->Init(aParent, a2D);
  return r;
}

// Takes effect for scenes created afterwards; existing ones keep the view they got in Init.
void TSceneGL::SetViewFactory(TPreviewViewFactory aFactory) { ViewFactory() = std::move(aFactory); }

std::function<void(bool)>& TSceneGL::BusyCursor() {
  static std::function<void(bool)> f;
  return f;
}

TSceneGL::~TSceneGL() {
  // The handler captures this and uses the viewer that belongs to FView, so it is removed before
  // the view goes.
  GLScene1.OnChange = nullptr;
  FView.reset();
}

// Follows the COM rules: success adds a reference that the caller must release, and an unknown
// interface sets the output to null.
cadkern::HRESULT TSceneGL::QueryInterface(const cadkern::TGUID& iid, void** object) {
  if (!object) return cadkern::E_POINTER;
  if (iid == cadkern::IID_IScene || iid == cadkern::IID_IUnknown) {
    *object = static_cast<IScene*>(this);
    AddRef();
    return cadkern::S_OK;
  }
  *object = nullptr;
  return cadkern::E_NOINTERFACE;
}

std::uint32_t TSceneGL::Release() {
  // The count is copied first, because the member is gone after delete this.
  const std::uint32_t r = --FRefCount;
  if (r == 0) delete this;
  return r;
}

void TSceneGL::Init(void* aParent, bool a2D) {
  F2D = a2D;
  GLScene1.Objects().DeleteChildren();
  GLDummyCube1 = GLScene1.Objects().AddNewChild<TMyGLDummyCube>();
  GLDummyCube1->CubeSize = 0.001f;
  GLCamera1 = GLScene1.Objects().AddNewChild<gl::TGLCamera>();
  GLCamera1->CameraStyle = gl::TGLCameraStyle::csOrthogonal;
  // The camera looks down the y axis with -z as up, so x and z span the screen. GetFitScale and
  // the mouse handlers rely on this.
  GLCamera1->SetPosition(0, 100, 0);
  GLCamera1->SetDirection({0, -1, 0});
  GLCamera1->SetUp({0, 0, -1});
  GLCamera1->SceneScale = 0.01f;
  GLCamera1->DepthOfView = 10000;
  GLCamera1->FocalLength = 100;
  if (!a2D) GLCamera1->TargetObject = GLDummyCube1;
  auto* lamp = GLCamera1->AddNewChild<gl::TGLLightSource>();
  lamp->LightStyle = gl::TLightStyle::lsOmni;
  lamp->Ambient = {1, 1, 1, 1};
  lamp->Diffuse = {1, 1, 1, 1};
  FScaleFactor = 1;
  FView.reset();
  GLSceneViewer1 = nullptr;
  // Without a parent or a factory the scene works with no viewer; users of GLSceneViewer1 have to
  // test it for null.
  if (aParent && ViewFactory()) {
    FView = ViewFactory()(aParent, *this, a2D);
    if (FView) {
      GLSceneViewer1 = &FView->Viewer();
      GLSceneViewer1->SetCamera(GLCamera1);
    }
  }
  // Set last, so building the objects above does not call it.
  GLScene1.OnChange = [this] {
    if (GLSceneViewer1 && FUpdating == 0) GLSceneViewer1->Invalidate();
  };
}

void TSceneGL::Changed() { GLScene1.NotifyChange(); }

// Deletes every child, including texts and the bounding cube, so line and free-form pointers found
// earlier become invalid.
void TSceneGL::ClearLayers() { GLDummyCube1->DeleteChildren(); }

void TSceneGL::StartUpdate(const TLayerArray& aLayers) {
  ClearLayers();
  FLayers = aLayers;
  // New geometry arrives unscaled, so a factor left from the previous drawing would falsify the
  // next SetSceneScale.
  FScaleFactor = 1;
  for (std::size_t i = 0; i < FLayers.size(); ++i) {
    const TVector color = LayerColor(static_cast<int>(i));
    auto* lines = GLDummyCube1->AddNewChild<TMyGLLines>();
    lines->Hint = FLayers[i];
    lines->SplineMode = gl::TLineSplineMode::lsmSegments;
    lines->NodesAspect = gl::TLineNodesAspect::lnaInvisible;
    lines->LineWidth = 1;
    lines->LineColor = color;
    auto* form = GLDummyCube1->AddNewChild<TMyGLFreeform>();
    form->Hint = FLayers[i];
    // AddFaceCorners uses the first mesh and its first face group without testing, so both must
    // exist from the start.
    form->AddMeshObject()->AddFaceGroup();
    form->Material.FrontProperties.Ambient = color;
    form->Material.FrontProperties.Diffuse = color;
  }
  ++FUpdating;
}

void TSceneGL::EndUpdate() {
  // Comes before the trimming because it fills the normal and texture coordinate lists.
  CenterModel();
  // the lists are complete: what they reserved while growing goes back
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    gl::TGLBaseSceneObject* child = GLDummyCube1->Children(i);
    if (auto* l = dynamic_cast<TMyGLLines*>(child)) {
      l->ShrinkToFit();
    } else if (auto* f = dynamic_cast<TMyGLFreeform*>(child)) {
      for (auto& mo : f->MeshObjects) {
        for (auto* list : {&mo->Vertices, &mo->Normals, &mo->TexCoords}) list->shrink_to_fit();
        for (auto& fg : mo->FaceGroups)
          for (auto* list : {&fg->VertexIndices, &fg->NormalIndices, &fg->TexCoordIndices}) list->shrink_to_fit();
      }
    }
  }
  // The test keeps the counter from going below zero when no update is open. The decrement must
  // precede Changed, or the closing repaint would be held back.
  if (FUpdating > 0) --FUpdating;
  Changed();
}

void TSceneGL::CenterModel() {
  TAffineVector mn, mx;
  GLDummyCube1->BoundingBox(mn, mx);
  // Shifts the middle of the box to the origin: x from 10 to 30 gives the offset -20 and then runs
  // from -10 to 10. Hidden children are not measured but move along, so the layers stay aligned.
  const TAffineVector offset{-(mn[0] + mx[0]) / 2, -(mn[1] + mx[1]) / 2, -(mn[2] + mx[2]) / 2};
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    gl::TGLBaseSceneObject* child = GLDummyCube1->Children(i);
    if (auto* f = dynamic_cast<TMyGLFreeform*>(child)) {
      for (auto& mo : f->MeshObjects)
        for (auto& v : mo->Vertices) v = gl::VectorAdd(v, offset);
      // The normals go first, since the texture coordinates read them.
      CalcFreeformNormals(*f);
      CalcFreeformTexCoords(*f);
    } else if (auto* l = dynamic_cast<TMyGLLines*>(child)) {
      l->Move(offset);
    } else if (auto* t = dynamic_cast<TMyGLSpaceText*>(child)) {
      t->SetPosition(gl::VectorAdd(t->Position(), offset));
    }
  }
  SetCamera();
}

float TSceneGL::GetFitScale(int aWidth, int aHeight, float aSizeX, float aSizeZ) {
  // An unknown window size or a model without extent in x and z gives 1 and avoids a division by
  // zero.
  if (aWidth == 0 || aHeight == 0 || (aSizeX == 0 && aSizeZ == 0)) return 1;
  const float a = static_cast<float>(aWidth) / static_cast<float>(aHeight);
  if (aSizeZ == 0) return a >= 1 ? 0.5f / (aSizeX * a) : 0.5f / aSizeX;
  if (aSizeX == 0) return a > 1 ? 0.5f / aSizeZ : 0.5f / (aSizeZ / a);
  // The tighter direction decides. In an 800 x 400 window a is 2: a 10 x 10 model is bound by its
  // height and gives 0.05, a 40 x 10 model by its width and gives 0.0125.
  return a > aSizeX / aSizeZ ? 0.5f / aSizeZ : 0.5f / aSizeX;
}

void TSceneGL::SetCamera() {
  TAffineVector mn, mx;
  GLDummyCube1->BoundingBox(mn, mx);
  // Counts down because removing a child shifts the ones after it.
  for (int i = GLDummyCube1->Count() - 1; i >= 0; --i)
    if (dynamic_cast<TBoundingCube*>(GLDummyCube1->Children(i))) GLDummyCube1->Remove(GLDummyCube1->Children(i));
  auto* cube = GLDummyCube1->AddNewChild<TBoundingCube>();
  const TAffineVector centre{(mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2, (mn[2] + mx[2]) / 2};
  cube->SetPosition(centre);
  cube->SetScale({mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]});
  cube->VisibleAtRunTime = true;
  const int w = GLSceneViewer1 ? GLSceneViewer1->Width() : 0;
  const int h = GLSceneViewer1 ? GLSceneViewer1->Height() : 0;
  GLCamera1->SceneScale = GetFitScale(w, h, mx[0] - mn[0], mx[2] - mn[2]);
  // Only x and z follow the model; the height of the camera above it is kept.
  GLCamera1->SetPosition(centre[0], GLCamera1->Position()[1], centre[2]);
  Changed();
}

// Returns the first match, so if a layer name occurs twice in the list, its first object receives
// all the lines. The scene still owns the object.
TMyGLLines* TSceneGL::FindLinesByLayer(const std::string& aLayer) const {
  for (int i = 0; i < GLDummyCube1->Count(); ++i)
    if (auto* l = dynamic_cast<TMyGLLines*>(GLDummyCube1->Children(i)); l && l->Hint == aLayer) return l;
  return nullptr;
}

TMyGLFreeform* TSceneGL::FindFreeformByLayer(const std::string& aLayer) const {
  for (int i = 0; i < GLDummyCube1->Count(); ++i)
    if (auto* f = dynamic_cast<TMyGLFreeform*>(GLDummyCube1->Children(i)); f && f->Hint == aLayer) return f;
  return nullptr;
}

void TSceneGL::AddLine(float aX1, float aY1, float aZ1, float aX2, float aY2, float aZ2, const TMatrix4f& aMat,
                       const std::string& aLayer) {
  TMyGLLines* l = FindLinesByLayer(aLayer);
  // A line on a layer that StartUpdate was not given is dropped without an error.
  if (!l) return;
  l->AddSegment(Affine(Transform(aX1, aY1, aZ1, aMat)), Affine(Transform(aX2, aY2, aZ2, aMat)));
}

TPreviewCurve TSceneGL::ArcCurve(float aStartAngle, float aEndAngle, const TMatrix4f& aMat) {
  // Works in degrees from here on. A start beyond the end is moved back by full turns: 270 to 90
  // becomes -90 to 90, a span of 180 degrees.
  double s = aStartAngle / 0.017453292;
  const double e = aEndAngle / 0.017453292;
  while (e < s) s -= 360;
  TPreviewCurve c;
  c.Mat = aMat;
  // The number of points grows with the span: 360 degrees give 54 and 180 give 27, while 20
  // degrees would give 3 and are raised to 6. The minimum also keeps the divisor below above zero.
  c.Count = std::max(6, RoundHalfEven(std::fabs((e - s) * 0.15)));
  // Count points have Count - 1 steps between them, and together these cover the span plus 0.00001
  // degrees.
  c.Step = 0.017453292 * (e + 0.00001 - s) / (c.Count - 1);
  c.Start = s * 0.017453292;
  return c;
}

// Uses the same ArcCurve as AddEllipse, so these points match the curve that is drawn.
std::vector<TAffineVector> TSceneGL::ArcSegments(float aStartAngle, float aEndAngle, const TMatrix4f& aMat) {
  const TPreviewCurve c = ArcCurve(aStartAngle, aEndAngle, aMat);
  std::vector<TAffineVector> points;
  points.reserve(static_cast<std::size_t>(c.Count));
  CurvePoints(c, [&](const TAffineVector& p) { points.push_back(p); });
  return points;
}

// Circles and arcs come through here too. The curve holds only angles; radius, axes and centre are
// all in the matrix.
void TSceneGL::AddEllipse(float aStartAngle, float aEndAngle, const TMatrix4f& aMat, const std::string& aLayer) {
  TMyGLLines* l = FindLinesByLayer(aLayer);
  if (!l) return;
  l->AddCurve(ArcCurve(aStartAngle, aEndAngle, aMat));
}

void TSceneGL::AddCircle(const TMatrix4f& aMat, const std::string& aLayer) {
  AddEllipse(0, static_cast<float>(2 * M_PI), aMat, aLayer);
}

void TSceneGL::AddArc(float aStartAngle, float aEndAngle, const TMatrix4f& aMat, const std::string& aLayer) {
  AddEllipse(aStartAngle, aEndAngle, aMat, aLayer);
}

// Each text becomes a child of its own instead of joining a layer object, so it is added even when
// its layer is not in the list. aRotation is in radians.
void TSceneGL::AddText(const std::string& aText, float aScale, float aAspectRatio, float aRotation,
                       const TMatrix4f& aMat, const std::string& aLayer) {
  auto t = std::make_unique<TMyGLSpaceText>();
  t->Text = aText;
  t->Extrusion = 0;
  t->TextHeight = aScale;
  t->AspectRatio = aAspectRatio;
  t->Pitch(90);
  // the text's up ends as (sin a, 0, -cos a); this scene graph rolls the
  // other way round, hence the sign
  t->Roll(-aRotation / 0.017453292f);
  t->SetUp({std::sin(aRotation), 0, -std::cos(aRotation)});  // without the turns' rounding
  // The transformed origin is the translation row of the matrix, so the text takes only its place
  // from aMat.
  t->SetPosition(Affine(Transform(0, 0, 0, aMat)));
  t->Hint = aLayer;
  const auto it = std::find(FLayers.begin(), FLayers.end(), aLayer);
  // a layer outside the list gets black
  t->Material.FrontProperties.Ambient =
      it == FLayers.end() ? TVector{0, 0, 0, 1} : LayerColor(static_cast<int>(it - FLayers.begin()));
  // Ownership passes to the root object and t is empty afterwards.
  GLDummyCube1->AddChild(std::move(t));
}

// aLookup must point to a TVectorIndex that was filled only for this form, because its numbers are
// positions in this form's vertex list.
void TSceneGL::AddFaceCorners(TMyGLFreeform& aForm, const TVector aCorners[4], void* aLookup) {
  auto& index = *static_cast<TVectorIndex*>(aLookup);
  gl::TMeshObject& mo = *aForm.MeshObjects[0];
  gl::TFGVertexNormalTexIndexList& fg = *mo.FaceGroups[0];
  const auto lookup = [&](int c) {
    const int vi = Lookup(index, mo.Vertices, Affine(aCorners[c]));
    AppendCorner(fg, vi);
    return vi;
  };
  // The lookups also append corners, so their order sets the winding. Corners 4, 2, 1 are followed
  // by 1, 2, 4, which gives the triangle both windings and a face to each side.
  const int v4 = lookup(3), v2 = lookup(1), v1 = lookup(0);
  AppendCorner(fg, v1);
  AppendCorner(fg, v2);
  AppendCorner(fg, v4);
  // Equal third and fourth corners mean a triangle with 6 entries. Otherwise 4, 3, 2 and 2, 3, 4
  // complete the quad, 12 entries in all.
  if (aCorners[2] != aCorners[3]) {
    AppendCorner(fg, v4);
    const int v3 = lookup(2);
    AppendCorner(fg, v2);
    AppendCorner(fg, v2);
    AppendCorner(fg, v3);
    AppendCorner(fg, v4);
  }
}

void TSceneGL::AddFace(const TqvoPoint& aPoint1, const TqvoPoint& aPoint2, const TqvoPoint& aPoint3,
                       const TqvoPoint& aPoint4, const TMatrix4f& aMat, const std::string& aLayer) {
  TMyGLFreeform* f = FindFreeformByLayer(aLayer);
  if (!f) return;
  const TVector c[4] = {Transform(aPoint1.x, aPoint1.y, aPoint1.z, aMat), Transform(aPoint2.x, aPoint2.y, aPoint2.z, aMat),
                        Transform(aPoint3.x, aPoint3.y, aPoint3.z, aMat), Transform(aPoint4.x, aPoint4.y, aPoint4.z, aMat)};
  // The lookup is new for each call, so vertices are shared within this face but not with faces
  // added earlier.
  TVectorIndex index;
  AddFaceCorners(*f, c, &index);
}

void TSceneGL::AddFaces(const cadkern::TPolyFaceCoordinates& aVertices, const cadkern::TPolyFaceData& aFaces,
                        const TMatrix4f& aMat, const std::string& aLayer) {
  TMyGLFreeform* f = FindFreeformByLayer(aLayer);
  if (!f) return;
  // One lookup for the whole mesh lets neighbouring faces share their vertices.
  TVectorIndex index;
  // Indices count from 1. All four must be valid, so a triangle has to repeat its third index as
  // the fourth; with 0 there the face is skipped.
  const auto valid = [&](std::int32_t i) { return i >= 1 && static_cast<std::size_t>(i) <= aVertices.size(); };
  for (const cadkern::TFaceData& face : aFaces) {
    // indices come from the dump: a face that points outside is left out
    if (!valid(face.i1) || !valid(face.i2) || !valid(face.i3) || !valid(face.i4)) continue;
    TVector c[4];
    const std::int32_t idx[4] = {face.i1, face.i2, face.i3, face.i4};
    for (int k = 0; k < 4; ++k) {
      const auto& p = aVertices[static_cast<std::size_t>(idx[k] - 1)];
      c[k] = Transform(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), aMat);
    }
    AddFaceCorners(*f, c, &index);
  }
}

void TSceneGL::DoOnMouseDown(void*, int Button, unsigned, int X, int Y) {
  if (Button != static_cast<int>(gl::TMouseButton::mbLeft)) return;
  FPosX = X;
  FPosY = Y;
}

void TSceneGL::DoOnMouseMove(void*, unsigned Shift, int X, int Y) {
  if (!(Shift & gl::ssLeft)) return;
  const float w = GLSceneViewer1 ? static_cast<float>(GLSceneViewer1->Width()) : 0;
  if (w > 0) {
    const TAffineVector p = GLCamera1->Position();
    // The camera moves against the mouse, so the model follows the pointer, and a larger scale
    // makes the step smaller. At scale 0.01 and width 870, a drag of 100 pixels moves it by 10
    // units.
    GLCamera1->SetPosition(p[0] - static_cast<float>(X - FPosX) / GLCamera1->SceneScale / w * 0.87f, p[1],
                           p[2] - static_cast<float>(Y - FPosY) / GLCamera1->SceneScale / w * 0.87f);
    Changed();
  }
  // Stored after every drag event, so the next one adds only the new distance.
  FPosX = X;
  FPosY = Y;
}

// Only the sign of the delta counts: each event changes the scale by the factor 1.1, so three
// steps up give 1.331. A delta of 0 zooms out.
void TSceneGL::DoOnMouseWheel(void*, unsigned, int WheelDelta, cadkern::TScenePoint, bool& Handled) {
  if (WheelDelta > 0)
    GLCamera1->SceneScale *= 1.1f;
  else
    GLCamera1->SceneScale /= 1.1f;
  Handled = true;
  Changed();
}

void TSceneGL::SetLayerVisibility(const TLayerArray& aVisibleLayers, bool a3DVisible, bool a2DVisible,
                                  bool aTextsVisible) {
  // Held back during the loop, so the new visibility leads to one repaint at the end. The camera
  // is not fitted again here.
  ++FUpdating;
  const auto shown = [&](const std::string& hint) {
    return std::find(aVisibleLayers.begin(), aVisibleLayers.end(), hint) != aVisibleLayers.end();
  };
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    gl::TGLBaseSceneObject* child = GLDummyCube1->Children(i);
    if (auto* f = dynamic_cast<TMyGLFreeform*>(child))
      child->Visible = a3DVisible && shown(f->Hint);
    else if (auto* t = dynamic_cast<TMyGLSpaceText*>(child))
      child->Visible = aTextsVisible && shown(t->Hint);
    else if (auto* l = dynamic_cast<TMyGLLines*>(child))
      child->Visible = a2DVisible && shown(l->Hint);
    else
      child->Visible = a2DVisible && shown("");
  }
  --FUpdating;
  Changed();
}

// Returns the extents with y and z exchanged: a box of 4 in x, 2 in y and 6 in z gives (4, 6, 2).
TqvoPoint TSceneGL::GetMaxAusdehnung() {
  TAffineVector mn, mx;
  GLDummyCube1->BoundingBox(mn, mx);
  return {mx[0] - mn[0], mx[2] - mn[2], mx[1] - mn[1], 0};
}

void TSceneGL::SetSceneScale(float aScale) {
  if (aScale == 0 || FScaleFactor == 0) return;
  // aScale is absolute while the stored geometry already carries the old scale, so only the ratio
  // is applied: going from 2 to 5 multiplies by 2.5. A zero scale would wipe out the geometry and
  // make the next ratio impossible.
  const float factor = aScale / FScaleFactor;
  FScaleFactor = aScale;
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    gl::TGLBaseSceneObject* child = GLDummyCube1->Children(i);
    if (auto* f = dynamic_cast<TMyGLFreeform*>(child)) {
      for (auto& mo : f->MeshObjects)
        for (auto& v : mo->Vertices) v = gl::VectorScale(v, factor);
    } else if (auto* l = dynamic_cast<TMyGLLines*>(child)) {
      l->Rescale(factor);
    } else if (auto* t = dynamic_cast<TMyGLSpaceText*>(child)) {
      t->SetPosition(gl::VectorScale(t->Position(), factor));
      t->TextHeight *= factor;
    }
  }
  CenterModel();  // recomputes normals and texture coordinates as well
}

}  // namespace kelmoria::cadopus
