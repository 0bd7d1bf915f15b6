/*
 * Answers the property editor's questions about an article: which rows there are, what they show,
 * how they are coloured and how a value is edited. The article's manager opens the tree with
 * property classes or with a flat list of properties, and rows name the manager for the level
 * below. A manager speaks for its own row under index -1 and for children without a manager under
 * their index, so InitChildren, InitNode and GetText must agree on the row numbers. An edit runs
 * from PrepareEdit to EndEdit, which relies on the choices PrepareEdit left behind.
 */
#include "TreeViewManagerOCD.h"

#include <charconv>
#include <sstream>

#include <pugixml.hpp>

#include "OCDArticle.h"
#include "OCDArticleGraphicODB.h"
#include "Translation.h"

namespace kelmoria::configurator {

using Opt = TPropertyEditorOption;

namespace {

bool Has(const TPropertyEditorOptions& o, Opt aOption) { return o.count(aOption) != 0; }

// The last line gets a line break too, so two lines give two breaks. An empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& aLines) {
  std::string out;
  for (const auto& l : aLines) out += l + "\n";
  return out;
}

// A label / value detail row.
std::string Detail(int aColumn, const std::string& aLabel, const std::string& aValue) {
  return aColumn == 0 ? aLabel : aValue;
}

// A row that hands over to aManager. Without a manager it reports no children, whatever aChildren
// says, since nobody could answer for them.
TTreeNodeInit Stores(TCustomTreeViewManager* aManager, bool aChildren = true) {
  TTreeNodeInit n;
  n.Manager = aManager;
  n.HasChildren = aChildren && aManager;
  return n;
}

// A row of twice the default height, 40 instead of 20, for long text. Without a manager the
// parent's GetText supplies that text.
TTreeNodeInit MultiLine(TCustomTreeViewManager* aManager = nullptr) {
  TTreeNodeInit n;
  n.Manager = aManager;
  n.Height = 40;
  n.MultiLine = true;
  return n;
}

// The other fields keep their defaults, so the memo has no length limit and no selected item.
TEditRequest Memo(const std::string& aText) {
  TEditRequest r;
  r.Kind = TEditRequest::TKind::Memo;
  r.Text = aText;
  return r;
}

}  // namespace

// ---- base: every operation does nothing --------------------------------------

int TCustomTreeViewManager::SetRootNodeCount(TPropertyEditorOptions&) { return 0; }
int TCustomTreeViewManager::InitChildren(const TPropertyEditorOptions&) { return 0; }
TTreeNodeInit TCustomTreeViewManager::InitNode(int, const TPropertyEditorOptions&) { return {}; }
// Unless overridden, top-level rows equal the children, so a manager used as root needs only
// InitNode. The article manager overrides both because its children are detail rows.
TTreeNodeInit TCustomTreeViewManager::InitRootNode(int aIndex, const TPropertyEditorOptions& aOptions) {
  return InitNode(aIndex, aOptions);
}
std::string TCustomTreeViewManager::GetText(int, int) { return {}; }
bool TCustomTreeViewManager::HideNodes(const TPropertyEditorOptions&) { return false; }
TTreeTextColor TCustomTreeViewManager::PaintText(const TPropertyEditorOptions&) { return TTreeTextColor::Normal; }
const QImage* TCustomTreeViewManager::CellPicture() { return nullptr; }
bool TCustomTreeViewManager::Editing(int) { return false; }
TEditRequest TCustomTreeViewManager::PrepareEdit(int) { return {}; }
void TCustomTreeViewManager::EndEdit(const TEditResult&) {}

// Chooses between class rows and a flat property list. At least two classes must be visible, and
// every visible one needs a German first text line: three visible classes of which one has no text
// give false.
bool ShowsPropertyClasses(TOCDArticle& aArticle) {
  TOCDArticleProperties& props = aArticle.ArticleProperties();
  int visible = 0;
  for (int i = 0; i < props.PropertyClassCount(); ++i) {
    TOCDArticlePropertyClass* pc = props.PropertyClassAtIndex(i);
    // Tested before the definition and the text, so that an invisible class lacking either cannot
    // end the loop with false.
    if (!pc->IsVisible()) continue;
    if (!pc->PropertyClass() || pc->PropertyClass()->PCTexts().GetTextline("DE", 0).empty()) return false;
    ++visible;
  }
  return visible > 1;
}

