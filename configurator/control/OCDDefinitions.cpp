/*
 * Turns the server's XML answers into property classes, properties, values and relation objects,
 * and keeps the run state of relation objects. The two pools are the entry points: they look up an
 * upper-cased key, ask the server on a miss, check the text with ParseAnswer and pass the nodes
 * down through the LoadFromXML methods. Loading a property class takes the relation-object pool
 * along, so relation objects nested at class, property or value level are shared by series and id.
 * Broken XML and malformed integers end in EConvertError, while a missing or empty answer gives
 * null and is not stored.
 */
#include "OCDDefinitions.h"
#include "TreeViewManagerOCD.h"

#include <algorithm>
#include <charconv>

#include "AsciiCase.h"
#include "ComConnection.h"
#include "OCDParser.h"
#include "Translation.h"
#include "convert_OCD.h"

namespace kelmoria::configurator {

namespace {

// Drops needless digits from a decimal text: "1.50" becomes "1.5" and "2.000" becomes "2".
// Anything that is not a plain number to its last character comes back unchanged, such as "1,5",
// where parsing stops at the comma, or "1e3", which the fixed format does not accept.
std::string ShortestNumber(const std::string& text) {
  double v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || p != e) return text;
  char buf[64];
  auto [q, ec2] = std::to_chars(buf, buf + sizeof buf, v);
  return ec2 == std::errc() ? std::string(buf, q) : text;
}

}  // namespace

// Strict on purpose: the whole content must be one 32-bit integer. Empty text, blanks, a leading
// plus sign, trailing characters and values out of range throw, with the element's name in the
// message; "-3" is accepted.
std::int32_t ElementInteger(const pugi::xml_node& node) {
  std::string text = node.child_value();
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size())
    throw EConvertError("'" + text + "' " + _("ist kein gültiger ganzzahliger Wert") + " (" + node.name() + ")");
  return v;
}

void ParseAnswer(pugi::xml_document& doc, const std::string& text, const char* method) {
  // load_buffer copies the text, so the document does not depend on the string afterwards.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
  if (!r)
    throw EConvertError(_("Katalogserver, Methode ") + method + ": " + _("Die Antwort ist kein gültiges XML: ") +
                        r.description());
}

// ---- multi-language text ----------------------------------------------------

void TOCD_MultiLangLongText::LoadFromXLM(const pugi::xml_node& aXMLNode) {
  // The elements form pairs by order: La opens an entry with its language and the following Li
  // fills in its text. La DE, Li Tisch, La EN, Li Table gives two entries. An Li before the first
  // La is ignored, and a second Li after the same La replaces the first. A language with several
  // lines therefore repeats its La.
  for (pugi::xml_node c : aXMLNode.children()) {
    std::string name = c.name();
    if (name == "La")
      fLanguageTexts.push_back({c.child_value(), {}});
    else if (name == "Li" && !fLanguageTexts.empty())
      fLanguageTexts.back().LongText = c.child_value();
  }
}

// Gives the first entry of the language, or an empty string if there is none. The line number
// passed in is not used.
std::string TOCD_MultiLangLongText::GetTextline(const std::string& aLanguage, int) const {
  for (const auto& r : fLanguageTexts)
    if (r.Language == aLanguage) return r.LongText;
  return {};
}

// Replaces the contents of aText with the lines of the language in their loaded order; false means
// that there were none and aText is now empty.
bool TOCD_MultiLangLongText::GetText(const std::string& aLanguage, int, std::vector<std::string>& aText) const {
  aText.clear();
  for (const auto& r : fLanguageTexts)
    if (r.Language == aLanguage) aText.push_back(r.LongText);
  return !aText.empty();
}

// Appends to the list without clearing it, unlike GetText. The skip counts lines of the wanted
// language only: with entries DE a, EN x, DE b and WithoutFirstLine set, DE adds just b.
void TOCD_MultiLangLongText::AddTextLines(bool WithoutFirstLine, const std::string& aLanguage,
                                          std::vector<std::string>& aStringList) const {
  bool skip = WithoutFirstLine;
  for (const auto& r : fLanguageTexts) {
    if (r.Language != aLanguage) continue;
    if (skip) {
      skip = false;
      continue;
    }
    aStringList.push_back(r.LongText);
  }
}

std::string TOCD_MultiLangLongText::GetDebugText() const {
  std::string out;
  for (const auto& r : fLanguageTexts) out += r.Language + " - " + r.LongText + "\n";
  return out;
}

