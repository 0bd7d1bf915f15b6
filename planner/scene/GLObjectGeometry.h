#pragma once
// Shared helpers of the scene core: rotation angles of scene objects per
// axis, small vector and box helpers, the length text shown to the user
// and colour conversions between window colours, AutoCAD colour indices
// and texture pictures.

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

class TGLObjectContainer;
class TGLMaterialProxyObject;

// Window colour: red in the low byte, then green and blue.
using TColor = std::uint32_t;
inline constexpr TColor RGBColor(int R, int G, int B) {
  return static_cast<TColor>(R & 255) | static_cast<TColor>(G & 255) << 8 | static_cast<TColor>(B & 255) << 16;
}

// Colour vector of a window colour (opaque unless told), and back
// (components rounded).
inline gl::TVector ColorToVector(TColor c, float Alpha = 1) {
  return {static_cast<float>(c & 255) / 255.0f, static_cast<float>(c >> 8 & 255) / 255.0f, static_cast<float>(c >> 16 & 255) / 255.0f, Alpha};
}
TColor VectorToColor(const gl::TVector& V);

// Whole millimetres, or in inch mode the inches to two decimals.
std::string FormatLength(float Metres);
gl::TAffineVector InverseVector(const gl::TAffineVector& V);
bool IsMirrored(const gl::TAffineVector& V);
// Digits -2 rounds to hundredths.
void RoundVector(const gl::TVector& V, int Digits, gl::TVector& Out);
// Every line of the source appended to the target.
void AppendStrings(std::vector<std::string>& Target, const std::vector<std::string>& Source);
// (1/x, 1/y, 1/z, 1).
gl::TVector InverseScale(const gl::TVector& V);
// Every corner divided component-wise by the scale.
void InverseScaleBox(std::array<gl::TAffineVector, 8>& Corners, const gl::TVector& Scale);
// The axis-aligned box around the box A-B taken through the matrix.
void TransformBox(const gl::TAffineVector& A, const gl::TAffineVector& B, const gl::TMatrix& M, gl::TAffineVector& Min,
                  gl::TAffineVector& Max);
// A cube of the mean edge around the box's centre, z reversed.
void MakeViewCube(gl::TAffineVector& A, gl::TAffineVector& B);
// -0 becomes +0.
void ZeroSmallVector(gl::TAffineVector& V);

// Angles in [0, 360) of a rotation matrix.
gl::TAffineVector MatrixToAngles(const gl::TMatrix& M);
float GetObjectRotationX(gl::TGLBaseSceneObject& Object);
float GetObjectRotationY(gl::TGLBaseSceneObject& Object);
float GetObjectRotationZ(gl::TGLBaseSceneObject& Object);
void SetObjectRotationX(gl::TGLBaseSceneObject& Object, float Angle);
void SetObjectRotationY(gl::TGLBaseSceneObject& Object, float Angle);
void SetObjectRotationZ(gl::TGLBaseSceneObject& Object, float Angle);
// Moves the origin of a container to the minimum corner of its box; the
// children keep their place in the scene.
void AlignContainerOrigin(gl::TGLBaseSceneObject& Object);
// Moves the origin of a container to the centre of its content's box,
// wherever the container stands and however it is turned; the children
// keep their place in the scene. A container without content stays.
void CenterContainerOrigin(gl::TGLBaseSceneObject& Container);

// What the snap search needs of a placed graphic: its holders of the plan
// proxies and of the body proxies.
class TGraphicProxies {
 public:
  virtual ~TGraphicProxies() = default;
  virtual TGLObjectContainer* Proxys2D() const = 0;
  virtual TGLObjectContainer* Proxys3D() const = 0;
};
// The corner, node, primitive or block snap point of the graphic nearest
// to the plan point, or an edge point when it lies at least the radius
// from that corner and nearer to the query. A graphic whose outline is
// farther than the radius and that does not cover the query gives
// (9999999, 9999999, 9999999) and leaves the proxy as it was. ViewTag is
// the camera tag of the view searched in (0 top, 1 and 2 front and back,
// 3 and 4 the sides).
void FindSnapPoint(const gl::TAffineVector& Query, gl::TGLBaseSceneObject* Graphic, TGLMaterialProxyObject*& Proxy, float Radius,
                   gl::TAffineVector& Point, int ViewTag = 0);

// The 256 entries of the AutoCAD colour index table.
TColor ACITableEntry(int Index);
TColor ACIToColor(int Index);
int RGBToACI(int R, int G, int B);
int ColorToACI(TColor Color);
// Black for a null or empty picture.
TColor BitmapAverageColor(const QImage* Picture);
// The texture of the material's library material; nothing when the
// material names none, is a temporary colour material or has no library.
std::optional<QImage> MaterialToBitmap(const gl::TGLMaterial* Material);

}  // namespace kelmoria