// Reads one number with a comma or a point as decimal separator, independent of the locale. "2,5"
// and "2.5" both give 2.5, while "1.234,5" contains both signs, is skipped in both rounds and
// gives nullopt. Thousands separators are unknown here: "1,234" is 1.234.
std::optional<double> ParseTypedNumber(const std::string& aText) {
  std::string t = aText;
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  for (char sep : {',', '.'}) {
    const char other = sep == ',' ? '.' : ',';
    // The test for empty text also protects s.front() below, which needs at least one character.
    if (t.empty() || t.find(other) != std::string::npos) continue;
    std::string s = t;
    for (char& c : s)
      if (c == sep) c = '.';
    double v = 0;
    // std::from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* first = s.data() + (s.front() == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    // The whole text must be used up. With "12 cm" parsing stops after the 12, so the text does
    // not count as a number.
    if (ec == std::errc() && ptr == s.data() + s.size()) return v;
  }
  return std::nullopt;
}

// ---- article ---------------------------------------------------------------------

int TOCDArticleTreeViewManager::SetRootNodeCount(TPropertyEditorOptions& aOptions) {
  // This changes the caller's own options. InitRootNode reads peVisiblePropertyClass to learn
  // which kind of tree was counted here, so this call must come first and both must get the same
  // options.
  if (ShowsPropertyClasses(*fArticle))
    aOptions.insert(Opt::peVisiblePropertyClass);
  else
    aOptions.erase(Opt::peVisiblePropertyClass);
  TOCDArticleProperties& props = fArticle->ArticleProperties();
  // Invisible classes are counted as well; outside debug mode their managers answer HideNodes with
  // true. Debug adds a row for the article itself, so three classes give four rows.
  if (Has(aOptions, Opt::peVisiblePropertyClass) || Has(aOptions, Opt::peDebug))
    return props.PropertyClassCount() + (Has(aOptions, Opt::peDebug) ? 1 : 0);
  return props.PropertyCountAll();
}

// Detail rows 0 to 5 below the article row, which InitRootNode creates in debug mode only.
int TOCDArticleTreeViewManager::InitChildren(const TPropertyEditorOptions&) {
  return 6;
}

TTreeNodeInit TOCDArticleTreeViewManager::InitRootNode(int aIndex, const TPropertyEditorOptions& aOptions) {
  TOCDArticleProperties& props = fArticle->ArticleProperties();
  if (Has(aOptions, Opt::peVisiblePropertyClass) || Has(aOptions, Opt::peDebug)) {
    TTreeNodeInit n;
    n.HasChildren = n.Expanded = true;
    // With debug, row 0 is the article, row 1 is class 0 and row 3 is class 2. Otherwise the row
    // number is the class number.
    const int cls = Has(aOptions, Opt::peDebug) ? aIndex - 1 : aIndex;
    n.Manager = cls < 0 ? this : props.PropertyClassAtIndex(cls)->TreeViewManager();
    return n;
  }
  TOCDArticleProperty* p = props.ArticlePropertyAtIndex(aIndex);
  // No children here: the detail rows of a property belong to debug mode, which has taken the
  // branch above.
  TTreeNodeInit n = Stores(p->TreeViewManager(), false);
  TPropertyEditorOptions copy = aOptions;  // the property keeps its own
  // Must happen before the row's text is asked for, because the property manager's GetText uses
  // the options stored by this call. The returned count is of no interest.
  p->TreeViewManager()->SetRootNodeCount(copy);
  n.CheckBox = Has(aOptions, Opt::peShowPropertyCheckBox) && p->IsEnabled();
  return n;
}

// the debug detail rows of the article row
TTreeNodeInit TOCDArticleTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  switch (aIndex) {
    case 0:
      if (fArticle->ARRelOb()) return Stores(fArticle->ARRelOb()->TreeViewManager());
      // With no manager set, the editor asks this manager's GetText for row 0, which answers
      // "nil".
      return {};
    case 1: return Stores(fArticle->ARPrices().TreeViewManager());
    case 2: return Stores(fArticle->ARScheme().TreeViewManager());
    case 3: return Stores(fArticle->GraphicODB().TreeViewManager());
    default: return {};
  }
}

