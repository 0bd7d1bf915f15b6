#pragma once
// How an object of the article model shows itself as rows of the property
// editor's tree: every model object owns one manager (some two or three)
// that answers for its own row and its children, paints and edits them.
// The managers know no widgets: the editor's window turns their answers
// into tree items and editor controls.

#include <memory>
#include <string>
#include <vector>

#include "typen_OCD.h"

class QImage;

namespace kelmoria::configurator {

class TCustomTreeViewManager;
class TOCDArticlePropertyValue;

// What a row is when it is initialised.
struct TTreeNodeInit {
  TCustomTreeViewManager* Manager = nullptr;  // none: the parent answers for the row
  bool HasChildren = false;
  bool Expanded = false;
  bool CheckBox = false;
  int Height = 20;
  bool MultiLine = false;
};

// The colour of a row's text.
enum class TTreeTextColor { Normal, Disabled, Warning, Relevant };

// One choice of an editor combo box.
struct TEditItem {
  std::string Text;
  TOCDArticlePropertyValue* Value = nullptr;  // none: the item for no selection
  const QImage* Picture = nullptr;            // not owned
};

// The editor control a manager asks for.
struct TEditRequest {
  enum class TKind { None, Combo, Memo } Kind = TKind::None;
  std::vector<TEditItem> Items;
  bool Editable = false;    // typed text allowed (no item selected then)
  bool OwnerDrawn = false;  // items with their pictures
  int Selected = -1;
  std::string Text;    // the starting text
  int MaxLength = 0;   // 0: no limit
};

// What the editor control holds when the edit ends.
struct TEditResult {
  std::string Text;
  int Selected = -1;
};

class TCustomTreeViewManager {
 public:
  virtual ~TCustomTreeViewManager() = default;
  // Number of top-level rows; the root manager may change the options.
  virtual int SetRootNodeCount(TPropertyEditorOptions& aOptions);
  virtual int InitChildren(const TPropertyEditorOptions& aOptions);
  // Row aIndex among this manager's children.
  virtual TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions);
  // Top-level row aIndex when this is the editor's root manager.
  virtual TTreeNodeInit InitRootNode(int aIndex, const TPropertyEditorOptions& aOptions);
  // Column text of the own row (aIndex -1) or of a child row without manager.
  virtual std::string GetText(int aIndex, int aColumn);
  // True when the own row is to be hidden under these options.
  virtual bool HideNodes(const TPropertyEditorOptions& aOptions);
  virtual TTreeTextColor PaintText(const TPropertyEditorOptions& aOptions);
  // The picture drawn at the right of the value cell, or none.
  virtual const QImage* CellPicture();
  virtual bool Editing(int aColumn);
  virtual TEditRequest PrepareEdit(int aColumn);
  // Takes the control's content over into the model; EOCDArticleError
  // with the German message when the text does not fit.
  virtual void EndEdit(const TEditResult& aResult);
};

using TTreeViewManagerPtr = std::unique_ptr<TCustomTreeViewManager>;

// "True" or "False", as the detail rows show flags.
inline std::string BoolText(bool aValue) { return aValue ? "True" : "False"; }

}  // namespace kelmoria::configurator
