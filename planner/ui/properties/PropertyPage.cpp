/*
 * Turns property values into display text and back, checks what the user typed, and writes
 * accepted values as one undo step. An entry goes through ParseEntry, which yields a QVariant in
 * the form the row's Write expects, and then through ApplyEdit, which records the targets before
 * it calls Write. Length texts and the parser follow the same inch switch, so they have to be
 * changed together. The expanded state of groups lives in one static map for the whole process.
 */
#include "PropertyPage.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <map>

#include "GLBase.h"
#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "QtText.h"
#include "UnitConfig.h"
#include "Undo.h"

namespace kelmoria {

namespace {

// The scene's unit switch, the one the length texts of the scene follow.
bool InchMode() { return ObjectDefaults.Inch; }
// Display units per metre: an entry of 2500 mm becomes 2.5 m, one of 100 inches 2.54 m after
// rounding.
double LengthFactor() { return InchMode() ? 39.370079 : 1000.0; }

double Round(double Value, int Decimals) {
  const double f = std::pow(10.0, Decimals);
  return std::round(Value * f) / f;
}

// Numbers as the user types them: in the user's locale, or with a point.
bool ParseNumber(const QString& Entry, double& Value) {
  const QString t = Entry.trimmed();
  bool ok = false;
  // The user's locale goes first because a point can be its group separator: German 1.234 means
  // 1234, which the C locale would read as 1.234.
  Value = QLocale().toDouble(t, &ok);
  if (!ok) Value = QLocale::c().toDouble(t, &ok);
  if (!ok) Value = QLocale::c().toDouble(QString(t).replace(',', '.'), &ok);
  // Qt also accepts nan, and the comparisons in ParseEntry's range check are both false for it.
  return ok && std::isfinite(Value);
}

std::map<std::string, bool>& GroupStates() {
  static std::map<std::string, bool> states;
  return states;
}

}  // namespace

QString LengthText(double Metres) {
  // Inches with the user's decimal separator.
  if (InchMode()) return QLocale().toString(Round(Metres * LengthFactor(), 2), 'g', 12);
  return Q(FormatLength(static_cast<float>(Metres)));
}

QString DecimalText(double Value, int Decimals) {
  const double v = Round(Value, Decimals);
  // A small negative such as -0.00001 rounds to -0 at 4 decimals; this shows it as 0.
  return QLocale().toString(v == 0 ? 0.0 : v, 'g', 12);
}

QString FirstLine(const QString& Text) { return Text.section(QRegularExpression("[\r\n]"), 0, 0); }

QString BoolText(bool Value) { return Value ? "True" : "False"; }

QString ColorText(TColor Colour) { return QString("$%1").arg(Colour & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

bool ParseColorText(const QString& Text, TColor& Colour) {
  bool ok = false;
  if (Text.startsWith('$')) Colour = Text.mid(1).toUInt(&ok, 16);
  else if (Text.startsWith('#') && Text.size() == 7) {
    const unsigned rgb = Text.mid(1).toUInt(&ok, 16);
    // The $ form already has TColor's byte order, blue highest; the # form has red highest, so its
    // bytes are taken apart: #FF8000 gives 255, 128, 0.
    Colour = RGBColor(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 255), static_cast<int>(rgb & 255));
  }
  return ok;
}

std::vector<TColor> CustomColours(const std::string& Stored) {
  std::vector<TColor> colours(16, 0xFFFFFF);
  for (const QString& line : Q(Stored).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts)) {
    const QString key = line.section('=', 0, 0).trimmed(), value = line.section('=', 1).trimmed();
    bool ok = false;
    const TColor c = value.toUInt(&ok, 16);
    // ColorB=FF0000 fills index 1; a line with another key or a bad number is skipped, and a
    // repeated key's last line wins.
    if (key.size() == 6 && key.startsWith("Color") && key[5] >= 'A' && key[5] <= 'P' && ok)
      colours[static_cast<std::size_t>(key[5].unicode() - 'A')] = c & 0xFFFFFF;
  }
  // Set after the loop, so stored lines for N, O and P never win.
  colours[13] = 0xFF00FF;  // primitives in 2D and 3D
  colours[14] = 0x00FF00;  // primitives in the plan
  colours[15] = PlannerDefaults.Color2D & 0xFFFFFF;
  return colours;
}

std::string CustomColoursText(const std::vector<TColor>& Colours) {
  std::string text;
  for (std::size_t i = 0; i < Colours.size() && i < 16; ++i) {
    if (!text.empty()) text += "\n";
    text += "Color" + std::string(1, static_cast<char>('A' + i)) + "=" +
            QString("%1").arg(Colours[i] & 0xFFFFFF, 6, 16, QChar('0')).toUpper().toStdString();
  }
  return text;
}

bool ParseEntry(const TPropertyRow& Row, const QString& Entry, QVariant& Value, QString& Error) {
  switch (Row.Kind) {
    case TPropertyKind::Length:
    case TPropertyKind::Decimal: {
      double v = 0;
      if (!ParseNumber(Entry, v)) {
        Error = T("Bitte eine Zahl eingeben.");
        return false;
      }
      // Rounded before the range check: with Min 0.01, 9.996 mm becomes 0.01 m and passes, while 9
      // mm is refused.
      v = Row.Kind == TPropertyKind::Length ? Round(v / LengthFactor(), 5) : Round(v, Row.Decimals);
      if (v < Row.Min - 1e-9 || v > Row.Max + 1e-9) {
        const bool length = Row.Kind == TPropertyKind::Length;
        Error = T("Der Wert muss zwischen %1 und %2 liegen.")
                    .arg(length ? LengthText(Row.Min) : DecimalText(Row.Min, Row.Decimals),
                         length ? LengthText(Row.Max) : DecimalText(Row.Max, Row.Decimals));
        return false;
      }
      Value = v;
      return true;
    }
    case TPropertyKind::Spin: {
      double v = 0;
      if (!ParseNumber(Entry, v) || v != std::floor(v)) {
        Error = T("Bitte eine ganze Zahl eingeben.");
        return false;
      }
      // Whole numbers outside the range are moved to its edge, not refused: 150 in a 1 to 99 row
      // gives 99.
      Value = static_cast<int>(std::clamp(v, Row.Min, Row.Max));
      return true;
    }
    case TPropertyKind::Boolean: Value = Entry == "True"; return true;
    case TPropertyKind::Color: {
      TColor c = 0;
      if (!ParseColorText(Entry, c)) {
        Error = T("Bitte eine Farbe wählen.");
        return false;
      }
      Value = static_cast<uint>(c);
      return true;
    }
    case TPropertyKind::Pattern:
    case TPropertyKind::PickList: {
      bool ok = false;
      const int i = Entry.toInt(&ok);
      const int count = Row.Kind == TPropertyKind::Pattern ? 8 : static_cast<int>(Row.Choices.size());
      if (!ok || i < 0 || i >= count) {
        Error = T("Bitte einen Eintrag der Liste wählen.");
        return false;
      }
      Value = i;
      return true;
    }
    case TPropertyKind::Material:
      // The no-texture entry means no texture at all.
      Value = Entry.toStdString() == NoTextureMaterialName ? QString() : Entry;
      return true;
    case TPropertyKind::Text:
    case TPropertyKind::Memo:
    case TPropertyKind::Font: Value = Entry; return true;
    case TPropertyKind::None: break;
  }
  Error = T("Diese Zeile kann nicht bearbeitet werden.");
  return false;
}

bool GroupExpanded(const std::string& Key) {
  auto it = GroupStates().find(Key);
  // A key not yet stored counts as expanded; find() keeps the question from adding an entry, which
  // would start as false.
  return it == GroupStates().end() || it->second;
}
void SetGroupExpanded(const std::string& Key, bool Expanded) { GroupStates()[Key] = Expanded; }
void ResetGroupStates() { GroupStates().clear(); }

bool TGLTreeViewManager::ApplyEdit(const TPropertyRow& Row, const QVariant& Value) {
  // The reasons to refuse are tested before the undo step opens, so a false return leaves no empty
  // step behind.
  if (!EditedObject || !Row.Write || !Ready() || (Undoable() && !Undo)) return false;
  if (Undoable()) {
    Undo->BeginTransaction(T((Row.UndoName.empty() ? Row.Caption : Row.UndoName).c_str()).toStdString());
    // Snapshots come before Write, since they must hold the old state.
    for (gl::TGLBaseSceneObject* target : UndoTargets())
      if (target) TakeSnapshot(*target);
  }
  try {
    Row.Write(Value);
  } catch (...) {
    // Nothing half-written stays in the history.
    if (Undoable() && Undo->InTransaction()) Undo->CancelTransaction();
    throw;
  }
  if (Undoable() && Undo->InTransaction()) Undo->EndTransaction();
  if (Row.Redraw && Redraw) Redraw();
  return true;
}

void TGLTreeViewManager::TakeSnapshot(gl::TGLBaseSceneObject& Target) {
  // Hands the item to the history, and uses Undo unchecked because ApplyEdit has tested it.
  Undo->AddItem(2, 0, std::make_unique<TGLUndoObject>(&Target, Undo, true));
}

std::vector<std::string> TGLTreeViewManager::MaterialNames() const {
  std::vector<std::string> names;
  if (!SceneManager || !SceneManager->MaterialManager) return names;
  const gl::TGLMaterialLibrary& lib = SceneManager->MaterialManager->MaterialLibrary;
  for (int i = 0; i < lib.Count(); ++i) {
    const gl::TGLLibMaterial* m = lib.Materials(i);
    // Materials without an image are left out too, so the list offers textures only.
    if (m->Name == "chrome" || m->Name == "EditMaterial" || m->Name == "white_Material" ||
        m->Name.find("_copy") != std::string::npos || m->Material.Texture.Image.isNull())
      continue;
    names.push_back(m->Name);
  }
  return names;
}

}  // namespace kelmoria