std::string TOCDArticleTreeViewManager::GetText(int aIndex, int aColumn) {
  switch (aIndex) {
    case -1: return Detail(aColumn, "TOCDArticle", fArticle->BasicCatalogXCF().XCFArticleID);
    // Rows 1 to 3 are absent from this switch because their own managers supply the text.
    case 0: return Detail(aColumn, "TOCD_RelObjectClass", "nil");
    case 4: return Detail(aColumn, "Serie (program)", fArticle->Get_ArticleSerie());
    case 5: return Detail(aColumn, "Serie ID (program_id)", fArticle->Get_ArticleProgram_ID());
    default: return {};
  }
}

// ---- property class --------------------------------------------------------------

int TOCDPropertyClassTreeViewManager::InitChildren(const TPropertyEditorOptions& aOptions) {
  // Kept for GetText, which has to know about debug mode but receives no options.
  fPropertyEditorOptions = aOptions;
  if (!fPC->PropertyClass()) return 0;
  // Debug appends hash, name and relation class after the properties. With four properties these
  // are rows 4, 5 and 6, which GetText addresses as n, n + 1 and n + 2.
  return fPC->PropertyCount() + (Has(aOptions, Opt::peDebug) ? 3 : 0);
}

TTreeNodeInit TOCDPropertyClassTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions& aOptions) {
  if (aIndex < fPC->PropertyCount()) {
    TOCDArticleProperty* p = fPC->ArticlePropertyAtIndex(aIndex);
    TTreeNodeInit n = Stores(p->TreeViewManager(), Has(aOptions, Opt::peDebug));
    TPropertyEditorOptions copy = aOptions;  // the property keeps its own
  p->TreeViewManager()->SetRootNodeCount(copy);
    n.CheckBox = Has(aOptions, Opt::peShowPropertyCheckBox) && p->IsEnabled();
    return n;
  }
  // Only debug mode gets here, since InitChildren otherwise reports no rows beyond the properties.
  if (aIndex == fPC->PropertyCount() + 2 && fPC->RelOb()) return Stores(fPC->RelOb()->TreeViewManager());
  return {};
}

std::string TOCDPropertyClassTreeViewManager::GetText(int aIndex, int aColumn) {
  TOCD_PropertyClass* def = fPC->PropertyClass();
  // Without a definition there are no names or texts to read, so both columns show "nil";
  // InitChildren reports no rows for the same case.
  if (!def) return "nil";
  const bool debug = Has(fPropertyEditorOptions, Opt::peDebug);
  const int n = fPC->PropertyCount();
  if (aIndex == -1) {
    const std::string text = def->PCTexts().GetTextline("DE", 0);
    // Debug puts the internal name on the left and moves the German text to the right. Otherwise
    // the text stands on the left and the value cell stays empty.
    if (aColumn == 0) return debug ? def->PCName() : text;
    return debug ? text : std::string();
  }
  if (aIndex == n) return Detail(aColumn, "Hash", fPC->APCHash());
  if (aIndex == n + 1) return Detail(aColumn, "Name", fPC->APCName());
  if (aIndex == n + 2) return Detail(aColumn, "TOCD_RelObjectClass", "nil");
  return {};
}

bool TOCDPropertyClassTreeViewManager::HideNodes(const TPropertyEditorOptions& aOptions) {
  return !Has(aOptions, Opt::peDebug) && !fPC->IsVisible();
}

// ---- property --------------------------------------------------------------------

int TOCDPropertyTreeViewManager::SetRootNodeCount(TPropertyEditorOptions& aOptions) {
  // The parent managers call this to hand over the options, which GetText, PaintedValueText and
  // PrepareEdit use later. It contributes no root rows.
  fPropertyEditorOptions = aOptions;
  return 0;
}

// The count has to grow with the cases in GetText. Row 0 has no case there, because the manager of
// the value list answers for it.
int TOCDPropertyTreeViewManager::InitChildren(const TPropertyEditorOptions&) { return 16; }

TTreeNodeInit TOCDPropertyTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  if (aIndex == 0) return Stores(fPR->ArticlePropValues().TreeViewManager());
  if (aIndex == 1 && fPR->OCDProperty()->PRRelOb()) return Stores(fPR->OCDProperty()->PRRelOb()->TreeViewManager());
  if (aIndex == 2) return MultiLine();
  return {};
}