// ---- run state of relation objects ----------------------------------------------

TIdentiferVariantValue* TIdentiferVariantValueList::Find(const std::string& aUpperIdentifer) {
  auto it = fIndex.find(aUpperIdentifer);
  return it == fIndex.end() ? nullptr : &fItems[it->second];
}

void TIdentiferVariantValueList::AddOrReplaceIdentifer(const std::string& aIdentifer, const TOCDValue& aValue) {
  std::string key = UpperCaseText(aIdentifer);
  if (TIdentiferVariantValue* e = Find(key)) {
    e->Value = aValue;
    return;
  }
  // The index entry is made first, while size() is still the position the new item will take and
  // before key is moved away.
  fIndex.emplace(key, fItems.size());
  fItems.push_back({std::move(key), aValue, {}, false});
}

void TIdentiferVariantValueList::AddOrReplaceIdentifer(const std::string& aIdentifer,
                                                       const std::vector<std::string>& aValues) {
  std::string key = UpperCaseText(aIdentifer);
  if (TIdentiferVariantValue* e = Find(key)) {
    // A further restriction can only narrow the set: stored {A, B, C} met by {B, C, D} leaves {B,
    // C}. If nothing is shared, the entry remains with an empty list.
    std::erase_if(e->ValueRestrictions, [&](const std::string& v) {
      return std::find(aValues.begin(), aValues.end(), v) == aValues.end();
    });
    e->IsRestriction = true;
    return;
  }
  fIndex.emplace(key, fItems.size());
  fItems.push_back({std::move(key), TOCDValue(), aValues, true});
}

TIdentiferVariantValue* TIdentiferVariantValueList::GetByIdentifer(const std::string& aIdentifer) {
  return Find(UpperCaseText(aIdentifer));
}

const TIdentiferVariantValue* TIdentiferVariantValueList::GetByIdentifer(const std::string& aIdentifer) const {
  // The cast is only there to share one lookup; the non-const version changes nothing in the list.
  return const_cast<TIdentiferVariantValueList*>(this)->GetByIdentifer(aIdentifer);
}

void TOCD_RelState::AddOrRefreshInputValue(const std::string& aPropertyName, const TOCDValue& aValue) {
  FInputValues.AddOrReplaceIdentifer(aPropertyName, aValue);
  FExecuted = true;
}

void TOCD_RelState::AddOrRefreshOutputValue(const std::string& aPropertyName, const TOCDValue& aValue) {
  FOutputValues.AddOrReplaceIdentifer(aPropertyName, aValue);
  // A relation may write a property it has also read. Its recorded input is moved to the new value
  // too, otherwise IsValid would compare the old one with the property and report the relation's
  // own result as a change.
  if (FInputValues.GetByIdentifer(aPropertyName)) FInputValues.AddOrReplaceIdentifer(aPropertyName, aValue);
  FExecuted = true;
}

void TOCD_RelState::AddOrRefreshOutputValue(const std::string& aPropertyName, const std::vector<std::string>& aValues) {
  FOutputValues.AddOrReplaceIdentifer(aPropertyName, aValues);
  if (FInputValues.GetByIdentifer(aPropertyName)) FInputValues.AddOrReplaceIdentifer(aPropertyName, aValues);
  FExecuted = true;
}

void TOCD_RelState::ClearInputOutputValuesAndResetExecuted() {
  FInputValues.Clear();
  FOutputValues.Clear();
  FExecuted = false;
}

// Tells whether a relation's last run still holds for the present property values. It is false
// before the first run and after a reset. A run that recorded no inputs stays valid.
bool TOCD_RelState::IsValid(const TIdentiferVariantValueList& aActualPropertiesAndValues) const {
  if (!FExecuted) return false;
  for (const auto& input : FInputValues.Items()) {
    const TIdentiferVariantValue* actual = aActualPropertiesAndValues.GetByIdentifer(input.Identifer);
    // An input that is absent from the present properties cannot contradict the run, so it is
    // skipped.
    if (!actual) continue;
    // If either side is text, both are compared as text without regard to case, so "abc" matches
    // "ABC". Otherwise the values' own comparison decides.
    if (input.Value.IsText() || actual->Value.IsText()) {
      if (UpperCaseText(input.Value.ToText()) != UpperCaseText(actual->Value.ToText())) return false;
    } else if (!(input.Value == actual->Value)) {
      return false;
    }
  }
  return true;
}

