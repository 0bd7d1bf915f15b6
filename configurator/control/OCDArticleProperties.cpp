// The property side of an article: classes in the order of the basics,
// properties with their art base, restriction, visibility and the rules
// by which a value is set.
#include <algorithm>
#include <atomic>
#include "TreeViewManagerOCD.h"
#include <cmath>

#include "AsciiCase.h"
#include "ComConnection.h"
#include "OCDArticle.h"
#include "OCDParser.h"
#include "Translation.h"
#include "article_ocd.h"
#include "convert_OCD.h"

namespace kelmoria::configurator {

namespace {

std::string DoubleQuoted(const std::string& text) { return QuotedWith(text, '"'); }

// The first line naming the property by its full name, else by its bare
// name, case ignored.
const TNameValueLine* FindLine(const std::vector<TNameValueLine>& aList, const TOCDArticleProperty& p) {
  // The full names are tried over the whole list before any bare name, so a precise line wins
  // wherever it stands: with "WIDTH=80" before "BOX.WIDTH=90", the property WIDTH of class BOX
  // gets 90. The result points into aList and lives no longer than it.
  const std::string full = p.GetFullName('.');
  for (const auto& l : aList)
    if (UpperCaseText(l.Name) == full) return &l;
  // Only the line's name is upper-cased here, so the match relies on Name() being kept in upper
  // case.
  for (const auto& l : aList)
    if (UpperCaseText(l.Name) == p.Name()) return &l;
  return nullptr;
}

// An unset value and a text without characters count alike.
bool Blank(const TOCDValue& v) { return v.IsEmpty() || v.ToText().empty(); }

// A preset or re-init value that is no value of the property leaves it as
// it was; the message goes to the article's error lines.
void SetOrReport(TOCDArticleProperty& p, TValueSource aSource, const TOCDValue& aValue) {
  // Only EOCDArticleError ends here, so that one bad line does not stop the loop over the other
  // properties. Every other exception passes on to the caller.
  try {
    p.SetValue(aSource, aValue);
  } catch (const EOCDArticleError& e) {
    p.APArticle()->ParserErrors().push_back(e.what());
  }
}

}  // namespace

// A quote character inside the text is doubled so that a reader can tell it from the closing one:
// 5" wide in double quotes becomes "5"" wide".
std::string QuotedWith(const std::string& aText, char aQuote) {
  std::string out(1, aQuote);
  for (char c : aText) {
    out += c;
    if (c == aQuote) out += aQuote;
  }
  return out + aQuote;
}

// Only the first "=" separates, so "A=B=C" gives the name "A" and the value "B=C". A line without
// "=" becomes a name with an empty value, which ApplyReInit treats as an order to restrict the
// property. Nothing is trimmed.
std::vector<TNameValueLine> SplitNameValueLines(const std::vector<std::string>& aLines) {
  std::vector<TNameValueLine> out;
  for (const auto& line : aLines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
      out.push_back({line, {}});
    else
      out.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  return out;
}

// ---- property ---------------------------------------------------------------------

TOCDArticleProperty::TOCDArticleProperty(TOCDArticlePropertyClass* aParentAPC, TOCDArticle* aParentArticle,
                                         TOCD_Property* aProperty)
    : fParentAPC(aParentAPC),
      fAPArticle(aParentArticle),
      fProperty(aProperty),
      FIsFreieWertEingabe(aProperty->GetPropertyValueCount() == 0),
      fArticlePropValues(this),
      fTreeViewManager(std::make_unique<TOCDPropertyTreeViewManager>(this)) {}

TOCDArticleProperty::~TOCDArticleProperty() = default;

// The one place where a value is turned into a number. Infinite and not-a-number results,
// unreadable text and values that are neither numbers nor text give nullopt, so callers can
// compute with what they get.
std::optional<double> TOCDArticleProperty::NumberOf(const TOCDValue& aValue) {
  if (aValue.IsDecimal()) return std::isfinite(aValue.DecimalValue()) ? std::optional(aValue.DecimalValue()) : std::nullopt;
  if (aValue.IsIntegerKind()) return static_cast<double>(aValue.IntValue());
  if (!aValue.IsText()) return std::nullopt;
  double v = 0;
  if (!TryStrToFloat(aValue.TextValue(), v, OCDFormatPoint) || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Rounds half away from zero. The sign is taken off first because floor on a negative value would
// round a half the other way: -1.25 with one digit gives floor(12.5 + 0.5) = 13 and so -1.3, while
// without this step it would be -1.2.
double TOCDArticleProperty::RoundToDecimals(double aValue, int aDigits) {
  if (aValue == 0) return 0;
  const double scale = std::pow(10.0, aDigits);
  const double sign = aValue < 0 ? -1.0 : 1.0;
  return sign * std::floor(std::fabs(aValue) * scale + 0.5) / scale;
}

std::string TOCDArticleProperty::MessageName() const {
  return WithArgs(_("Artikel %1, Eigenschaft %2"), {fAPArticle->Get_ArticleBasicNumber(), Name()});
}

// Both parts are upper-cased here, so callers compare with upper-cased text: class "Box" and
// property "Width" give "BOX.WIDTH" with '.' as delimiter.
std::string TOCDArticleProperty::GetFullName(char aDelimiter) const {
  return UpperCaseText(fParentAPC->APCName()) + aDelimiter + UpperCaseText(Name());
}

// The first set value in list order, null when none is set. SetValue unsets all the others before
// it chooses one, which keeps the answer unambiguous.
TOCDArticlePropertyValue* TOCDArticleProperty::GetCurrentPropertyValue() const {
  for (int i = 0; i < fArticlePropValues.CountAll(); ++i)
    if (fArticlePropValues.GetAtIndex(i)->APVSet()) return fArticlePropValues.GetAtIndex(i);
  return nullptr;
}

const std::string& TOCDArticleProperty::PropertyMatPrefix() {
  // Looked up once per property and then kept, the fallback to the manufacturer's ID included. A
  // later change of the catalogue record does not reach a prefix already read.
  if (!fPropertyMatPrefix) {
    const TOCDCatalogXCFRec& rec = fAPArticle->BasicCatalogXCF();
    std::string prefix = fAPArticle->CacheManager()->GetODBPropInfoPicPrefix(rec.SerieID, Name());
    fPropertyMatPrefix = prefix.empty() ? rec.ManufacturerID : prefix;
  }
  return *fPropertyMatPrefix;
}

const QImage* TOCDArticleProperty::GetCurrentPropertyValueBitmap() {
  // A chosen value supplies its own picture. The VOID picture stands in only where nothing is
  // chosen and IsVOID holds; otherwise there is no picture and the result is null.
  if (TOCDArticlePropertyValue* v = GetCurrentPropertyValue()) return v->GetPreviewTexture();
  return IsVOID() ? GetVOIDBitmap() : nullptr;
}

const QImage* TOCDArticleProperty::GetVOIDBitmap() {
  auto def = std::make_unique<TOCD_PropertyValue>();
  def->SetManualPropertyValue(std::string("VOID"));
  TOCDArticlePropertyValue voidValue(this, std::move(def));
  return voidValue.GetPreviewTexture();
}

// What relations, comparisons and the re-init text see as the value. A restricted property yields
// an empty value whatever is still chosen, and a number held as text comes out as a decimal.
TOCDValue TOCDArticleProperty::CurrentValue() const {
  TOCDValue v;
  if (fRestricted) return v;
  if (const TOCDArticlePropertyValue* set = GetCurrentPropertyValue()) v = set->APVValue();
  if (IsNumeric() && v.IsText())
    if (std::optional<double> n = NumberOf(v)) v = TOCDValue::Decimal(*n);
  // With nothing chosen, a default stands in: 0 for numbers, else "VOID" where it is allowed, else
  // an empty text for free input. Scope "R" and properties restricted indirectly stay empty, so
  // there "no value" can be told from 0. Because of these defaults, a non-empty result does not
  // prove that a value was chosen; IsSet does.
  if (v.IsEmpty() && !IndirectRestrictedBy4C && Scope() != "R") {
    if (IsNumeric())
      v = TOCDValue::Integer(0);
    else if (fArticlePropValues.IsVOIDAllowed())
      v = TOCDValue::Text("VOID");
    else if (FIsFreieWertEingabe)
      v = TOCDValue::Text("");
  }
  return v;
}

std::string TOCDArticleProperty::CurrentDisplayValue() const {
  std::string result;
  for (int i = 0; i < fArticlePropValues.CountAll(); ++i) {
    const TOCDArticlePropertyValue* v = fArticlePropValues.GetAtIndex(i);
    if (!v->APVSet()) continue;
    // A range has no text of its own for the number picked within it, so the held value is shown
    // instead. The same happens for a value whose text is empty.
    result = v->IsRange() ? std::string() : v->PropertyValue()->GetTextValue();
    if (result.empty()) result = v->APVValue().ToText();
  }
  if (result.empty()) {
    if (IsNumeric())
      result = "0";
    else if (fArticlePropValues.IsVOIDAllowed())
      result = _("nicht ausgewählt");
  }
  return result;
}

std::string TOCDArticleProperty::CurrentDisplayValueWithOptions(const TPropertyEditorOptions& aOption) const {
  std::string result;
  if (aOption.count(TPropertyEditorOption::peShowPropertyValueCode)) result = CurrentValue().ToText();
  if (aOption.count(TPropertyEditorOption::peShowPropertyValueText)) {
    const std::string display = CurrentDisplayValue();
    // Code and text are joined only when they differ: "01" and "Oak" give "01: Oak", but "80" and
    // "80" give just "80".
    if (result.empty())
      result = display;
    else if (result != display)
      result += ": " + display;
  }
  return result;
}

int TOCDArticleProperty::GetDisplayValueList(std::vector<TDisplayValueEntry>& aValueList,
                                             const TPropertyEditorOptions& aOption) const {
  return fArticlePropValues.GetDisplayValueList(aValueList, aOption);
}

bool TOCDArticleProperty::IsVisible() const {
  const std::string& scope = Scope();
  bool visible = (scope == "C" || scope == "RV") && !fRestricted;
  // An obligatory property with no unrestricted value left offers nothing to pick and is hidden.
  // An empty value list counts as fully restricted too; free input is exempt because it needs no
  // list.
  if (visible && fProperty->PRObligatory() && !FIsFreieWertEingabe) {
    bool allRestricted = true;
    for (int i = 0; i < fArticlePropValues.CountAll(); ++i)
      if (!fArticlePropValues.GetAtIndex(i)->Restricted) allRestricted = false;
    if (allRestricted) visible = false;
  }
  // A restrictable "RV" property shows only once it holds a value.
  if (visible && fProperty->PRRestrictable() && scope == "RV" && !IsSet()) visible = false;
  visible = visible && Visibility;
  // Exceptions for fixed manufacturer and series codes. They can only hide a property, never show
  // one that the rules above have hidden; the rfind at position 0 tests whether the name starts
  // with "MK_".
  const TOCDCatalogXCFRec& rec = fAPArticle->BasicCatalogXCF();
  if (rec.ManufacturerID == "AM" && rec.SerieID == "MO" && Name().rfind("MK_", 0) == 0) visible = false;
  if (rec.ManufacturerID == "RE" && Name() == "MTDL") visible = false;
  return visible;
}

// Whether the user has a real choice. Only scope "C" can be changed by hand, and then either free
// entry or at least two visible values is enough.
bool TOCDArticleProperty::IsEnabled() const {
  if (Scope() != "C") return false;
  int n = 0;
  for (int i = 0; i < fArticlePropValues.CountAll(); ++i)
    if (fArticlePropValues.GetAtIndex(i)->APVVisible()) ++n;
  if (IsUserEditable() || n > 1) return true;
  // A single visible value still leaves a choice if it can be left unselected (VOID) or if the
  // chosen value is a range, within which the number can vary.
  if (n == 1) {
    const TOCDArticlePropertyValue* set = GetCurrentPropertyValue();
    return fArticlePropValues.IsVOIDAllowed() || (set && set->IsRange());
  }
  return false;
}

bool TOCDArticleProperty::IsUserEditable() const {
  return fProperty->PRAddValues() || HasActiveRangeValue() || FIsFreieWertEingabe;
}

// Tests the text from CurrentValue, so the "VOID" that stands in for a missing choice counts just
// like one chosen explicitly.
bool TOCDArticleProperty::IsVOID() const {
  return CurrentValue().ToText() == "VOID" && !fProperty->PRObligatory() && Scope() == "C";
}

bool TOCDArticleProperty::HasActiveRangeValue() const {
  for (int i = 0; i < fArticlePropValues.CountAll(); ++i) {
    const TOCDArticlePropertyValue* v = fArticlePropValues.GetAtIndex(i);
    if (v->APVVisible() && v->IsRange()) return true;
  }
  return false;
}

// Compares texts without regard to case. An empty art base gives false for every text although it
// means "no limit", so callers test for emptiness first.
bool TOCDArticleProperty::InArtBase(const std::string& aText) const {
  return std::any_of(fArticleArtBase.begin(), fArticleArtBase.end(),
                     [&](const std::string& a) { return UpperCaseText(a) == UpperCaseText(aText); });
}

// Brings numbers to the property's decimal digits: with two digits 12.346 becomes 12.35. With
// aKeepFreeInput, a free input restored from a preset keeps its full precision, so it returns as
// it was saved. Values of non-numeric properties and texts that are no number come back unchanged.
TOCDValue TOCDArticleProperty::Rounded(const TOCDValue& aValue, bool aKeepFreeInput, TValueSource aSource) const {
  if (!IsNumeric()) return aValue;
  const std::optional<double> n = NumberOf(aValue);
  if (!n) return aValue;
  if (aKeepFreeInput && FIsFreieWertEingabe && aSource == TValueSource::pvPreInitOrReInit)
    return TOCDValue::Decimal(*n);
  return TOCDValue::Decimal(RoundToDecimals(*n, fProperty->PRDecDigits()));
}

// Finds the list entry for the value, or makes a dynamic one where the rules allow it, and hands
// over to the overload that does the choosing. An empty value is ignored; ClearValue is the way to
// remove a choice.
void TOCDArticleProperty::SetValue(TValueSource aSource, const TOCDValue& NewValue) {
  if (NewValue.IsEmpty()) return;
  const TOCDValue value = Rounded(NewValue, true, aSource);
  TOCDArticlePropertyValue* found = fArticlePropValues.FindValidValue(value);
  if (!found) {
    const bool constraint = aSource == TValueSource::pvConstraint;
    const int count = fArticlePropValues.CountAll();
    // True when the catalogue gives no values of its own: the list is empty or holds just the
    // dynamic value of an earlier call.
    const bool onlyDynamic =
        count == 0 || (count == 1 && fArticlePropValues.GetAtIndex(0)->PVTyp() == TPropertyValueTyp::pvDynamic);
    // A value outside the list is accepted from a constraint if the property takes added values or
    // has scope "R", from any source for free input, and otherwise for an obligatory property or a
    // constraint only while the list has no fixed values. In all other cases the call ends without
    // a message and the old choice stays.
    const bool makeDynamic = (fProperty->PRAddValues() && constraint) || (Scope() == "R" && constraint) ||
                             FIsFreieWertEingabe || ((fProperty->PRObligatory() || constraint) && onlyDynamic);
    if (!makeDynamic) return;
    // Checked before the old dynamic value is removed, so a text that is no number leaves a
    // numeric property as it was.
    if (IsNumeric() && !NumberOf(value)) return;
    // The old dynamic values go first, so that they do not pile up with each new input. The new
    // one is then fetched as the last entry, which relies on AddDynamicValue appending at the end.
    fArticlePropValues.RemoveDynamicValues();
    fArticlePropValues.AddDynamicValue(value);
    found = fArticlePropValues.GetAtIndex(fArticlePropValues.CountAll() - 1);
  }
  SetValue(aSource, found, value);
}

// Decides whether setting the value would make a difference. Two blank values are equal, and a
// blank one always differs from a filled one.
bool TOCDArticleProperty::ChangesCurrentValue(const TOCDValue& NewValue) const {
  const TOCDValue current = CurrentValue();
  const bool newEmpty = Blank(NewValue), curEmpty = Blank(current);
  if (newEmpty && curEmpty) return false;
  if (newEmpty != curEmpty) return true;
  if (IsNumeric()) {
    const std::optional<double> a = NumberOf(NewValue), b = NumberOf(current);
    // A number that cannot be read counts as no change.
    if (!a || !b) return false;
    // The tolerance grows with the values, so that rounding noise in large numbers is not taken
    // for a change: at 1000000 it is 0.000001, and below 1 it stays at 0.000000001 divided by
    // 1000.
    const double tolerance = std::max(1e-12, 1e-12 * std::max(std::fabs(*a), std::fabs(*b)));
    return std::fabs(*a - *b) > tolerance;
  }
  return NewValue.ToText() != current.ToText();
}

void TOCDArticleProperty::SetValue(TValueSource aSource, TOCDArticlePropertyValue* aCurrentAPV,
                                   const TOCDValue& NewValue) {
  // An equal value is skipped to save running the relations again. The exception is an entry not
  // yet set: with nothing chosen, CurrentValue already reports 0 for a numeric property, and
  // choosing the entry 0 would otherwise never take effect.
  if (!ChangesCurrentValue(NewValue) && !(aCurrentAPV && !aCurrentAPV->APVSet())) return;
  // The art base limits the choice except for free input, for ranges and for constraints on
  // properties outside scope "C". A value outside it is dropped without a message.
  if (!(aSource == TValueSource::pvConstraint && Scope() != "C") && aCurrentAPV && !fArticleArtBase.empty() &&
      !FIsFreieWertEingabe && !aCurrentAPV->IsRange() && !InArtBase(NewValue.ToText()))
    return;
  fAPArticle->SetArticleInitStatus(false);
  // The others are unset before the new entry is chosen, so that at most one is set. With a null
  // entry this step clears the choice and nothing replaces it.
  for (int i = 0; i < fArticlePropValues.CountAll(); ++i) {
    TOCDArticlePropertyValue* v = fArticlePropValues.GetAtIndex(i);
    if (v != aCurrentAPV) v->Unset();
  }
  if (aCurrentAPV) {
    // A range keeps the number that was entered; a fixed entry keeps its own comparison text,
    // whatever spelling the caller used.
    const TOCDValue held =
        aCurrentAPV->IsRange() ? NewValue : TOCDValue::Text(aCurrentAPV->PropertyValue()->GetEqualValue());
    aCurrentAPV->Choose(held);
    fLastValidValue = held;
    ValueSource = aSource;
    // A choice by the user takes over from one made by a relation. Without this reset,
    // GetReInitEntry would go on leaving the property out of the saved text.
    if (aSource == TValueSource::pvUser) FSetBySetDefaultRelation = FSetBy5CFromArticle = false;
  }
  TOCDArticleParser& parser = fAPArticle->ARParser();
  // Relations set values through this same method. RelationsRunning keeps such nested calls from
  // starting the relations again, which could go on without end. The inner block matters: it ends
  // the scope object before the flag is tested for the next step.
  if (aSource == TValueSource::pvUser && !RelationsRunning) {
    TRelationsRunningScope running;
    parser.RunConfigReAction(fProperty->PRRelOb(), false);
  }
  // Presets skip this run; every other source gets it, unless relations are already running. For a
  // user's choice it lies between the reaction and the post-reaction, so the latter sees the
  // settled values.
  if (aSource != TValueSource::pvPreInitOrReInit && !RelationsRunning) fAPArticle->RunRelations();
  if (aSource == TValueSource::pvUser && !RelationsRunning) {
    TRelationsRunningScope running;
    parser.RunConfigPostReAction(fProperty->PRRelOb());
  }
}

// Asks beforehand whether a value would be taken, without changing anything. Free input takes
// everything; otherwise the art base is tested first, on the rounded text, and then the value
// list.
bool TOCDArticleProperty::CanSetValue(TValueSource aSource, const TOCDValue& NewValue) {
  const TOCDValue value = Rounded(NewValue, false, aSource);
  if (FIsFreieWertEingabe) return true;
  const bool constraint = aSource == TValueSource::pvConstraint;
  if (!(constraint && Scope() != "C") && !fArticleArtBase.empty() && !InArtBase(value.ToText())) return false;
  if (fArticlePropValues.FindValidValue(value)) return true;
  if (Scope() == "R" && constraint) return true;
  // The value is in no list here, so an added value from a constraint is accepted only if no art
  // base limits the property.
  if (constraint && fProperty->PRAddValues()) return fArticleArtBase.empty();
  return false;
}

void TOCDArticleProperty::ClearValue() {
  // Read before the loop, since afterwards nothing is set any more. The relations run only if a
  // choice was really lost.
  const bool wasSet = IsSet();
  for (int i = 0; i < fArticlePropValues.CountAll(); ++i) fArticlePropValues.GetAtIndex(i)->Unset();
  fArticlePropValues.RemoveDynamicValues();
  if (wasSet && !RelationsRunning) fAPArticle->RunRelations();
}

// Works out afresh whether the property applies, then either clears it or narrows its values to
// the art base. The result tells only whether the restriction itself flipped; a different selected
// value does not count.
bool TOCDArticleProperty::EvaluateRestriction() {
  const bool before = fRestricted;
  fArticlePropValues.ResetValueRestrictions();
  {
    // While the pre-condition runs, the article knows which property it is evaluated for. The
    // local struct takes this back in its destructor, so it also happens when the parser throws.
    fAPArticle->fAPRparsing = this;
    struct TReset {
      TOCDArticle* a;
      ~TReset() { a->fAPRparsing = nullptr; }
    } reset{fAPArticle};
    // Only scopes "RV" and "C" can be restricted by a pre-condition. For the others it is not even
    // run.
    if (Scope() != "RV" && Scope() != "C")
      fRestricted = false;
    else
      fRestricted = !fAPArticle->ARParser().RunConfigPreCondition(fProperty->PRRelOb(), true);
  }
  if (fRestricted)
    ClearValue();
  else
    fArticlePropValues.RestrictAndSelect(fArticleArtBase);
  return before != fRestricted;
}

std::string TOCDArticleProperty::GetReInitEntry() const {
  // A value set by a default relation is left out of the saved text altogether.
  if (FSetBySetDefaultRelation) return {};
  const TOCDValue v = CurrentValue();
  std::string entry = GetFullName('.') + "=";
  // The entry may look like BOX.WIDTH=80 for a number, BOX.COLOR="red" for a text or BOX.COLOR=
  // without a value. ApplyReInit reads the last form as a restriction.
  if (v.IsEmpty()) return entry;
  if (v.IsNumeric()) return entry + v.ToText();
  return entry + DoubleQuoted(v.ToText());
}

std::string TOCDArticleProperty::ArtBaseAsText() const {
  std::string out;
  for (std::size_t i = 0; i < fArticleArtBase.size(); ++i) {
    const std::string& a = fArticleArtBase[i];
    // Entries that would break the comma-separated list are quoted: Oak and dark "A" become
    // Oak,"dark ""A""". The cast keeps bytes above 127, as in umlauts, from counting as negative
    // and so as control characters.
    const bool quote = std::any_of(a.begin(), a.end(), [](char c) {
      return c == ' ' || c == ',' || c == '"' || static_cast<unsigned char>(c) < 32;
    });
    out += (i ? "," : "") + (quote ? DoubleQuoted(a) : a);
  }
  return out;
}

// Keeps the IDs sorted and without duplicates, which the binary search needs. An ID of blanks only
// is trimmed to nothing and skipped.
void TOCDArticleProperty::Add3CSetRealtion(const std::string& aRelationID) {
  std::string id = aRelationID;
  id.erase(0, id.find_first_not_of(" \t"));
  id.erase(id.find_last_not_of(" \t") + 1);
  if (id.empty()) return;
  auto it = std::lower_bound(F3CSetRelations.begin(), F3CSetRelations.end(), id);
  if (it == F3CSetRelations.end() || *it != id) F3CSetRelations.insert(it, id);
}

// ---- property class ------------------------------------------------------------

TOCDArticlePropertyClass::TOCDArticlePropertyClass(TOCD_CacheManager* aOCD_CacheManager, TOCDArticle* aArticle)
    : fOCD_CacheManager(aOCD_CacheManager),
      fArticle(aArticle),
      fTreeViewManager(std::make_unique<TOCDPropertyClassTreeViewManager>(this)) {}

TOCDArticlePropertyClass::~TOCDArticlePropertyClass() = default;

// Elements may come in any order, unknown ones are passed over and missing ones leave their field
// as it was. It has to run before Init, which looks the class up by the hash read here.
void TOCDArticlePropertyClass::ReadFromXML(const pugi::xml_node& aProClI) {
  for (pugi::xml_node c : aProClI.children()) {
    const std::string name = c.name();
    if (name == "Na") fAPCName = c.child_value();
    else if (name == "RoID") fAPCRelObID = ElementInteger(c);
    else if (name == "Pos") fAPCPosition = ElementInteger(c);
    else if (name == "Ha") fAPCHash = c.child_value();
  }
}

void TOCDArticlePropertyClass::Init() {
  // Destroys the old property objects, so pointers to them must not be used after this call.
  fArticlePropertyList.clear();
  const std::string& serie = fArticle->BasicCatalogXCF().SerieID;
  bool damaged = false;
  try {
    fPropertyClass = fOCD_CacheManager->GetProperyClass(serie, fAPCHash);
  } catch (const EConvertError& e) {
    damaged = true;
    // a damaged definition leaves this class empty, not the whole article unloaded
    fPropertyClass = nullptr;
    fArticle->ParserErrors().push_back(WithArgs(_("Artikel %1: Die Eigenschaftsklasse %2 ist fehlerhaft: %3"),
                                                {fArticle->Get_ArticleBasicNumber(), fAPCName, e.what()}));
  }
  // A missing definition is reported only with a live connection, since without one it says
  // nothing about the catalogue. A damaged one already has its message from the handler above.
  if (!fPropertyClass && !damaged && fOCD_CacheManager->ComCon() &&
      fOCD_CacheManager->ComCon()->Connected())
    fArticle->ParserErrors().push_back(WithArgs(_("Artikel %1: Die Eigenschaftsklasse %2 fehlt im Katalog."),
                                                {fArticle->Get_ArticleBasicNumber(), fAPCName}));
  if (fPropertyClass)
    for (int i = 0; i < fPropertyClass->PropertyCount(); ++i)
      fArticlePropertyList.push_back(
          std::make_unique<TOCDArticleProperty>(this, fArticle, fPropertyClass->GetPropertyByIndex(i)));
  fRelOb = fOCD_CacheManager->GetRelationObjectClass(serie, fAPCRelObID);
}

// Compares exactly, so the caller must pass the name as Name() keeps it.
TOCDArticleProperty* TOCDArticlePropertyClass::ArticlePropertyAtName(const std::string& aName) const {
  for (const auto& p : fArticlePropertyList)
    if (p->Name() == aName) return p.get();
  return nullptr;
}

bool TOCDArticlePropertyClass::IsVisible() const {
  return std::any_of(fArticlePropertyList.begin(), fArticlePropertyList.end(),
                     [](const auto& p) { return p->IsVisible(); });
}

void TOCDArticlePropertyClass::RestrictAll() {
  for (auto& p : fArticlePropertyList) p->Restrict();
}

bool TOCDArticlePropertyClass::ApplyPreInit(const std::vector<TNameValueLine>* aList) {
  const bool before = fRestricted;
  // The value restrictions of the whole class are lifted before the first relation runs, so that
  // no property is judged by what is left from the round before.
  for (auto& p : fArticlePropertyList) p->ArticlePropValues().ResetValueRestrictions();
  const TOCDVersionRec version = fOCD_CacheManager->GetVersionRec(fArticle->BasicCatalogXCF().SerieID);
  // Class pre-conditions count only for format versions above 4.0: at 4.0 the relation is not run
  // and the class stays unrestricted, at 4.1 it decides.
  fRestricted = version.FormatVersionFloat > 4.0 && !fArticle->ARParser().RunConfigPreCondition(fRelOb, true);
  if (fRestricted) {
    RestrictAll();
    return before != fRestricted;
  }
  bool changed = false;
  for (auto& p : fArticlePropertyList) {
    // The preset goes in before the restriction is evaluated, so the pre-condition already sees
    // it. An empty preset is skipped when there is no value anyway, and means 0 for a numeric
    // property.
    if (aList)
      if (const TNameValueLine* line = FindLine(*aList, *p))
        if (!(Blank(p->CurrentValue()) && line->Value.empty()))
          SetOrReport(*p, TValueSource::pvStandard,
                      line->Value.empty() && p->IsNumeric() ? TOCDValue::Integer(0) : TOCDValue::Text(line->Value));
    // The call stands before "|| changed" on purpose: the other way round, the remaining
    // properties would no longer be evaluated after the first change.
    changed = p->EvaluateRestriction() || changed;
  }
  return changed;
}

// Restores a saved state. A property without a line is preselected from its art base, one with an
// empty value is restricted, and the rest get the value with its quotes removed. The source used
// here keeps SetValue from running the relations for each property.
void TOCDArticlePropertyClass::ApplyReInit(const std::vector<TNameValueLine>& aList) {
  for (auto& p : fArticlePropertyList) {
    const TNameValueLine* line = FindLine(aList, *p);
    if (!line) {
      p->PreselectFromArtBase();
      continue;
    }
    if (line->Value.empty()) {
      p->Restrict();
      continue;
    }
    const std::string value = convert_OCD::Dequote(line->Value);
    // Unlike InArtBase, this comparison respects case. A saved value no longer in the art base
    // gives way to the preselection, unless an active range could still hold it.
    const bool inArtBase = std::any_of(p->ArticleArtBase().begin(), p->ArticleArtBase().end(),
                                       [&](const std::string& a) { return a == value; });
    if (!p->ArticleArtBase().empty() && !inArtBase && !p->HasActiveRangeValue())
      p->PreselectFromArtBase();
    else
      SetOrReport(*p, TValueSource::pvPreInitOrReInit, TOCDValue::Text(value));
  }
}

void TOCDArticlePropertyClass::Reset2CObligatory() {
  for (auto& p : fArticlePropertyList) p->Is2CObligatory = false;
}

// Touches only optional, unset and unrestricted properties. The others keep their old flag, so
// Reset2CObligatory has to be called first.
void TOCDArticlePropertyClass::RunAll2CRelations() {
  for (auto& p : fArticlePropertyList)
    if (!p->OCDProperty()->PRObligatory() && !p->IsSet() && !p->Restricted())
      p->Is2CObligatory = fArticle->ARParser().RunConfigSelCondition(p->OCDProperty()->PRRelOb());
}

// A property's own relations come before those of its chosen value. A chosen range adds none.
void TOCDArticlePropertyClass::AddAll3CRelations(std::vector<TOCD_RelObjectClass*>& Liste) const {
  for (const auto& p : fArticlePropertyList) {
    if (p->Restricted()) continue;
    Liste.push_back(p->OCDProperty()->PRRelOb());
    if (const TOCDArticlePropertyValue* v = p->GetCurrentPropertyValue(); v && !v->IsRange())
      Liste.push_back(v->PropertyValue()->PVRelOb());
  }
}

// ---- all classes ------------------------------------------------------------------

std::uint64_t TOCDArticleProperties::NextGeneration() {
  // One counter for all articles, so no two lists ever share a number. Relaxed order is enough
  // because only uniqueness matters.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Rebuilds every class and then the flat index over them. fAll holds plain pointers to properties
// the classes own, so it is emptied before they rebuild their lists. A new generation is drawn at
// both ends, so nothing remembered before or during the rebuild matches the finished lists.
void TOCDArticleProperties::Init() {
  fGeneration = NextGeneration();
  fByName.clear();
  fAll.clear();
  for (auto& c : fArticlePropertyClasses) c->Init();
  for (auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) {
      fByName.emplace(c->ArticlePropertyAtIndex(k)->Name(), static_cast<int>(fAll.size()));
      fAll.push_back(c->ArticlePropertyAtIndex(k));
    }
  fGeneration = NextGeneration();
}

int TOCDArticleProperties::PropertyCountAll() const { return static_cast<int>(fAll.size()); }

TOCDArticleProperty* TOCDArticleProperties::ArticlePropertyAtIndex(int aIndex) const {
  // The range check also serves PropertyByName, which passes on -1 for an unknown name and gets
  // null.
  return aIndex < 0 || aIndex >= static_cast<int>(fAll.size()) ? nullptr : fAll[static_cast<std::size_t>(aIndex)];
}

int TOCDArticleProperties::PropertyIndexAtName(const std::string& aName) const {
  auto it = fByName.find(UpperCaseText(aName));
  return it == fByName.end() ? -1 : it->second;
}

// Names that start with a digit are compared with an "S" in front: "100X" is found as "S100X". The
// index counts in the same order as fAll and so fits ArticlePropertyAtIndex.
int TOCDArticleProperties::PropertyIndexAtNameLikeODB(const std::string& aName) const {
  const std::string name = UpperCaseText(aName);
  int i = 0;
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k, ++i) {
      std::string own = c->ArticlePropertyAtIndex(k)->Name();
      if (!own.empty() && own[0] >= '0' && own[0] <= '9') own = "S" + own;
      if (own == name) return i;
    }
  return -1;
}

TOCDArticlePropertyClass* TOCDArticleProperties::PropertyClassIndexAtClassName(const std::string& aName) const {
  for (const auto& c : fArticlePropertyClasses)
    if (UpperCaseText(c->APCName()) == UpperCaseText(aName)) return c.get();
  return nullptr;
}

// Without a separator the whole text is taken as a bare name and searched across all classes. With
// one, the class is matched in any case but the property name exactly.
TOCDArticleProperty* TOCDArticleProperties::PropertyAtFullName(const std::string& aFullName, char aSeparator) const {
  const auto cut = aFullName.find(aSeparator);
  if (cut == std::string::npos) return PropertyByName(aFullName);
  TOCDArticlePropertyClass* c = PropertyClassIndexAtClassName(aFullName.substr(0, cut));
  return c ? c->ArticlePropertyAtName(aFullName.substr(cut + 1)) : nullptr;
}

TOCDArticleProperty* TOCDArticleProperties::PropertyByName(const std::string& aName) const {
  return ArticlePropertyAtIndex(PropertyIndexAtName(aName));
}

void TOCDArticleProperties::AddPropertyClass(const pugi::xml_node& aProClI) {
  auto c = std::make_unique<TOCDArticlePropertyClass>(fOCD_CacheManager, fArticle);
  c->ReadFromXML(aProClI);
  fArticlePropertyClasses.push_back(std::move(c));
}

void TOCDArticleProperties::LoadArtBase(const std::string& aArtBaseXML) {
  // Cleared even when the new XML is empty: an empty art base means no limit, and old entries
  // would go on restricting the values.
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) c->ArticlePropertyAtIndex(k)->ArticleArtBase().clear();
  if (aArtBaseXML.empty()) return;
  pugi::xml_document doc;
  ParseAnswer(doc, aArtBaseXML, "ocdGetArticleArtBase");
  for (pugi::xml_node item : doc.document_element().children("ArtBaseI")) {
    std::string className, propertyName;
    for (pugi::xml_node c : item.children()) {
      const std::string name = c.name();
      if (name == "PCNa") className = UpperCaseText(c.child_value());
      else if (name == "PRNa") propertyName = UpperCaseText(c.child_value());
      if (!className.empty() && !propertyName.empty()) break;
    }
    TOCDArticlePropertyClass* cls = PropertyClassIndexAtClassName(className);
    TOCDArticleProperty* p = cls ? cls->ArticlePropertyAtName(propertyName) : nullptr;
    // Entries for unknown properties are skipped, and so is free input in scope "C", which no list
    // may limit.
    if (!p || (p->IsFreieWertEingabe() && p->Scope() == "C")) continue;
    for (pugi::xml_node value : item.children("PRVa")) {
      std::string text = value.child_value();
      double v = 0;
      // Numbers are brought to one spelling because InArtBase compares texts: "80.0" is stored as
      // "80". A text that does not read as a number stays as it is.
      if (p->IsNumeric() && TryStrToFloat(text, v, OCDFormatPoint)) text = FloatToStr(v, OCDFormatPoint);
      p->ArticleArtBase().push_back(text);
    }
  }
}

// Needs the properties to exist already, so it comes after Init. Layers for unknown properties or
// values are passed over.
void TOCDArticleProperties::LoadArticleLayers(const std::string& aLayerXML) {
  if (aLayerXML.empty()) return;
  pugi::xml_document doc;
  ParseAnswer(doc, aLayerXML, "odbGetArticleLayers");
  for (pugi::xml_node item : doc.document_element().children("ONaI")) {
    TOCDArticleProperty* p = PropertyByName(item.child("ONa").child_value());
    if (!p) continue;
    for (pugi::xml_node valueItem : item.children("OVaI")) {
      const TOCDValue value = TOCDValue::Text(valueItem.child("OVa").child_value());
      // a value of another type belongs to no value of the property
      if (p->IsNumeric() && !TOCDArticleProperty::NumberOf(value)) continue;
      if (TOCDArticlePropertyValue* v = p->ArticlePropValues().FindValidValue(value)) v->LoadLayerMaterials(valueItem);
    }
  }
}

bool TOCDArticleProperties::ApplyPreInit(const std::vector<TNameValueLine>* aList) {
  bool changed = false;
  // The class comes first in the expression so that every class is processed, even after one has
  // reported a change.
  for (auto& c : fArticlePropertyClasses) changed = c->ApplyPreInit(aList) || changed;
  return changed;
}

void TOCDArticleProperties::ApplyReInit(const std::vector<TNameValueLine>& aList) {
  for (auto& c : fArticlePropertyClasses) c->ApplyReInit(aList);
}

void TOCDArticleProperties::PreselectAll() {
  for (auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) c->ArticlePropertyAtIndex(k)->PreselectFromArtBase();
}

// Hidden, already set and free-input properties never block. The flag tested last comes from
// RunAll2CRelations and is only as fresh as that run.
bool TOCDArticleProperties::IsObligationMet(bool aInclude2CObligatory) const {
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) {
      const TOCDArticleProperty* p = c->ArticlePropertyAtIndex(k);
      if (!p->IsVisible() || p->IsSet() || p->IsFreieWertEingabe()) continue;
      if (p->OCDProperty()->PRObligatory()) return false;
      if (aInclude2CObligatory && p->Is2CObligatory) return false;
    }
  return true;
}

bool TOCDArticleProperties::HaveAllVisiblePropertiesText() const {
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) {
      const TOCDArticleProperty* p = c->ArticlePropertyAtIndex(k);
      if (p->IsVisible() && !p->IsFreieWertEingabe() && p->CurrentDisplayValue().empty()) return false;
    }
  return true;
}

void TOCDArticleProperties::ResetRestrictedBy4C() {
  for (auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) c->ArticlePropertyAtIndex(k)->ArticlePropValues().ResetRestrictedBy4C();
}

void TOCDArticleProperties::ResetValueRestrictions() {
  for (auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k)
      c->ArticlePropertyAtIndex(k)->ArticlePropValues().ResetValueRestrictions();
}

void TOCDArticleProperties::Reset2CObligatory() {
  for (auto& c : fArticlePropertyClasses) c->Reset2CObligatory();
}

void TOCDArticleProperties::RunAll2CRelations() {
  for (auto& c : fArticlePropertyClasses) c->RunAll2CRelations();
}

void TOCDArticleProperties::RunPriceActions() {
  TOCDArticleParser& parser = fArticle->ARParser();
  for (auto& c : fArticlePropertyClasses) {
    parser.RunPriceAction(c->RelOb(), {});
    for (int k = 0; k < c->PropertyCount(); ++k) {
      TOCDArticleProperty* p = c->ArticlePropertyAtIndex(k);
      const std::string& scope = p->Scope();
      // Scopes "C" and "RV" take part unless restricted, "RG" and "R" only with a value. For "R"
      // CurrentValue puts in no default, so a property without a choice sets no price conditions.
      if (((scope == "C" || scope == "RV") && !p->Restricted()) ||
          ((scope == "RG" || scope == "R") && !Blank(p->CurrentValue()))) {
        // the level key only for a property that has relations: every evaluation passes here
        if (TOCD_RelObjectClass* r = p->OCDProperty()->PRRelOb())
          parser.RunPriceAction(r, c->APCName() + "." + p->Name());
        p->ArticlePropValues().RunPriceActions();
      }
    }
  }
}

void TOCDArticleProperties::GetVariantText(std::vector<std::string>& aText) const {
  aText.clear();
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) {
      const TOCDArticleProperty* p = c->ArticlePropertyAtIndex(k);
      if (!p->IsVisible() || !p->IsSet()) continue;
      for (int i = 0; i < p->ArticlePropValues().CountAll(); ++i) {
        const TOCDArticlePropertyValue* v = p->ArticlePropValues().GetAtIndex(i);
        if (!v->APVSet() || v->PropertyValue()->PVSupressTxt()) continue;
        const TOCD_MultiLangLongText& texts = v->PropertyValue()->PVTexts();
        std::string first = p->OCDProperty()->PRTexts().GetTextline("DE");
        // The control number picks the layout. With 0, a colon at the end of the label is dropped
        // before ": " is added, so "Farbe:" and "Rot" give "Farbe: Rot". With 2, the label gets a
        // line of its own; 1 and 3 write no label, and an unknown number adds nothing.
        switch (p->OCDProperty()->PRTxtControl()) {
          case 0:
            if (!first.empty() && first.back() == ':') first.pop_back();
            aText.push_back(first + ": " + p->CurrentDisplayValue());
            texts.AddTextLines(true, "DE", aText);
            break;
          case 1: texts.AddTextLines(false, "DE", aText); break;
          case 2:
            if (!first.empty()) aText.push_back(first);
            texts.AddTextLines(true, "DE", aText);
            break;
          case 3: texts.AddTextLines(true, "DE", aText); break;
          default: break;
        }
      }
    }
}