std::string TOCDPropertyTreeViewManager::GetText(int aIndex, int aColumn) {
  TOCD_Property* d = fPR->OCDProperty();
  switch (aIndex) {
    case -1:
      return aColumn == 0 ? d->GetFirstTextLine() : fPR->CurrentDisplayValueWithOptions(fPropertyEditorOptions);
    case 1: return Detail(aColumn, "TOCD_RelObjectClass", "nil");
    case 2: return Detail(aColumn, "PRTexts", d->PRTexts().GetDebugText());
    case 3: return Detail(aColumn, "Name", d->PRName());
    case 4: return Detail(aColumn, "Position", std::to_string(d->PRPosition()));
    case 5: return Detail(aColumn, "Typ", d->PRTyp());
    case 6: return Detail(aColumn, "Digits", std::to_string(d->PRDigits()));
    case 7: return Detail(aColumn, "DecDigits", std::to_string(d->PRDecDigits()));
    case 8: return Detail(aColumn, "Obligatory", BoolText(d->PRObligatory()));
    case 9: return Detail(aColumn, "AddValues", BoolText(d->PRAddValues()));
    case 10: return Detail(aColumn, "Restrictable", BoolText(d->PRRestrictable()));
    case 11: return Detail(aColumn, "Scope", d->PRScope());
    case 12: return Detail(aColumn, "TxtControl", std::to_string(d->PRTxtControl()));
    case 13: return Detail(aColumn, "ArtBase", fPR->ArtBaseAsText());
    case 14: return Detail(aColumn, "Restricted", BoolText(fPR->Restricted()));
    case 15: return Detail(aColumn, "Visibility", BoolText(fPR->Visibility));
    default: return {};
  }
}

bool TOCDPropertyTreeViewManager::HideNodes(const TPropertyEditorOptions& aOptions) {
  if (Has(aOptions, Opt::peDebug)) return false;
  // peShowDisabledProperties brings back disabled properties but not invisible ones; those appear
  // in debug mode only.
  const bool shown = fPR->IsVisible() && (Has(aOptions, Opt::peShowDisabledProperties) || fPR->IsEnabled());
  return !shown;
}

TTreeTextColor TOCDPropertyTreeViewManager::PaintText(const TPropertyEditorOptions&) {
  // Tested before the disabled state, so a disabled property with Is2CObligatory set still gets
  // the warning colour. Invisible properties come here in debug mode, where HideNodes keeps their
  // rows.
  if (!fPR->IsVisible() || fPR->Is2CObligatory) return TTreeTextColor::Warning;
  if (!fPR->IsEnabled()) return TTreeTextColor::Disabled;
  return TTreeTextColor::Normal;
}

const QImage* TOCDPropertyTreeViewManager::CellPicture() { return fPR->GetCurrentPropertyValueBitmap(); }

std::string TOCDPropertyTreeViewManager::PaintedValueText() {
  const std::string text = GetText(-1, 1);
  if (!Has(fPropertyEditorOptions, Opt::peDebug)) return text;
  // Debug puts name and current value in front: name B, value 800 and text "80 cm" give "B =800 -
  // 80 cm". Without a display text the dash is left out too.
  return fPR->Name() + " =" + fPR->CurrentValue().ToText() + (text.empty() ? "" : " - ") + text;
}

bool TOCDPropertyTreeViewManager::Editing(int aColumn) { return aColumn == 1 && fPR->IsEnabled(); }

