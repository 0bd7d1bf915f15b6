#pragma once
// The wall being drawn in the floor editor: a rectangle of the wall's
// length and thickness on the drawn line that follows the mouse, and the
// wall it becomes, joined to the walls it starts from and ends at.

#include "GLObjects.h"

namespace kelmoria {

class TGLFloor;
class TGLWall;

// The helper's rectangle and length label, drawn by the editor's renderer.
class TGLWallHelperOutline : public gl::TGLDirectOpenGL {
 public:
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
};

class TGLWallDrawingHelper : public gl::TGLBaseSceneObject {
 public:
  TGLWallDrawingHelper();
  const char* ClassName() const override { return "TGLWallDrawingHelper"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }

  // Its position is the start point, its turn angle the drawing direction.
  gl::TGLBaseSceneObject* AxisHolder = nullptr;
  TGLWallHelperOutline* Outline = nullptr;

  float Thickness = 0.24f;
  float HeightStart = 2.6f, HeightEnd = 2.6f;
  // The body lies on the +z side of the drawn line.
  bool BodyOnFirstSide = false;
  // The drawn line is the wall's axis.
  bool CentreMode = false;
  TGLWall* StartWall = nullptr;
  int StartWallEnd = 0;  // 1: its first node, 2: its second
  int StartCorner = 0;
  TGLWall* EndWall = nullptr;
  int EndWallEnd = 0;  // 1: its first node, otherwise its second
  bool LengthFixed = false, AngleFixed = false, DeltaXFixed = false, DeltaZFixed = false;

  void SetStartPoint(const gl::TAffineVector& P);
  const gl::TAffineVector& StartPoint() const { return start_; }
  // The mouse moved to P; typed values stay.
  void SetEndPoint(const gl::TAffineVector& P);
  gl::TAffineVector GetEndPoint() const;
  // The ends of the new wall's axis.
  gl::TAffineVector GetAxisStart() const;
  gl::TAffineVector GetAxisEnd() const;
  void SetSide(bool Value);

  float Length() const { return length_; }
  void SetLength(float V);
  float GetAngle() const { return angle_; }
  void SetAngle(float V);
  float GetDeltaX() const;
  void SetDeltaX(float V);
  float GetDeltaZ() const;
  void SetDeltaZ(float V);

  // The wall built from the rectangle into the floor, or nullptr.
  TGLWall* CreateWall(TGLFloor& Floor);

 private:
  float AxisOffset() const;
  // A point of the drawing axis system (x along, z across) in the helper's.
  gl::TAffineVector AlongAxis(float X, float Z) const;

  gl::TAffineVector start_{0, 0, 0};
  float length_ = 0;
  float angle_ = 0;  // degrees
};

}  // namespace kelmoria
