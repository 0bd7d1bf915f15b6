/*
 * Turns the selected floor node and the wizard's values into inspector rows. A row carries the
 * text to show, the limits for an entry and a Write callback that already holds its target, so an
 * edit runs from the row straight into the floor or the wizard model. The node page also names the
 * floor as the undo target and takes the snapshot of it, while the wizard page runs the callback
 * without one.
 */
#include "FloorEditorPages.h"

#include "FloorUndo.h"
#include "FloorWizard.h"
#include "GLFloor.h"
#include "QtText.h"
#include "Undo.h"

namespace kelmoria {

namespace {
// Sizes typed into the editor: from a millimetre up to 10 km.
constexpr double kMinLength = 0.001, kMaxLength = 10000;

// The limits are in metres like the value. A row that may go to zero or below needs its Min
// overwritten by the caller, as the node's coordinates do.
TPropertyRow LengthRow(const char* Caption, double Metres, std::function<void(const QVariant&)> Write) {
  TPropertyRow r;
  r.Caption = Caption;
  r.Kind = TPropertyKind::Length;
  r.Value = LengthText(Metres);
  r.Min = kMinLength;
  r.Max = kMaxLength;
  r.Write = std::move(Write);
  return r;
}
}  // namespace

QString TFloorNodeTreeViewManager::Title() const { return T("Wandknoten"); }

std::vector<TPropertyRow> TFloorNodeTreeViewManager::Rows() {
  auto* marker = dynamic_cast<TGLNodeMarker*>(EditedObject);
  // Tag is the node's index in the floor's list; one that no longer fits the list gives an empty
  // page.
  if (!Floor || !marker || !Floor->NodeList.Valid(marker->Tag)) return {};
  const int node = marker->Tag;
  TGLFloor* floor = Floor;
  const gl::TAffineVector p = floor->NodeList[node];
  TPropertyRow position;
  position.Caption = "Position";
  position.Group = "position";
  auto x = LengthRow("X", p[0], [floor, node](const QVariant& v) {
    // The node is read again at the write: with a point captured earlier, typing X would put back
    // an old Y.
    gl::TAffineVector q = floor->NodeList[node];
    q[0] = static_cast<float>(v.toDouble());
    floor->NodeList.SetPoint(node, q);
  });
  // Plan Y is the floor's z negated, in both directions: z = -4.36 shows as 4.36, and typing 5
  // stores z = -5.
  auto y = LengthRow("Y", -p[2], [floor, node](const QVariant& v) {
    gl::TAffineVector q = floor->NodeList[node];
    q[2] = -static_cast<float>(v.toDouble());
    floor->NodeList.SetPoint(node, q);
  });
  // Plan coordinates may be negative.
  x.Min = y.Min = -kMaxLength;
  x.CaptionColor = 0x0000FF;
  y.CaptionColor = 0x008000;
  x.UndoName = y.UndoName = "Verschiebung";
  // The group takes copies of x and y, so their limits, colours and undo names must be set before
  // this line.
  position.Rows = {x, y};
  auto height = LengthRow("Wandhöhe", floor->GetNodeHeight(node),
                          [floor, node](const QVariant& v) { floor->SetNodeHeight(node, static_cast<float>(v.toDouble())); });
  return {position, height};
}

std::vector<gl::TGLBaseSceneObject*> TFloorNodeTreeViewManager::UndoTargets() { return {Floor}; }

void TFloorNodeTreeViewManager::TakeSnapshot(gl::TGLBaseSceneObject& Target) {
  // The marker's highlight stays out of the snapshot.
  auto* marker = dynamic_cast<TGLNodeMarker*>(EditedObject);
  auto* floor = dynamic_cast<TGLFloor*>(&Target);
  if (!floor) return;
  const gl::TVector shown = marker ? marker->Diffuse : gl::TVector{};
  // A newly made marker lends its default colour while the floor is copied; the shown colour goes
  // back right after.
  if (marker) marker->Diffuse = TGLNodeMarker().Diffuse;
  Undo->AddItem(2, 0, std::make_unique<TFloorUndoObject>(*floor));
  if (marker) marker->Diffuse = shown;
}

QString TWizardTreeViewManager::Title() const { return T("Etagen-Parameter"); }

std::vector<TPropertyRow> TWizardTreeViewManager::Rows() {
  TFloorWizardModel& w = wizard_;
  const TFloorWizardValues& v = w.Values();
  std::vector<TPropertyRow> rows = {
      LengthRow("Wandstärke", v.t, [&w](const QVariant& x) { w.SetWandstaerke(static_cast<float>(x.toDouble())); }),
      LengthRow("Wandhöhe", v.h, [&w](const QVariant& x) { w.SetWandhoehe(static_cast<float>(x.toDouble())); }),
      LengthRow("Länge a", v.a, [&w](const QVariant& x) { w.SetLaengeA(static_cast<float>(x.toDouble())); }),
      LengthRow("Länge b", v.b, [&w](const QVariant& x) { w.SetLaengeB(static_cast<float>(x.toDouble())); }),
      LengthRow("Länge c", v.c, [&w](const QVariant& x) { w.SetLaengeC(static_cast<float>(x.toDouble())); }),
      LengthRow("Länge d", v.d, [&w](const QVariant& x) { w.SetLaengeD(static_cast<float>(x.toDouble())); }),
      LengthRow("Länge e", v.e, [&w](const QVariant& x) { w.SetLaengeE(static_cast<float>(x.toDouble())); }),
  };
  // Shape 0 keeps thickness, height, a and b; shape 3 keeps all seven rows, down to e.
  rows.resize(static_cast<std::size_t>(4 + w.Shape()));
  return rows;
}

bool TWizardTreeViewManager::ApplyEdit(const TPropertyRow& Row, const QVariant& Value) {
  if (!Row.Write) return false;
  Row.Write(Value);
  return true;
}

}  // namespace kelmoria