TEditRequest TOCDPropertyTreeViewManager::PrepareEdit(int) {
  TEditRequest r;
  const TOCDPropertyDataTyp typ = fPR->OCDProperty()->GetDataTyp();
  // The request stays at Kind None, so no editor control is asked for.
  if (typ == TOCDPropertyDataTyp::dtNone) return r;
  std::vector<TDisplayValueEntry> list;
  const int current = fPR->GetDisplayValueList(list, fPropertyEditorOptions);
  const std::string none = _("nicht ausgewählt");
  // The items outlive this call: EndEdit uses the selected index to find the value in fItems.
  // Their order must therefore be the order of the combo box.
  fItems.clear();
  fImageIndex.clear();
  for (const auto& e : list) {
    TEditItem item{e.Text, e.Value, nullptr};
    // Only character properties have pictures. The entry for no selection is recognised by its
    // translated text, which must match the wording GetDisplayValueList uses.
    if (typ == TOCDPropertyDataTyp::dtChar) {
      if (e.Value)
        item.Picture = e.Value->GetPreviewTexture();
      else if (e.Text == none)
        item.Picture = fPR->GetVOIDBitmap();
      // Pushed even when there is no picture, so that both lists share the same index.
      fImageIndex.push_back(item.Picture);
    }
    fItems.push_back(item);
  }
  r.Kind = TEditRequest::TKind::Combo;
  r.Items = fItems;
  r.Editable = fPR->IsUserEditable();
  r.OwnerDrawn = typ == TOCDPropertyDataTyp::dtChar && !r.Editable;
  // An editable box starts from Text with nothing selected. A fixed list starts at the current
  // value, at item 0 if there is no current one, and at -1 if it is empty.
  r.Selected = r.Editable ? -1 : (current >= 0 ? current : (fItems.empty() ? -1 : 0));
  r.Text = fPR->CurrentDisplayValueWithOptions(fPropertyEditorOptions);
  if (typ == TOCDPropertyDataTyp::dtChar && fPR->IsFreieWertEingabe()) r.MaxLength = fPR->OCDProperty()->PRDigits();
  return r;
}

void TOCDPropertyTreeViewManager::EndEdit(const TEditResult& aResult) {
  // A valid index takes precedence over the text. Otherwise the text is looked up among the
  // choices, so typing the exact wording of an entry picks that entry; among equal texts the last
  // one counts.
  int selected = aResult.Selected;
  if (selected < 0 || selected >= static_cast<int>(fItems.size())) {
    selected = -1;
    for (std::size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i].Text == aResult.Text) selected = static_cast<int>(i);
    if (selected < 0) {
      // typed input: the value goes in as typed, never as relation code
      TOCDValue value = TOCDValue::Text(aResult.Text);
      // A numeric property receives a number instead of the string, so "2,5" goes in as 2.5. Empty
      // text is no number and ends in the exception.
      if (fPR->IsNumeric()) {
        const std::optional<double> number = ParseTypedNumber(aResult.Text);
        if (!number) throw EOCDArticleError(WithArgs(_("\"%1\" ist kein gültiger numerischer Wert."), {aResult.Text}));
        value = TOCDValue::Decimal(*number);
      }
      // a value the property does not take is refused with a message, not dropped in silence
      if (!aResult.Text.empty() && !fPR->CanSetValue(TValueSource::pvUser, value))
        throw EOCDArticleError(WithArgs(_("Der Wert \"%1\" ist für %2 nicht zulässig."),
                                        {aResult.Text, fPR->OCDProperty()->GetFirstTextLine()}));
      // Both refusals throw before this line, so rejected input does not reach the property. Empty
      // text for a property that is not numeric arrives here without the CanSetValue check.
      fPR->SetValue(TValueSource::pvUser, value);
      return;
    }
  }
  // selected is a valid index from here on. A value with a catalogue definition is set by its code
  // from GetEqualValue, one without by its displayed text, and the item without a value as "VOID".
  const TEditItem& item = fItems[static_cast<std::size_t>(selected)];
  if (item.Value && item.Value->PropertyValue())
    fPR->SetValue(TValueSource::pvUser, item.Value, TOCDValue::Text(item.Value->PropertyValue()->GetEqualValue()));
  else if (item.Value)
    fPR->SetValue(TValueSource::pvUser, item.Value, TOCDValue::Text(item.Text));
  else
    fPR->SetValue(TValueSource::pvUser, nullptr, TOCDValue::Text("VOID"));
}

// ---- values ----------------------------------------------------------------------

int TOCDPropertyValuesTreeViewManager::InitChildren(const TPropertyEditorOptions&) { return fPVs->CountAll(); }

TTreeNodeInit TOCDPropertyValuesTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  return Stores(fPVs->GetAtIndex(aIndex)->TreeViewManager());
}

std::string TOCDPropertyValuesTreeViewManager::GetText(int aIndex, int aColumn) {
  // The child rows are the values, each with a manager of its own, so only index -1 has a text
  // here.
  return aIndex == -1 ? Detail(aColumn, "TOCDPropertyValues", "") : std::string();
}