// ---- relation objects ---------------------------------------------------------

TOCD_RelObject::TOCD_RelObject() : fTreeViewManager(std::make_unique<TOCDRelObjectTreeViewManager>(this)) {}
// Defaulted here, where the tree view manager's header is included, because destroying the owned
// manager needs its full type. The manager was given this object's address, so the object must
// stay in place.
TOCD_RelObject::~TOCD_RelObject() = default;

TOCD_RelObjectClass::TOCD_RelObjectClass()
    : fTreeViewManager(std::make_unique<TOCDRelObjectClassTreeViewManager>(this)) {}
TOCD_RelObjectClass::~TOCD_RelObjectClass() = default;

bool TOCD_RelObject::LoadFromXML(const pugi::xml_node& aXMLNode) {
  for (pugi::xml_node c : aXMLNode.children()) {
    std::string name = c.name();
    if (name == "Na") fName = c.child_value();
    else if (name == "Typ") fTyp = c.child_value();
    else if (name == "Dom") fDomain = c.child_value();
    else if (name == "Rel")
      for (pugi::xml_node co : c.children("Co")) fCode.push_back(co.child_value());
  }
  // Joins the code lines with line breaks between them but none at the end; no lines give an empty
  // source.
  fSource.clear();
  for (std::size_t i = 0; i < fCode.size(); ++i) fSource.append(i ? "\n" : "").append(fCode[i]);
  return true;
}

bool TOCD_RelObjectClass::LoadFromXML(const pugi::xml_node& aXMLNode) {
  for (pugi::xml_node c : aXMLNode.children("ReObI")) {
    auto r = std::make_unique<TOCD_RelObject>();
    r->LoadFromXML(c);
    // A relation object without code lines is dropped, so Exists later reports false for its name.
    if (!r->Code().empty()) fRelObject.push_back(std::move(r));
  }
  // Builds one listing of the whole class: for each object a dashed rule, a line with type, domain
  // and name separated by commas, then its code.
  fAllCodes.clear();
  for (const auto& r : fRelObject) {
    fAllCodes.push_back(std::string(67, '-'));
    fAllCodes.push_back(r->Typ() + "," + r->Domain() + "," + r->Name());
    for (const auto& line : r->Code()) fAllCodes.push_back(line);
  }
  return true;
}

bool TOCD_RelObjectClass::Exists(const std::string& aRelationID) const {
  for (const auto& r : fRelObject)
    if (r->Name() == aRelationID) return true;
  return false;
}

void TOCD_RelObjectClass::ClearRelObjectsValidation() {
  for (auto& r : fRelObject) r->ClearValidation();
}

TOCD_RelObjectClass* TOCD_RelObjectPool::Find(const std::string& key) const {
  auto it = fRelO_IDs.find(UpperAscii(key));
  return it == fRelO_IDs.end() ? nullptr : it->second;
}

// Null means that there is no relation object: number 0 stands for none and is not looked up. A
// failed or empty call is not remembered, so the next request asks again, while an answer that is
// not XML throws.
TOCD_RelObjectClass* TOCD_RelObjectPool::GetRelObjectClass(const std::string& aManufacturerID,
                                                           const std::string& aSerieID, std::int32_t aRelO_ID) {
  if (aRelO_ID == 0) return nullptr;
  // Series CHAIR and number 12 give the key CHAIR12. LoadFromXML builds its key in the same way
  // from the RoId element, so both routes reach the same object.
  const std::string key = aSerieID + std::to_string(aRelO_ID);
  if (TOCD_RelObjectClass* c = Find(key)) return c;
  auto answer = CallOCD(fComCon, katalia::dispid::ocdGetArticleRelationObj,
                        {aManufacturerID, aSerieID, aRelO_ID, rpc::TRpcValue{}});
  if (!answer) return nullptr;
  std::string xml = AnswerText(*answer, 3);
  if (xml.empty()) return nullptr;
  pugi::xml_document doc;
  ParseAnswer(doc, xml, "ocdGetArticleRelationObj");
  pugi::xml_node first = doc.document_element().first_child();
  if (!first) return nullptr;
  TOCD_RelObjectClass* c = LoadFromXML(aSerieID, first);
  // LoadFromXML has already stored the class under the answer's own RoId. This adds the requested
  // number, so a repeated request is found even if the two texts differ; if they are equal,
  // emplace does nothing.
  fRelO_IDs.emplace(UpperAscii(key), c);
  return c;
}

