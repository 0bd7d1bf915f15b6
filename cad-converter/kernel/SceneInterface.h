#pragma once
// Types shared by the entity library and the converter, and the scene
// callback the library draws through. Both sides compile this header, so
// the calling form is plain C++ virtual calls with standard types.
//
// Matrices: points are row vectors with w = 1, p' = p x M, row 3 holds the
// translation, A x B applies A first. Every coordinate that crosses IScene
// is in the Y-up scene frame; angles are radians; text is UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelmoria::cadkern {

// --- reference counting in the manner of the base interface

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

struct TGUID {
  std::uint32_t D1;
  std::uint16_t D2;
  std::uint16_t D3;
  std::array<std::uint8_t, 8> D4;
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

inline constexpr TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const TGUID& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Holds one reference; releases it when it goes.
template <class T>
class TInterfacePtr {
 public:
  TInterfacePtr() = default;
  // Takes over a reference the caller already owns (as a factory hands out).
  static TInterfacePtr Attach(T* p) {
    TInterfacePtr r;
    r.m_p = p;
    return r;
  }
  TInterfacePtr(const TInterfacePtr& o) : m_p(o.m_p) {
    if (m_p) m_p->AddRef();
  }
  TInterfacePtr(TInterfacePtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  TInterfacePtr& operator=(TInterfacePtr o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~TInterfacePtr() {
    if (m_p) m_p->Release();
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // For out parameters: releases the held reference first.
  T** put() {
    *this = TInterfacePtr();
    return &m_p;
  }

 private:
  T* m_p = nullptr;
};

// --- geometry

// A face corner (w = 1) or the drawing extents (w = 0).
struct TqvoPoint {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const TqvoPoint&, const TqvoPoint&) = default;
};

struct TDoubleArrayPoint {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const TDoubleArrayPoint&, const TDoubleArrayPoint&) = default;
};
using TPolyFaceCoordinates = std::vector<TDoubleArrayPoint>;

// Vertex indices of one face, 1-based; a triangle repeats its third index.
// They come from the dump as they stand: a scene must check them against
// the vertex count before it uses them.
struct TFaceData {
  std::int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  friend bool operator==(const TFaceData&, const TFaceData&) = default;
};
using TPolyFaceData = std::vector<TFaceData>;

// Row by row: m[row][column].
struct TMatrix4f {
  float m[4][4] = {};
  static TMatrix4f Identity() {
    TMatrix4f r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
  }
  friend bool operator==(const TMatrix4f&, const TMatrix4f&) = default;
};

using TLayerArray = std::vector<std::string>;

// --- the scene callback, implemented by the converter

inline constexpr TGUID IID_IScene{0xE15D8362, 0xD261, 0x4EDB, {0x93, 0x84, 0x06, 0x3F, 0x1A, 0xB8, 0xD8, 0x0D}};

struct TScenePoint {
  int X = 0, Y = 0;
};

class IScene : public IUnknown {
 public:
  // whether the mouse pointer is over the view
  virtual bool IsActiveControl() = 0;
  // builds scene, camera, lamp and view on the parent window (a QWidget*)
  virtual void Init(void* aParent, bool a2D) = 0;
  virtual void SetCamera() = 0;
  // clears the scene; one 2D and one 3D container per layer, in this order
  virtual void StartUpdate(const TLayerArray& aLayers) = 0;
  virtual void EndUpdate() = 0;
  virtual void AddLine(float aX1, float aY1, float aZ1, float aX2, float aY2, float aZ2, const TMatrix4f& aMat,
                       const std::string& aLayer) = 0;
  // The unit figures: for t from start to end angle the local point
  // (sin t, 0, -cos t) transformed by aMat (0 to 2 pi for the circle).
  virtual void AddCircle(const TMatrix4f& aMat, const std::string& aLayer) = 0;
  virtual void AddEllipse(float aStartAngle, float aEndAngle, const TMatrix4f& aMat, const std::string& aLayer) = 0;
  virtual void AddArc(float aStartAngle, float aEndAngle, const TMatrix4f& aMat, const std::string& aLayer) = 0;
  virtual void AddPoint(float aX, float aY, float aZ, const TMatrix4f& aMat, const std::string& aLayer) = 0;
  // height aScale, width factor aAspectRatio, rotated about the up axis,
  // anchored at the origin transformed by aMat
  virtual void AddText(const std::string& aText, float aScale, float aAspectRatio, float aRotation,
                       const TMatrix4f& aMat, const std::string& aLayer) = 0;
  virtual void AddFace(const TqvoPoint& aPoint1, const TqvoPoint& aPoint2, const TqvoPoint& aPoint3,
                       const TqvoPoint& aPoint4, const TMatrix4f& aMat, const std::string& aLayer) = 0;
  virtual void AddFaces(const TPolyFaceCoordinates& aVertices, const TPolyFaceData& aFaces, const TMatrix4f& aMat,
                        const std::string& aLayer) = 0;
  // mouse handlers of the 2D view; Sender is the view, Button and Shift
  // the toolkit's values
  virtual void DoOnMouseDown(void* Sender, int Button, unsigned Shift, int X, int Y) = 0;
  virtual void DoOnMouseMove(void* Sender, unsigned Shift, int X, int Y) = 0;
  virtual void DoOnMouseWheel(void* Sender, unsigned Shift, int WheelDelta, TScenePoint MousePos, bool& Handled) = 0;
  virtual void SaveToqvoBlock(const std::string& aFileName) = 0;
  virtual std::string GetBlockString() = 0;
  virtual void SetLayerVisibility(const TLayerArray& aVisibleLayers, bool a3DVisible, bool a2DVisible,
                                  bool aTextsVisible) = 0;
  // size of the drawing along the drawing's X, Y and Z (w = 0)
  virtual TqvoPoint GetMaxAusdehnung() = 0;
  virtual void SetSceneScale(float aScale) = 0;

 protected:
  ~IScene() = default;
};

}  // namespace kelmoria::cadkern