int TOCDPropertyValueTreeViewManager::InitChildren(const TPropertyEditorOptions&) { return 12; }

TTreeNodeInit TOCDPropertyValueTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  TOCD_PropertyValue* d = fPV->PropertyValue();
  // A value may exist without a catalogue definition, so d is tested before its relation class is
  // read.
  if (aIndex == 0 && d && d->PVRelOb()) return Stores(d->PVRelOb()->TreeViewManager());
  if (aIndex == 2) return MultiLine();
  return {};
}

std::string TOCDPropertyValueTreeViewManager::GetText(int aIndex, int aColumn) {
  TOCD_PropertyValue* d = fPV->PropertyValue();
  // Without a definition all cells stay empty, including the two restriction rows that do not read
  // d.
  if (!d) return {};
  switch (aIndex) {
    case -1: return Detail(aColumn, "TOCDArticlePropertyValue", d->GetInitialDisplayValue());
    case 0: return Detail(aColumn, "TOCD_RelObjectClass", "nil");
    case 1:
      return Detail(aColumn, "PropertyValueTyp",
                    fPV->PVTyp() == TPropertyValueTyp::pvDynamic ? "pvDynamic" : "pvFromDatabase");
    case 2: return Detail(aColumn, "PVTexts", d->PVTexts().GetDebugText());
    case 3: return Detail(aColumn, "PVPosition", std::to_string(d->PVPosition()));
    case 4: return Detail(aColumn, "IsDefault", BoolText(d->IsDefault()));
    case 5: return Detail(aColumn, "PVSupressTxt", BoolText(d->PVSupressTxt()));
    case 6: return Detail(aColumn, "PVOPFrom", d->PVOPFrom());
    case 7: return Detail(aColumn, "PVValueFrom", d->PVValueFrom());
    case 8: return Detail(aColumn, "PVOPTo", d->PVOPTo());
    case 9: return Detail(aColumn, "PVValueTo", d->PVValueTo());
    case 10: return Detail(aColumn, "Restricted", BoolText(fPV->Restricted));
    case 11: return Detail(aColumn, "Restricted (4C)", BoolText(fPV->RestrictedBy4C));
    default: return {};
  }
}

// ---- string lists and XML ----------------------------------------------------------

std::string TOCDStringListTreeViewManager::GetText(int aIndex, int aColumn) {
  if (aIndex != -1) return {};
  // The list is read through its pointer on each call, so codes loaded after this manager was
  // built still appear. With no list the cell is empty and Editing refuses the memo.
  return Detail(aColumn, fTitle, fSL ? Joined(*fSL) : std::string());
}

bool TOCDStringListTreeViewManager::Editing(int aColumn) { return aColumn == 1 && fSL; }

TEditRequest TOCDStringListTreeViewManager::PrepareEdit(int) { return Memo(GetText(-1, 1)); }

std::string TOCDSimpleXMLTreeViewManager::GetText(int aIndex, int aColumn) {
  if (aIndex != -1) return {};
  if (aColumn == 0) return fTitle;
  // A document takes precedence over a text and is written out anew on each call. "nil" appears
  // when there is neither, or when the text is empty.
  if (fXMLDocument) {
    std::ostringstream s;
    fXMLDocument->save(s);
    return s.str();
  }
  if (fXMLText && !fXMLText->empty()) return *fXMLText;
  return "nil";
}

TEditRequest TOCDSimpleXMLTreeViewManager::PrepareEdit(int) { return Memo(GetText(-1, 1)); }

// ---- relations ------------------------------------------------------------------

TOCDRelObjectClassTreeViewManager::TOCDRelObjectClassTreeViewManager(TOCD_RelObjectClass* aOwner)
    : fRC(aOwner), fAllCodes(&aOwner->AllCodes(), "all codes") {}

int TOCDRelObjectClassTreeViewManager::InitChildren(const TPropertyEditorOptions&) {
  // One row more than there are objects, because row 0 shows the codes of the whole class.
  // Relation object i is therefore row i + 1.
  return fRC->RelObjectCount() + 1;
}