// Also serves the ReOb elements nested in property classes, properties and values. The first
// element with an id is parsed; later ones return that object without being read. The pool owns
// it, so callers keep plain pointers.
TOCD_RelObjectClass* TOCD_RelObjectPool::LoadFromXML(const std::string& aSerieID, const pugi::xml_node& aXMLNode) {
  const std::string key = aSerieID + aXMLNode.child("RoId").child_value();
  if (TOCD_RelObjectClass* c = Find(key)) return c;
  fOwned.push_back(std::make_unique<TOCD_RelObjectClass>());
  TOCD_RelObjectClass* c = fOwned.back().get();
  fRelO_IDs.emplace(UpperAscii(key), c);
  c->LoadFromXML(aXMLNode);
  return c;
}

void TOCD_RelObjectPool::ClearRelObjectsValidation() {
  // Walks the owned objects and not the index, because one class can be listed there under two
  // keys.
  for (auto& c : fOwned) c->ClearRelObjectsValidation();
}

// ---- property values, properties, classes ------------------------------------

bool TOCD_PropertyValue::LoadFromXML(const std::string& aSerieID, TOCD_RelObjectPool& aRelObPool,
                                     const pugi::xml_node& aXMLNode) {
  for (pugi::xml_node c : aXMLNode.children()) {
    std::string name = c.name();
    if (name == "Text") fPVTexts.LoadFromXLM(c);
    else if (name == "ReOb") fPVRelOb = aRelObPool.LoadFromXML(aSerieID, c);
    else if (name == "Pos") fPVPosition = ElementInteger(c);
    else if (name == "Def") fPVIsDefault = ElementInteger(c) != 0;
    else if (name == "SuTxt") fPVSupressTxt = ElementInteger(c) != 0;
    else if (name == "OpFr") fPVOPFrom = c.child_value();
    else if (name == "VaFr") fPVValueFrom = c.child_value();
    else if (name == "OpTo") fPVOPTo = c.child_value();
    else if (name == "VaTo") fPVValueTo = c.child_value();
    else if (name == "DFr") fPVDateFrom = convert_OCD::TextToDate(c.child_value());
    else if (name == "DTo") fPVDateTo = convert_OCD::TextToDate(c.child_value());
  }
  // An operator without a value means nothing and is cleared. Only then is the default chosen, so
  // the order matters: GE and LE with both values empty end as EQ with an empty value, not as a
  // range.
  if (fPVValueTo.empty()) fPVOPTo.clear();
  if (fPVValueFrom.empty()) fPVOPFrom.clear();
  if (fPVOPFrom.empty() && fPVOPTo.empty()) fPVOPFrom = "EQ";
  return true;
}

// The upper side wins if both operators are EQ. A range has no single equal value and gives an
// empty string.
std::string TOCD_PropertyValue::GetEqualValue() const {
  if (fPVOPTo == "EQ") return fPVValueTo;
  if (fPVOPFrom == "EQ") return fPVValueFrom;
  return {};
}

std::string TOCD_PropertyValue::GetInitialValue() const {
  std::string v;
  bool set = false;
  // Later tests override earlier ones. GE 10 with LE 20 first takes 20 and then 10, so a closed
  // range starts at its lower bound, while LE 20 alone gives 20. An open interval yields a value
  // only if both bounds are equal; GT 5 alone gives an empty string.
  if (fPVOPFrom == "EQ") v = fPVValueFrom, set = true;
  if (fPVOPTo == "EQ") v = fPVValueTo, set = true;
  if (fPVOPTo == "LE") v = fPVValueTo, set = true;
  if (fPVOPFrom == "GE") v = fPVValueFrom, set = true;
  if (fPVOPFrom == "GT" && fPVOPTo == "LT" && fPVValueFrom == fPVValueTo) v = fPVValueFrom, set = true;
  return set ? v : std::string();
}

// The text stands for a single value only; a range shows its starting value even if it has a text.
std::string TOCD_PropertyValue::GetInitialDisplayValue() const {
  std::string text = GetTextValue();
  if (!IsValueRange() && !text.empty()) return text;
  return GetInitialValue();
}

