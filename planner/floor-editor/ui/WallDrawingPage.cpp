/*
 * Shows the wall being drawn as seven typed rows and writes entries back into its helper. Rows
 * reads the helper's present values and gives the rows callbacks that hold the helper's pointer;
 * ApplyEdit runs one of them and then the optional Redraw.
 */
#include "WallDrawingPage.h"

#include <cmath>

#include "GLWallDrawingHelper.h"
#include "QtText.h"

namespace kelmoria {

namespace {
constexpr double kMaxLength = 10000;

double Round5(double V) { return std::round(V * 100000.0) / 100000.0; }

TPropertyRow Row(const char* Caption, TPropertyKind Kind, const QString& Value, double Min,
                 std::function<void(const QVariant&)> Write) {
  TPropertyRow r;
  r.Caption = Caption;
  r.Kind = Kind;
  r.Value = Value;
  r.Min = Min;
  // Only lengths are capped at 10 km; the angle row gets a plain bound of a million.
  r.Max = Kind == TPropertyKind::Length ? kMaxLength : 1e6;
  r.Write = std::move(Write);
  return r;
}
}  // namespace

QString TWallDrawingHelperTreeViewManager::Title() const { return T("Wand"); }

std::vector<TPropertyRow> TWallDrawingHelperTreeViewManager::Rows() {
  auto* h = dynamic_cast<TGLWallDrawingHelper*>(EditedObject);
  if (!h) return {};
  const auto f = [](const QVariant& v) { return static_cast<float>(v.toDouble()); };
  // Rounded to five decimals when shown and when written, so a calculated 44.9999999 appears as 45
  // and is not carried on as a stray fraction.
  TPropertyRow angle = Row("Winkel", TPropertyKind::Decimal, DecimalText(Round5(h->GetAngle()), 5), -1e6,
                           [h](const QVariant& v) { h->SetAngle(static_cast<float>(Round5(v.toDouble()))); });
  angle.Decimals = 5;
  return {
      Row("Länge", TPropertyKind::Length, LengthText(h->Length()), 0, [h, f](const QVariant& v) { h->SetLength(f(v)); }),
      angle,
      Row("Delta X", TPropertyKind::Length, LengthText(h->GetDeltaX()), -kMaxLength,
          [h, f](const QVariant& v) { h->SetDeltaX(f(v)); }),
      // The plan's y runs against the floor's z.
      Row("Delta Y", TPropertyKind::Length, LengthText(-h->GetDeltaZ()), -kMaxLength,
          [h, f](const QVariant& v) { h->SetDeltaZ(-f(v)); }),
      Row("Wandstärke", TPropertyKind::Length, LengthText(h->Thickness), 0.001, [h, f](const QVariant& v) {
        h->Thickness = f(v);
        // The rectangle and the axis follow the new thickness.
        h->SetEndPoint(h->GetEndPoint());
      }),
      Row("Höhe-Anfang", TPropertyKind::Length, LengthText(h->HeightStart), 0.001,
          [h, f](const QVariant& v) { h->HeightStart = f(v); }),
      Row("Höhe-Ende", TPropertyKind::Length, LengthText(h->HeightEnd), 0.001, [h, f](const QVariant& v) { h->HeightEnd = f(v); }),
  };
}

// The callbacks hold the helper itself, so without an edited object a leftover row is refused
// instead of being written. Redraw comes after the write so that the picture has the new value.
bool TWallDrawingHelperTreeViewManager::ApplyEdit(const TPropertyRow& Row, const QVariant& Value) {
  if (!EditedObject || !Row.Write) return false;
  Row.Write(Value);
  if (Redraw) Redraw();
  return true;
}

}  // namespace kelmoria
