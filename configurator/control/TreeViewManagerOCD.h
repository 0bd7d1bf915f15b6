/*
 * Each manager adapts one object of the article model to the tree: it keeps a plain pointer to the
 * object and answers the overridden calls of TCustomTreeViewManager, which ask for child counts,
 * child set-up and the text of a cell by index and column. The managers do not delete the objects
 * they point to, so the objects have to outlive them. The managers of string lists and XML serve
 * as building blocks and sit by value inside those of relation objects, prices and graphics. The
 * property manager is the one that carries an edit through to EndEdit; the list and XML managers
 * stop at PrepareEdit.
 */
#pragma once
// The managers of the article model's objects in the property editor's
// tree. Only the property rows are for the user; the others make up the
// debug view of the article's internal model.

#include <optional>
#include <string>
#include <vector>

#include "PropEditorsOCD.h"

namespace pugi {
// A forward declaration is enough because just a pointer is stored; a source that reads the
// document has to include pugixml itself.
class xml_document;
}

namespace kelmoria::configurator {

// Below, these types occur only as pointers and references, so the model's headers stay out of
// this one. A source that looks into an object must include its full definition.
class TOCDArticle;
class TOCDArticlePropertyClass;
class TOCDArticleProperty;
class TOCDArticlePropertyValues;
class TOCDArticlePropertyValue;
class TOCD_RelObjectClass;
class TOCD_RelObject;
class TOCDArticlePrices;
class TOCDArticlePriceItem;
class TOCDArticleScheme;
class TOCDArticleGraphicODB;

// Every visible property class has a text name, and more than one is visible.
bool ShowsPropertyClasses(TOCDArticle& aArticle);

// A typed number: "," as decimal separator, failing that "."; none when neither reads.
std::optional<double> ParseTypedNumber(const std::string& aText);

class TOCDArticleTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDArticleTreeViewManager(TOCDArticle* aOwner) : fArticle(aOwner) {}
  // Takes the options by non-const reference, unlike the calls below, so an implementation can
  // change them for the caller. Root nodes are counted here and set up in InitRootNode; their
  // children go through InitChildren and InitNode.
  int SetRootNodeCount(TPropertyEditorOptions& aOptions) override;
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitRootNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;
  TOCDArticle* Article() const { return fArticle; }

 private:
  TOCDArticle* fArticle;
};

class TOCDPropertyClassTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDPropertyClassTreeViewManager(TOCDArticlePropertyClass* aOwner) : fPC(aOwner) {}
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;
  bool HideNodes(const TPropertyEditorOptions& aOptions) override;

 private:
  TOCDArticlePropertyClass* fPC;
  // GetText is handed no options, so whatever it needs of them has to come from this copy. The
  // constructor does not fill it; it holds default options until a method assigns it.
  TPropertyEditorOptions fPropertyEditorOptions;
};

class TOCDPropertyTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDPropertyTreeViewManager(TOCDArticleProperty* aOwner) : fPR(aOwner) {}
  // Keeps a copy of the options (the rows above pass them on).
  int SetRootNodeCount(TPropertyEditorOptions& aOptions) override;
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;
  bool HideNodes(const TPropertyEditorOptions& aOptions) override;
  TTreeTextColor PaintText(const TPropertyEditorOptions& aOptions) override;
  const QImage* CellPicture() override;
  bool Editing(int aColumn) override;
  // PrepareEdit and EndEdit are separate calls, so what the open editor needs between them is kept
  // in the manager, in fItems and fImageIndex, and not in local variables.
  TEditRequest PrepareEdit(int aColumn) override;
  void EndEdit(const TEditResult& aResult) override;
  TOCDArticleProperty* OCDArticleProperty() const { return fPR; }
  // The value cell as painted: in debug mode with name and value in front.
  std::string PaintedValueText();

 private:
  TOCDArticleProperty* fPR;
  TPropertyEditorOptions fPropertyEditorOptions;
  // The vector does not own the pictures: clearing it frees none of them, and they must stay alive
  // while the combo box shows them.
  std::vector<const QImage*> fImageIndex;  // pictures of the open combo box
  std::vector<TEditItem> fItems;           // the items of the open combo box
};

class TOCDPropertyValuesTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDPropertyValuesTreeViewManager(TOCDArticlePropertyValues* aOwner) : fPVs(aOwner) {}
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCDArticlePropertyValues* fPVs;
};

class TOCDPropertyValueTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDPropertyValueTreeViewManager(TOCDArticlePropertyValue* aOwner) : fPV(aOwner) {}
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCDArticlePropertyValue* fPV;
};