std::string TOCD_PropertyValue::GetArtBaseValue(bool IsNumericProperty) const {
  std::string v = GetEqualValue();
  // A lower bound replaces the equal value: GE 1.50 with LE 3 gives 1.50, or 1.5 for a numeric
  // property.
  if (fPVOPFrom == "GE") v = fPVValueFrom;
  return IsNumericProperty ? ShortestNumber(v) : v;
}

std::string TOCD_PropertyValue::GetInitialDisplayValueWithOptions(const TPropertyEditorOptions& aOption) const {
  std::string result;
  bool codePut = false;
  if (aOption.count(TPropertyEditorOption::peShowPropertyValueCode)) {
    result = GetInitialValue();
    codePut = !result.empty();
  }
  if (aOption.count(TPropertyEditorOption::peShowPropertyValueText)) {
    const std::string display = GetInitialDisplayValue();
    // With both options, code A1 and text Oak give "A1: Oak". If the value has no text, the
    // display falls back to the code, and the comparison keeps A1 from appearing twice. Without a
    // code, the display stands alone with no colon.
    if (!codePut)
      result = display;
    else if (result != display)
      result += ": " + display;
  }
  return result;
}

// Turns the value into a single equal value. Both upper fields must be cleared, because
// GetEqualValue and GetInitialValue would otherwise still use them.
void TOCD_PropertyValue::SetManualPropertyValue(const std::string& Value) {
  fPVPosition = 0;
  fPVIsDefault = false;
  fPVSupressTxt = false;
  fPVOPFrom = "EQ";
  fPVValueFrom = Value;
  fPVOPTo.clear();
  fPVValueTo.clear();
}

void TOCD_PropertyValue::SetManualPropertyValue(double Value) {
  char buf[64];
  // to_chars ignores the locale, so 2.5 is written with a point and not with a comma.
  auto [q, ec] = std::to_chars(buf, buf + sizeof buf, Value);
  SetManualPropertyValue(ec == std::errc() ? std::string(buf, q) : std::string("0"));
}

bool TOCD_Property::LoadFromXML(const std::string& aSerieID, TOCD_RelObjectPool& aRelObPool,
                                const pugi::xml_node& aXMLNode) {
  const int today = static_cast<int>(std::floor(TDateTime::Date().Value()));
  for (pugi::xml_node c : aXMLNode.children()) {
    std::string name = c.name();
    if (name == "Text") fPRTexts.LoadFromXLM(c);
    else if (name == "ReOb") fPRRelOb = aRelObPool.LoadFromXML(aSerieID, c);
    else if (name == "Na") fPRName = UpperAscii(c.child_value());
    else if (name == "Pos") fPRPosition = ElementInteger(c);
    else if (name == "Typ") fPRTyp = c.child_value();
    else if (name == "Dig") fPRDigits = ElementInteger(c);
    else if (name == "DeDi") fPRDecDigits = ElementInteger(c);
    else if (name == "Obl") fPRObligatory = ElementInteger(c) != 0;
    else if (name == "AdVa") fPRAddValues = ElementInteger(c) != 0;
    else if (name == "Res") fPRRestrictable = ElementInteger(c) != 0;
    else if (name == "Sco") fPRScope = c.child_value();
    else if (name == "TeCtr") fPRTxtControl = ElementInteger(c);
    else if (name == "ProVa") {
      for (pugi::xml_node v : c.children("ProVaI")) {
        auto value = std::make_unique<TOCD_PropertyValue>();
        // Loaded before the filters below, which need its fields. A relation object nested in a
        // value that is then dropped therefore still ends up in the pool.
        value->LoadFromXML(aSerieID, aRelObPool, v);
        // The filters use the scope and type read so far, so Sco and Typ have to come before ProVa
        // in the answer. Ranges are kept only for scope C.
        if (value->IsValueRange() && fPRScope != "C") continue;
        // Whole days are compared and both ends count: a value valid until today is still offered
        // today and gone tomorrow.
        int from = static_cast<int>(std::floor(value->PVDateFrom().Value()));
        int to = static_cast<int>(std::floor(value->PVDateTo().Value()));
        if (today < from || today > to) continue;
        // A numeric value with a comma in its lower field is left out of the list.
        if (fPRTyp == "N" && value->PVValueFrom().find(',') != std::string::npos) continue;
        fPRPropertyValueList.push_back(std::move(value));
      }
    }
  }
  // Must follow the loop, as it overrides the Obl element: only type C can be optional.
  if (fPRTyp != "C") fPRObligatory = true;
  return true;
}