TTreeNodeInit TOCDRelObjectClassTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  // The row points to a member of this manager, so the row must not be used after the manager is
  // gone.
  if (aIndex == 0) return MultiLine(&fAllCodes);
  return Stores(fRC->GetRelObjectByIndex(aIndex - 1)->TreeViewManager());
}

std::string TOCDRelObjectClassTreeViewManager::GetText(int aIndex, int aColumn) {
  if (aIndex != -1) return {};
  return Detail(aColumn, "TOCD_RelObjectClass", std::to_string(fRC->RelObjectCount()) + " RelObjects");
}

TOCDRelObjectTreeViewManager::TOCDRelObjectTreeViewManager(TOCD_RelObject* aOwner)
    : fRO(aOwner), fCode(&aOwner->Code(), "Code") {}

TTreeNodeInit TOCDRelObjectTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  // Rows 0 to 2 are short texts from GetText; the code has its own manager and a high row.
  if (aIndex == 3) return MultiLine(&fCode);
  return {};
}

std::string TOCDRelObjectTreeViewManager::GetText(int aIndex, int aColumn) {
  switch (aIndex) {
    case -1: return Detail(aColumn, "TOCD_RelObject", fRO->Name() + " (" + fRO->Typ() + "," + fRO->Domain() + ")");
    case 0: return Detail(aColumn, "Name", fRO->Name());
    case 1: return Detail(aColumn, "Type", fRO->Typ());
    case 2: return Detail(aColumn, "Domain", fRO->Domain());
    default: return {};
  }
}

// ---- prices ------------------------------------------------------------------------

TOCDArticlePricesTreeViewManager::TOCDArticlePricesTreeViewManager(TOCDArticlePrices* aOwner)
    : fPC(aOwner), fPriceProfilesXML(&fPriceList, "PriceProfilesXML") {}

int TOCDArticlePricesTreeViewManager::InitChildren(const TPropertyEditorOptions&) {
  // Refreshed before the rows are created, because the manager of row 5 works on the address of
  // this member.
  fPriceList = fPC->XMLPriceList();
  // Six fixed rows come first, then the price items. With two items there are eight rows, and row
  // 7 is item 1.
  return 6 + fPC->PriceItemsCount();
}

TTreeNodeInit TOCDArticlePricesTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  if (aIndex == 5) return MultiLine(&fPriceProfilesXML);
  if (aIndex >= 6)
    return Stores(fPC->PriceItemAtIndex(aIndex - 6).TreeViewManager());
  return {};
}

std::string TOCDArticlePricesTreeViewManager::GetText(int aIndex, int aColumn) {
  switch (aIndex) {
    case -1: return Detail(aColumn, "TOCDArticlePrices", std::to_string(fPC->PriceItemsCount()) + " PriceItems");
    case 0: return Detail(aColumn, "EndPrice", aColumn == 1 ? fPC->GetPriceAsString() : "");
    // The final price is fetched for the value column only; asking for the label does not call
    // GetPriceAsString.
    case 1: return Detail(aColumn, "BasisPrice", fPC->GetDebugPriceBasis().ToString(4));
    case 2: return Detail(aColumn, "ExtraPrice", fPC->GetDebugPriceExtra().ToString(4));
    case 3: return Detail(aColumn, "DiscountPrice", fPC->GetDebugPriceDiscount().ToString(4));
    case 4: return Detail(aColumn, "Price to Date", fPC->GetDebugPriceDate().FormatDate());
    default: return {};
  }
}

