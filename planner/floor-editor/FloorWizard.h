#pragma once
// The floor wizard's shapes: a rectangle, a rectangle with a partition
// wall, an L and a U, built from clear inner lengths into a floor with
// the outer walls, the dimension lines labelled with the parameter
// letters and the rooms. No windows here: the dialog is in ui/.

#include <functional>
#include <string>

namespace kelmoria {

class TGLFloor;
class TUndo;

enum TFloorShape : int { fsRechteckig = 0, fsTrennwand = 1, fsLForm = 2, fsUForm = 3 };

// Metres.
struct TFloorWizardValues {
  float a = 5, b = 5, c = 3, d = 2, e = 6;
  float t = 0.24f, h = 2.6f;
};

// The shape's defaults; the lengths the shape does not use keep theirs.
void ApplyShapeDefaults(int Shape, bool Inch, TFloorWizardValues& Values);

// Clears the floor and builds the shape. False when a wall was left out
// because its two points are equal; the shape then gets no room.
bool BuildFloorShape(TGLFloor& Floor, int Shape, const TFloorWizardValues& Values);

// The subtitle of a shape (a source text for the translation).
const char* ShapeSubtitle(int Shape);
// The shape's choices in the combo box (source texts).
const char* ShapeName(int Shape);

// The wizard's state: the working floor, the shape and its values. Every
// change rebuilds the working floor.
class TFloorWizardModel {
 public:
  explicit TFloorWizardModel(TGLFloor& WorkingFloor, bool Inch = false) : floor_(WorkingFloor), inch_(Inch) {}
  TGLFloor& Floor() const { return floor_; }
  int Shape() const { return shape_; }
  const TFloorWizardValues& Values() const { return values_; }
  bool Complete() const { return complete_; }

  // A new shape takes its defaults.
  void SetShape(int Shape);
  // Rebuilds with the shape's defaults when ApplyDefaults is set.
  void RaumFormChange();
  // Negative lengths become 0.1; the thickness is kept within 0.01 .. 2
  // and the height within 0.1 .. 10.
  void SetLaengeA(float V);
  void SetLaengeB(float V);
  void SetLaengeC(float V);
  void SetLaengeD(float V);
  void SetLaengeE(float V);
  void SetWandstaerke(float V);
  void SetWandhoehe(float V);

  // After every rebuild (the preview fits and repaints).
  std::function<void()> OnRebuilt;

 private:
  void Rebuild(float& Slot, float Value);
  TGLFloor& floor_;
  bool inch_;
  int shape_ = fsRechteckig;
  bool applyDefaults_ = true;
  bool complete_ = false;
  TFloorWizardValues values_;
};

// Takes the wizard's floor into the edited one as the undo step
// "Wizard"; the dimension lines then show their measured lengths.
void TakeWizardFloor(TGLFloor& Edited, const TGLFloor& Working, TUndo& Undo);

}  // namespace kelmoria