// Types C and T are both handled as characters, although only C may be optional. An unknown or
// missing type gives dtNone.
TOCDPropertyDataTyp TOCD_Property::GetDataTyp() const {
  if (fPRTyp == "L") return TOCDPropertyDataTyp::dtLength;
  if (fPRTyp == "N") return TOCDPropertyDataTyp::dtNum;
  if (fPRTyp == "C" || fPRTyp == "T") return TOCDPropertyDataTyp::dtChar;
  return TOCDPropertyDataTyp::dtNone;
}

// The first German text, or the upper-cased property name if there is none.
std::string TOCD_Property::GetFirstTextLine() const {
  for (const auto& r : fPRTexts.LanguageTexts())
    if (r.Language == "DE") return r.LongText;
  return fPRName;
}

// Exact comparison, case included. Ranges count as an empty value here, because GetEqualValue
// gives them no other.
bool TOCD_Property::ExistEqualPropertyValue(const std::string& Value) const {
  for (const auto& v : fPRPropertyValueList)
    if (v->GetEqualValue() == Value) return true;
  return false;
}

bool TOCD_PropertyClass::LoadFromXML(const std::string& aSerieID, TOCD_RelObjectPool& aRelObPool,
                                     const pugi::xml_node& XMLNode) {
  // Collects child elements only, since pugixml also lists text and other nodes as children, which
  // would upset the counts below.
  auto elements = [](const pugi::xml_node& n) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : n.children())
      if (c.type() == pugi::node_element) out.push_back(c);
    return out;
  };
  auto top = elements(XMLNode);
  // The node passed in must hold exactly one element, and that one exactly one ProClI. Any other
  // shape returns false before a field is touched, and the pool then discards the class.
  if (top.size() != 1) return false;
  auto inner = elements(top[0]);
  if (inner.size() != 1 || std::string(inner[0].name()) != "ProClI") return false;
  for (pugi::xml_node c : inner[0].children()) {
    std::string name = c.name();
    if (name == "ReOb") fPCRelOb = aRelObPool.LoadFromXML(aSerieID, c);
    else if (name == "Text") fPCTexts.LoadFromXLM(c);
    else if (name == "Na") fPCName = c.child_value();
    else if (name == "Pos") fPCPos = ElementInteger(c);
    else if (name == "Pro")
      for (pugi::xml_node p : c.children("ProI")) {
        fPRList.push_back(std::make_unique<TOCD_Property>());
        fPRList.back()->LoadFromXML(aSerieID, aRelObPool, p);
      }
  }
  return true;
}

// Compares exactly, and loading stores names in upper case, so the caller has to pass an
// upper-case name. Null if there is no such property.
TOCD_Property* TOCD_PropertyClass::GetPropertyByName(const std::string& aPRName) const {
  for (const auto& p : fPRList)
    if (p->PRName() == aPRName) return p.get();
  return nullptr;
}

// Loads a class once and then serves it from memory, with the id's case ignored. The object is
// stored only after it has loaded completely, so an exception or a refused shape leaves no
// half-filled entry behind.
TOCD_PropertyClass* TOCD_PropertyClassPool::GetPropertyClass(const std::string& aManufacturerID,
                                                             const std::string& aSerieID, const std::string& aPCID) {
  if (auto it = fPCP_IDs.find(UpperAscii(aPCID)); it != fPCP_IDs.end()) return it->second.get();
  auto answer = CallOCD(fComCon, katalia::dispid::ocdGetArticleProperties,
                        {aManufacturerID, aPCID, std::int32_t{0}, rpc::TRpcValue{}});
  if (!answer) return nullptr;
  std::string xml = AnswerText(*answer, 3);
  if (xml.empty()) return nullptr;
  pugi::xml_document doc;
  ParseAnswer(doc, xml, "ocdGetArticleProperties");
  auto c = std::make_unique<TOCD_PropertyClass>();
  // the document node: its one child is the root element
  if (!c->LoadFromXML(aSerieID, *fPCP_RelObPool, doc.document_element())) return nullptr;
  c->fPCP_ID = aPCID;
  // Taken before the move; the object stays where it is on the heap, so the pointer remains good
  // as long as the pool keeps the class.
  TOCD_PropertyClass* result = c.get();
  fPCP_IDs.emplace(UpperAscii(aPCID), std::move(c));
  return result;
}

}  // namespace kelmoria::configurator