class TOCDStringListTreeViewManager final : public TCustomTreeViewManager {
 public:
  // Stores the address of the list, not a copy, so a temporary must not be passed and later
  // changes to the list show up in the next read. The title is taken by value and moved in, so it
  // has no such lifetime rule.
  TOCDStringListTreeViewManager(const std::vector<std::string>* aOwner, std::string aTitle)
      : fSL(aOwner), fTitle(std::move(aTitle)) {}
  std::string GetText(int aIndex, int aColumn) override;
  bool Editing(int aColumn) override;
  TEditRequest PrepareEdit(int aColumn) override;
  // A list made on demand (the price list lines) instead of a kept one.
  void SetList(const std::vector<std::string>* aList) { fSL = aList; }

 private:
  const std::vector<std::string>* fSL;
  std::string fTitle;
};

class TOCDSimpleXMLTreeViewManager final : public TCustomTreeViewManager {
 public:
  // The parsed document is fixed here, while the text form arrives separately through SetXMLText.
  // Both are kept as pointers and must outlive this manager.
  TOCDSimpleXMLTreeViewManager(const pugi::xml_document* aOwner, std::string aTitle)
      : fXMLDocument(aOwner), fTitle(std::move(aTitle)) {}
  void SetXMLText(const std::string* aText) { fXMLText = aText; }
  std::string GetText(int aIndex, int aColumn) override;
  // Column 1 opens an editor, any other column does not. This class has no EndEdit of its own, so
  // it writes nothing back to the document or the text.
  bool Editing(int aColumn) override { return aColumn == 1; }
  TEditRequest PrepareEdit(int aColumn) override;

 private:
  const pugi::xml_document* fXMLDocument;
  // Null until SetXMLText is called, so code that reads the text has to allow for that.
  const std::string* fXMLText = nullptr;
  std::string fTitle;
};

class TOCDRelObjectClassTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDRelObjectClassTreeViewManager(TOCD_RelObjectClass* aOwner);
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCD_RelObjectClass* fRC;
  // Declared after fRC, and members are constructed in declaration order, so its list may be taken
  // from fRC in the initialiser list. It has no default constructor and must be initialised there.
  // A pointer to it must not outlast this manager.
  TOCDStringListTreeViewManager fAllCodes;
};

class TOCDRelObjectTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDRelObjectTreeViewManager(TOCD_RelObject* aOwner);
  // The count is fixed, whatever the object holds. InitNode and GetText have to cover the same
  // four children, so a new row means changing all three.
  int InitChildren(const TPropertyEditorOptions& aOptions) override { return 4; }
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCD_RelObject* fRO;
  TOCDStringListTreeViewManager fCode;
};

class TOCDArticlePricesTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDArticlePricesTreeViewManager(TOCDArticlePrices* aOwner);
  int InitChildren(const TPropertyEditorOptions& aOptions) override;
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCDArticlePrices* fPC;
  // Declared ahead of fPriceProfilesXML, so it is built earlier and destroyed later; a list
  // manager pointed at it through SetList never sees a dead vector. Refilling the vector keeps
  // that pointer good.
  std::vector<std::string> fPriceList;
  TOCDStringListTreeViewManager fPriceProfilesXML;
};

class TOCDArticlePriceItemTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDArticlePriceItemTreeViewManager(TOCDArticlePriceItem* aOwner) : fPI(aOwner) {}
  // There is no InitNode here, so the eleven children get their set-up from the base class, and
  // GetText and PaintText have to tell them apart.
  int InitChildren(const TPropertyEditorOptions& aOptions) override { return 11; }
  std::string GetText(int aIndex, int aColumn) override;
  TTreeTextColor PaintText(const TPropertyEditorOptions& aOptions) override;

 private:
  TOCDArticlePriceItem* fPI;
};

class TOCDArticleCodeSchemeTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDArticleCodeSchemeTreeViewManager(TOCDArticleScheme* aOwner) : fCS(aOwner) {}
  // As with the price items, a fixed count without an InitNode: a seventh row needs this number
  // and GetText changed together.
  int InitChildren(const TPropertyEditorOptions& aOptions) override { return 6; }
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCDArticleScheme* fCS;
};

class TOCDArticleGraphicODBTreeViewManager final : public TCustomTreeViewManager {
 public:
  explicit TOCDArticleGraphicODBTreeViewManager(TOCDArticleGraphicODB* aOwner);
  int InitChildren(const TPropertyEditorOptions& aOptions) override { return 5; }
  TTreeNodeInit InitNode(int aIndex, const TPropertyEditorOptions& aOptions) override;
  std::string GetText(int aIndex, int aColumn) override;

 private:
  TOCDArticleGraphicODB* fGO;
  // Standing before the XML managers, these strings are destroyed after them, so their addresses
  // can be given to SetXMLText for the managers' whole life.
  std::string f2D, f3D;
  TOCDSimpleXMLTreeViewManager fODB2DXML, fODB3DXML, fODBSerieFunctionsXML;
};

}  // namespace kelmoria::configurator
