#pragma once
// A property page: the rows the inspector shows for one object, their
// value texts, and how an edited value is checked and written back into
// the object as one undo step. Pages know nothing of the tree that shows
// them.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLObjectGeometry.h"
#include "GLObjects.h"

namespace kelmoria {

class TGLSceneManager;
class TUndo;

// How a row's value is edited.
enum class TPropertyKind { None, Text, Memo, Length, Decimal, Boolean, Color, Material, PickList, Spin, Font, Pattern };

// One row: a value row (Kind set), or a group (Group set) with its rows.
struct TPropertyRow {
  std::string Caption;  // the German source text
  TPropertyKind Kind = TPropertyKind::None;
  std::string Group;    // "position", "rotation", "scale", "size", "text", "2d", "3d"
  std::vector<TPropertyRow> Rows;
  QString Value;        // the display text
  QString Extra;        // memo rows: the first line shown in the cell
  QString FontName;     // memo rows: the text's font
  TColor CaptionColor = 0;
  bool Disabled = false;
  bool Hidden = false;
  // The undo step's name; empty: the caption.
  std::string UndoName;
  // Decimal rows: digits kept; Length and Decimal rows: the allowed range
  // (metres for lengths); Spin rows clamp to it.
  int Decimals = 4;
  double Min = -1e6, Max = 1e6;
  // Pick-list rows: the choices (source texts), the value is the index.
  std::vector<std::string> Choices;
  // Writes the checked value: a double (metres, degrees, factors), an int
  // (layer, pattern, choice), a bool, a TColor as uint, or a string.
  std::function<void(const QVariant&)> Write;
  // Whether the view renders at once after the write.
  bool Redraw = true;
  // Which objects a page's undo step takes (the page's own meaning).
  int Scope = 0;
};

// The value texts of the kinds.
QString LengthText(double Metres);
QString DecimalText(double Value, int Decimals);
QString BoolText(bool Value);
// A text's first line, without its line break.
QString FirstLine(const QString& Text);
QString ColorText(TColor Colour);
// A colour text back (hexadecimal "$BBGGRR" or "#RRGGBB"); false when none.
bool ParseColorText(const QString& Text, TColor& Colour);

// The colour dialog's sixteen custom colours from the user's stored list
// ("ColorA=BBGGRR" lines; white where none is stored), the last three
// replaced by the planner's defaults: colour of primitives in 2D and 3D,
// of primitives in the plan, of graphics in the plan. And back to text.
std::vector<TColor> CustomColours(const std::string& Stored);
std::string CustomColoursText(const std::vector<TColor>& Colours);

// Checks an entry of a row and turns it into the value its Write takes:
// lengths are typed in millimetres (inches in inch mode) and become metres
// rounded to 5 decimals; layers are clamped to 1..99. False with a German
// message when the entry is refused (letters, out of range); nothing is
// then written.
bool ParseEntry(const TPropertyRow& Row, const QString& Entry, QVariant& Value, QString& Error);

// The expanded state of each group key, shared by every page and inspector:
// a group the user collapsed opens collapsed on the next object too.
bool GroupExpanded(const std::string& Key);
void SetGroupExpanded(const std::string& Key, bool Expanded);
void ResetGroupStates();

class TTreeViewManager {
 public:
  virtual ~TTreeViewManager() = default;
  // The title row's text (translated) and the rows under it, read anew
  // from the object.
  virtual QString Title() const = 0;
  virtual std::vector<TPropertyRow> Rows() = 0;
  // Writes a checked value into the object; false when nothing was written
  // (the page lacks its object or history, or the value was refused).
  virtual bool ApplyEdit(const TPropertyRow& Row, const QVariant& Value) = 0;
};

// The base of the planner's pages: the edited object, its scene manager
// (material library), the history the edits go into, and the redraw.
class TGLTreeViewManager : public TTreeViewManager {
 public:
  gl::TGLBaseSceneObject* EditedObject = nullptr;
  TGLSceneManager* SceneManager = nullptr;
  TUndo* Undo = nullptr;
  std::function<void()> Redraw;

  bool ApplyEdit(const TPropertyRow& Row, const QVariant& Value) override;

  // Names of the selectable library materials, in library order.
  std::vector<std::string> MaterialNames() const;

 protected:
  // What an undo step of the page restores (taken before the write); none:
  // the page records no undo.
  virtual std::vector<gl::TGLBaseSceneObject*> UndoTargets() { return {}; }
  virtual bool Undoable() const { return true; }
  // Records the target's state in the open undo step.
  virtual void TakeSnapshot(gl::TGLBaseSceneObject& Target);
  // What must be set for an edit beside the object and the history.
  virtual bool Ready() const { return true; }
};

}  // namespace kelmoria
