/*
 * Builds a floor from one of four parametric outlines, given by a few lengths, a wall thickness
 * and a height. The model holds these values, and a change of the shape or of one value runs
 * through RaumFormChange, which clears the working floor and builds it anew. The outline comes
 * from a wall table and the rooms from a table of node numbers, so the two must be changed
 * together. The working floor is finally copied into the edited one as a single undo step.
 */
#include "FloorWizard.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "FloorUndo.h"
#include "GLDimension.h"
#include "GLFloor.h"

namespace kelmoria {

using gl::TAffineVector;

namespace {

// One wall of a shape: its two plan points (x, z) and its label letter.
struct TShapeWall {
  float x1, z1, x2, z2;
  // 0 means the wall gets no dimension line; a letter matches the length in TFloorWizardValues
  // that it shows.
  char Label;
};

std::vector<TShapeWall> ShapeWalls(int Shape, const TFloorWizardValues& v) {
  const float a = v.a, b = v.b, c = v.c, d = v.d, e = v.e, t = v.t;
  // The wall axes lie half a thickness inside the outer faces, which touch
  // x = 0 and z = 0; w brings a clear length to the far axis.
  const float u = t / 2, w = 1.5f * t;
  // With t = 0.24 and a = 5, u is 0.12 and w 0.36: the axes lie at z = -0.12 and -5.36, the inner
  // faces at -0.24 and -5.24, which leaves 5 m clear.
  switch (Shape) {
    case fsTrennwand:
      return {{u, -u, u, -(a + w), 'a'},
              {u, -(a + w), b + w, -(a + w), 'b'},
              {b + w, -(a + w), b + w, -u, 0},
              {b + w, -u, u, -u, 0},
              {b + w, -(a + w), b + c + t + w, -(a + w), 'c'},
              {b + c + t + w, -(a + w), b + c + t + w, -u, 0},
              {b + c + t + w, -u, b + w, -u, 0}};
    case fsLForm:
      return {{u, -u, u, -(a + w), 'a'},
              {u, -(a + w), b + w, -(a + w), 'b'},
              {d + w, -u, u, -u, 'd'},
              {d + w, -(c + w), d + w, -u, 'c'},
              {b + w, -(c + w), d + w, -(c + w), 0},
              {b + w, -(a + w), b + w, -(c + w), 0}};
    case fsUForm:
      // Here c is the depth of the notch between outer faces, so it is added to the far axis
      // without any thickness. With the metric defaults the notch wall lies at z = -5.36 + 3 =
      // -2.36.
      return {{u, -u, u, -(a + w), 'a'},
              {u, -(a + w), b + w, -(a + w), 'b'},
              {e + w, -u, u, -u, 'e'},
              {e + w, -u, e + w, -(a + w), 0},
              {e - d + u, -(a + w), e + w, -(a + w), 'd'},
              {b + w, -(a + w), b + w, -(a + w) + c, 'c'},
              {e - d + u, -(a + w) + c, e - d + u, -(a + w), 0},
              {b + w, -(a + w) + c, e - d + u, -(a + w) + c, 0}};
    default:
      return {{u, -u, u, -(a + w), 'a'},
              {u, -(a + w), b + w, -(a + w), 'b'},
              {b + w, -(a + w), b + w, -u, 0},
              {b + w, -u, u, -u, 0}};
  }
}

// The numbers count the corners in the order ShapeWalls first names them, shared corners once. In
// the L, wall three brings in node 3 and wall five node 5, hence the loop 0, 1, 2, 5, 4, 3.
// Reordering walls there renumbers these loops.
std::vector<std::vector<int>> ShapeRooms(int Shape) {
  switch (Shape) {
    case fsTrennwand: return {{0, 1, 2, 3}, {3, 2, 4, 5}};
    case fsLForm: return {{0, 1, 2, 5, 4, 3}};
    case fsUForm: return {{0, 1, 2, 6, 7, 5, 4, 3}};
    default: return {{0, 1, 2, 3}};
  }
}

}  // namespace

void ApplyShapeDefaults(int Shape, bool Inch, TFloorWizardValues& v) {
  // Metric values, and in inch mode whole inches in metres.
  const auto m = [Inch](float Metres, float Inches) { return Inch ? Inches * 0.0254f : Metres; };
  v.t = m(0.24f, 6);
  v.h = m(2.6f, 108);
  v.a = m(5, 200);
  // Lengths the shape does not use keep their former values.
  switch (Shape) {
    case fsTrennwand: v.b = m(3, 100), v.c = m(3, 100); break;
    case fsLForm: v.b = m(2, 80), v.c = m(2, 80), v.d = m(5, 200); break;
    case fsUForm: v.b = m(2, 80), v.c = m(3, 100), v.d = m(2, 80), v.e = m(6, 250); break;
    default: v.b = m(5, 200); break;
  }
}

bool BuildFloorShape(TGLFloor& Floor, int Shape, const TFloorWizardValues& Values) {
  Floor.Clear();
  bool complete = true;
  TGLWall* last = nullptr;
  for (const TShapeWall& s : ShapeWalls(Shape, Values)) {
    TGLWall* wall = Floor.AddWall({s.x1, 0, s.z1}, {s.x2, 0, s.z2});
    if (!wall) {
      complete = false;
      // The remaining walls are still built, but the result is reported as incomplete.
      continue;
    }
    last = wall;
    wall->SetThickness(Values.t);
    wall->heightp1 = wall->heightp2 = Values.h;
    if (s.Label && Floor.Dimensions) {
      auto dim = std::make_unique<TGLDimensionLine>(&Floor, Floor.SceneManager);
      // Negative, and growing with the thickness: -0.5 for a wall of 0.24.
      dim->SetDistance(0.24f - 0.5f - Values.t);
      dim->Text = std::string(1, s.Label);
      dim->SetObject1(wall);
      dim->SetObject2(wall);
      dim->Edge1 = 1;
      dim->Edge2 = 2;
      Floor.Dimensions->AddChild(std::move(dim));
    }
  }
  if (last) {
    Floor.UpdateNodeJoints(last->point1, true);
    Floor.UpdateNodeJoints(last->point2, true);
  }
  // A missing wall can shift or drop node numbers, so rooms are added only to a full outline.
  if (complete)
    for (const auto& nodes : ShapeRooms(Shape)) Floor.AddRoom(nodes);
  return complete;
}

const char* ShapeSubtitle(int Shape) {
  static const std::array<const char*, 4> texts = {"rechteckige Etage erstellen", "rechteckige Etage mit Trennwand erstellen",
                                                   "L-förmige Etage erstellen", "U-förmige Etage erstellen"};
  return texts[static_cast<std::size_t>(std::clamp(Shape, 0, 3))];
}

const char* ShapeName(int Shape) {
  static const std::array<const char*, 4> names = {"Rechteckig", "Rechteckig mit Trennwand", "L-Form", "U-Form"};
  return names[static_cast<std::size_t>(std::clamp(Shape, 0, 3))];
}

void TFloorWizardModel::SetShape(int Shape) {
  shape_ = std::clamp(Shape, 0, 3);
  RaumFormChange();
}

void TFloorWizardModel::RaumFormChange() {
  // Skipped while Rebuild runs, or the defaults would overwrite the value just entered.
  if (applyDefaults_) ApplyShapeDefaults(shape_, inch_, values_);
  complete_ = BuildFloorShape(floor_, shape_, values_);
  if (OnRebuilt) OnRebuilt();
}

// Slot refers to a field of values_, so the new value is in place before the floor is rebuilt. The
// flag is restored on both ways out, so that a later shape change loads defaults again.
void TFloorWizardModel::Rebuild(float& Slot, float Value) {
  Slot = Value;
  applyDefaults_ = false;
  try {
    RaumFormChange();
  } catch (...) {
    applyDefaults_ = true;
    throw;
  }
  applyDefaults_ = true;
}

void TFloorWizardModel::SetLaengeA(float V) { Rebuild(values_.a, V < 0 ? 0.1f : V); }
void TFloorWizardModel::SetLaengeB(float V) { Rebuild(values_.b, V < 0 ? 0.1f : V); }
void TFloorWizardModel::SetLaengeC(float V) { Rebuild(values_.c, V < 0 ? 0.1f : V); }
void TFloorWizardModel::SetLaengeD(float V) { Rebuild(values_.d, V < 0 ? 0.1f : V); }
void TFloorWizardModel::SetLaengeE(float V) { Rebuild(values_.e, V < 0 ? 0.1f : V); }
// Negative input becomes 0.01 and the upper limit is 2, so 3 gives 2.
void TFloorWizardModel::SetWandstaerke(float V) { Rebuild(values_.t, V < 0 ? 0.01f : std::min(V, 2.0f)); }
void TFloorWizardModel::SetWandhoehe(float V) { Rebuild(values_.h, V < 0 ? 0.1f : std::min(V, 10.0f)); }

void TakeWizardFloor(TGLFloor& Edited, const TGLFloor& Working, TUndo& Undo) {
  // Must come before Assign, since the step's snapshot has to hold the floor as it was.
  BeginFloorStep(Undo, Edited, "Wizard");
  try {
    Edited.Assign(Working);
    if (Edited.Dimensions)
      for (int i = 0; i < Edited.Dimensions->Count(); ++i)
        if (auto* d = dynamic_cast<TGLDimensionLine*>(Edited.Dimensions->Children(i))) d->Text.clear();
    Edited.RebuildWalls();
  } catch (...) {
    // A failed takeover leaves no open transaction behind, and the error still reaches the caller.
    Undo.CancelTransaction();
    throw;
  }
  Undo.EndTransaction();
}

}  // namespace kelmoria