std::string TOCDArticlePriceItemTreeViewManager::GetText(int aIndex, int aColumn) {
  const TOCDArticlePriceItem& p = *fPI;
  switch (aIndex) {
    // Sums up the item in one line. Dates, rounding id and pricing factor are left to the detail
    // rows.
    case -1:
      return Detail(aColumn, "TOCDArticlePriceItem",
                    p.PIVariantcondition() + " | " + p.PIPriceType() + " | " + p.PIPricelevel() + " | " +
                        p.PIPricerule() + " | " + p.PIPricevalue().ToString(4) + " | " + BoolText(p.PIFixvalue()) +
                        " | " + p.PICurrency());
    case 0: return Detail(aColumn, "fPIVariantcondition", p.PIVariantcondition());
    case 1: return Detail(aColumn, "fPIPriceType", p.PIPriceType());
    case 2: return Detail(aColumn, "fPIPricelevel", p.PIPricelevel());
    case 3: return Detail(aColumn, "fPIPricerule", p.PIPricerule());
    case 4: return Detail(aColumn, "fPIPricevalue", p.PIPricevalue().ToString(4));
    case 5: return Detail(aColumn, "fPIFixvalue", BoolText(p.PIFixvalue()));
    case 6: return Detail(aColumn, "fPICurrency", p.PICurrency());
    case 7: return Detail(aColumn, "fPIDateFrom", p.PIDateFrom().FormatDate());
    case 8: return Detail(aColumn, "fPIDateTo", p.PIDateTo().FormatDate());
    case 9: return Detail(aColumn, "fPRoundingID", p.PRoundingID());
    // The braces confine the stream to this case; without them the jump to default would cross its
    // initialisation, which C++ forbids.
    case 10: {
      std::ostringstream s;
      s << p.PDebugPricingFactor();
      return Detail(aColumn, "PricingFactor", s.str());
    }
    default: return {};
  }
}

TTreeTextColor TOCDArticlePriceItemTreeViewManager::PaintText(const TPropertyEditorOptions&) {
  return fPI->PDebugPriceRelevance() ? TTreeTextColor::Relevant : TTreeTextColor::Normal;
}

// ---- code scheme and ODB graphic ---------------------------------------------------

std::string TOCDArticleCodeSchemeTreeViewManager::GetText(int aIndex, int aColumn) {
  // Nothing is stored here: each value is read from the scheme when asked for, so the rows follow
  // later changes to it.
  switch (aIndex) {
    case -1: return Detail(aColumn, "TOCDArticleScheme", fCS->Scheme());
    case 0: return Detail(aColumn, "fVarCodeSep", fCS->VarCodeSep());
    case 1: return Detail(aColumn, "fValueSep", fCS->ValueSep());
    case 2: return Detail(aColumn, "fVisibility", BoolText(fCS->Visibility()));
    case 3: return Detail(aColumn, "fInvisibleChar", fCS->InvisibleChar());
    case 4: return Detail(aColumn, "fUnselectChar", fCS->UnselectChar());
    case 5: return Detail(aColumn, "fTrim", BoolText(fCS->Trim()));
    default: return {};
  }
}

TOCDArticleGraphicODBTreeViewManager::TOCDArticleGraphicODBTreeViewManager(TOCDArticleGraphicODB* aOwner)
    : fGO(aOwner),
      fODB2DXML(nullptr, "fODB2DXML"),
      fODB3DXML(nullptr, "fODB3DXML"),
      fODBSerieFunctionsXML(nullptr, "fODBSerieFunctionsXML") {
  // The XML managers keep the addresses of f2D and f3D. InitNode can thus refill both strings, but
  // a copied or moved manager would still point to the old ones.
  fODB2DXML.SetXMLText(&f2D);
  fODB3DXML.SetXMLText(&f3D);
  // This one points to the owner's string, so it needs no refill in InitNode, but the string must
  // stay in place while the manager is in use.
  fODBSerieFunctionsXML.SetXMLText(&aOwner->LastFunctionsXML());
}

TTreeNodeInit TOCDArticleGraphicODBTreeViewManager::InitNode(int aIndex, const TPropertyEditorOptions&) {
  // Both texts are renewed on every row request, before a manager that reads them is handed out.
  // An empty list gives an empty string, shown as "nil" as long as the XML manager holds no
  // document.
  f2D = Joined(fGO->ODB2D());
  f3D = Joined(fGO->ODB3D());
  switch (aIndex) {
    case 1: return MultiLine();
    case 2: return MultiLine(&fODB2DXML);
    case 3: return MultiLine(&fODB3DXML);
    case 4: return MultiLine(&fODBSerieFunctionsXML);
    default: return {};
  }
}

std::string TOCDArticleGraphicODBTreeViewManager::GetText(int aIndex, int aColumn) {
  if (aIndex == -1) return Detail(aColumn, "TOCDArticleGraphicODB", "");
  // Rows 2 to 4 get their text from the XML managers set in InitNode.
  if (aIndex == 0) return Detail(aColumn, "fODBSerie", fGO->ODBSerie());
  return {};
}

}  // namespace kelmoria::configurator
