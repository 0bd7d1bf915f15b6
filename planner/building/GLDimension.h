#pragma once
// A dimension line between two plan points: a wall corner, a corner of a
// wall element, a point of a placed object or a free point. It measures
// horizontally, vertically or along the line, sits at a signed offset
// beside the points and writes the length (or a fixed text) at its middle.
// Ends stay attached to their objects by reference and by id.

#include <pugixml.hpp>

#include <QPainter>

#include <array>
#include <string>

#include "GLRoomManager.h"
#include "GLVectorGeometry.h"

namespace kelmoria {

class TGLFloor;
class TGLSceneManager;

enum : int { dmHorizontal = 0, dmVertical = 1, dmDiagonal = 2 };

class TGLDimensionLine : public TGLDimension {
 public:
  // A floor's dimension (Manager: the floor's scene manager) or, with
  // Floor nullptr, a dimension of the scene.
  TGLDimensionLine(TGLFloor* Floor, TGLSceneManager* Manager);
  ~TGLDimensionLine() override;
  TGLDimensionLine(const TGLDimensionLine&) = default;
  const char* ClassName() const override { return "TGLDimension"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  void Assign(const gl::TGLBaseSceneObject& Source) override;

  int Layer = 0;
  TGLFloor* Floor = nullptr;
  TGLSceneManager* SceneManager = nullptr;
  gl::TGLBaseSceneObject* Object1 = nullptr;
  gl::TGLBaseSceneObject* Object2 = nullptr;
  int ID1 = 0, ID2 = 0;
  int Edge1 = -1, Edge2 = -1;
  gl::TAffineVector V1{0, 0, 0}, V2{0, 0, 0};
  int Mode = dmDiagonal;
  float Distance = 0.5f;
  std::string Text;
  gl::TVector Diffuse{0, 0, 0, 1};
  std::string MaterialName;

  // A wall, a wall element or a placed object; anything else leaves the
  // end free (object nullptr, id 0).
  void SetObject1(gl::TGLBaseSceneObject* Object);
  void SetObject2(gl::TGLBaseSceneObject* Object);
  void SetDistance(float Value) { Distance = Value; }
  void SetMode(int Value) { Mode = Value; }

  // Ends on that object are frozen at their present point and let go.
  void ObjectRemoved(const gl::TGLBaseSceneObject& Object) override;
  // Both ends re-found by id in the floor (or, for a scene dimension,
  // through the scene manager); ids not found become 0.
  void ResolveObjects();

  // What the plan view and the print draw, in the dimension's
  // coordinates, lifted by 0.01.
  struct TGeometry {
    bool Empty = true;  // equal end points: nothing is drawn
    gl::TAffineVector P1{0, 0, 0}, P2{0, 0, 0};
    gl::TAffineVector A{0, 0, 0}, B{0, 0, 0};
    // Extension lines from the measured points to 0.05 beyond the line.
    std::array<std::array<gl::TAffineVector, 2>, 2> Extensions{};
    // Tip, then the two base corners.
    std::array<std::array<gl::TAffineVector, 3>, 2> Arrows{};
    std::string Label;
    // The line's angle K in degrees (diagonal) and whether the text is
    // turned over so that it does not stand upside down.
    float Angle = 0;
    bool UpsideDown = false;
  };
  // Finding the end points may drop a wall reference whose edge is not a
  // corner (the id stays).
  TGeometry Geometry();
  // Drawn when its layer or the layer "show all" is visible, or, in the
  // plan view only, when it belongs to a floor.
  bool VisibleInPlan() const;
  bool VisibleOnPrint() const;
  void DrawToCanvas(QPainter& Canvas) override;

  void SaveToXMLNode(pugi::xml_node Parent) const;
  // A missing or non-numeric edge, distance or mode raises EConvertError.
  void LoadFromXMLNode(pugi::xml_node Node);

  // As a dimension of the scene.
  void SaveToXML(pugi::xml_node Parent) const override { SaveToXMLNode(Parent); }
  void LoadFromXML(pugi::xml_node Node) override { LoadFromXMLNode(Node); }
  void ResolveObjectsInScene() override { ResolveObjects(); }
  void MovedToManager(TGLSceneManager& Manager) override { SceneManager = &Manager; }
  bool Measures(const gl::TGLBaseSceneObject& Object) const override { return Object1 == &Object || Object2 == &Object; }

 private:
  gl::TAffineVector EndPoint(gl::TGLBaseSceneObject*& Object, int Edge, const gl::TAffineVector& V) const;
  void SetObject(gl::TGLBaseSceneObject*& Slot, int& Id, gl::TGLBaseSceneObject* Object);
  bool LayerShown() const;
};

// The id of a wall, a wall element or a placed object; 0 for others.
int MeasuredObjectID(const gl::TGLBaseSceneObject* Object);

// Scene managers create their dimensions as dimension lines.
void RegisterBuildingClasses();

}  // namespace kelmoria