void TOCDArticleProperties::CollectRelationObjects(std::vector<TOCD_RelObjectClass*>& Liste) const {
  for (const auto& c : fArticlePropertyClasses) {
    // A restricted class drops out with all its properties. Otherwise its own relation object goes
    // in ahead of theirs.
    if (c->Restricted()) continue;
    Liste.push_back(c->RelOb());
    c->AddAll3CRelations(Liste);
  }
}

// Each entry ends with ";", the last one too, as in BOX.WIDTH=80;BOX.COLOR="red"; and properties
// with an empty entry leave no gap.
std::string TOCDArticleProperties::GetReInitText() const {
  std::string out;
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k)
      if (std::string e = c->ArticlePropertyAtIndex(k)->GetReInitEntry(); !e.empty()) out += e + ";";
  return out;
}

// Three fields per property, each closed by ";": the re-init entry, the quoted label and the
// quoted display text, as in BOX.COLOR="01";"Farbe";"Rot"; for instance. Only properties the user
// can both see and change are listed.
std::string TOCDArticleProperties::GetEditablePropertiesText() const {
  std::string out;
  for (const auto& c : fArticlePropertyClasses)
    for (int k = 0; k < c->PropertyCount(); ++k) {
      const TOCDArticleProperty* p = c->ArticlePropertyAtIndex(k);
      if (!p->IsVisible() || !p->IsEnabled()) continue;
      const std::string e = p->GetReInitEntry();
      if (e.empty()) continue;
      out += e + ";" + DoubleQuoted(p->OCDProperty()->GetFirstTextLine()) + ";" +
             DoubleQuoted(p->CurrentDisplayValue()) + ";";
    }
  return out;
}

}  // namespace kelmoria::configurator
