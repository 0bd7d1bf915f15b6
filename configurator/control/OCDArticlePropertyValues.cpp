// The value list of one article property: validity of an input against a
// value's bounds, the choice when nothing was chosen, 4C restrictions and
// the editor's list.
#include <algorithm>
#include "TreeViewManagerOCD.h"
#include <cmath>

#include "OCDArticle.h"
#include "Translation.h"
#include "OCDParser.h"
#include "article_ocd.h"
#include "convert_OCD.h"

namespace kelmoria::configurator {

namespace {

std::string Quoted(const std::string& text) { return QuotedWith(text, '\''); }

bool Contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// A bound of a numeric property as a number literal; none when the
// catalogue's text is no number.
std::optional<std::string> NumberLiteral(const std::string& text) {
  double v = 0;
  if (!TryStrToFloat(text, v, OCDFormatPoint)) return std::nullopt;
  return FloatToStr(v, OCDFormatPoint);
}

}  // namespace

TOCDArticlePropertyValue::TOCDArticlePropertyValue(TOCDArticleProperty* aAPCParent, TOCD_PropertyValue* aDefinition)
    : fAPCParent(aAPCParent),
      fPropertyValue(aDefinition),
      fPVTyp(TPropertyValueTyp::pvFromDatabase),
      fTreeViewManager(std::make_unique<TOCDPropertyValueTreeViewManager>(this)) {}

TOCDArticlePropertyValue::TOCDArticlePropertyValue(TOCDArticleProperty* aAPCParent,
                                                   std::unique_ptr<TOCD_PropertyValue> aOwnDefinition)
    : fAPCParent(aAPCParent),
      fPropertyValue(aOwnDefinition.get()),
      fOwnDefinition(std::move(aOwnDefinition)),
      fPVTyp(TPropertyValueTyp::pvDynamic),
      fTreeViewManager(std::make_unique<TOCDPropertyValueTreeViewManager>(this)) {}

TOCDArticlePropertyValue::~TOCDArticlePropertyValue() = default;

bool TOCDArticlePropertyValue::IsValidValue(const TOCDValue& aInputValue, std::string& UnValidText) {
  UnValidText.clear();
  if (!fPropertyValue) return false;
  const TOCD_Property* def = fAPCParent->OCDProperty();
  const bool isChar = def->GetDataTyp() == TOCDPropertyDataTyp::dtChar;

  // Only literals made here go into the condition: a text for a character
  // property, else a number converted from the input (or no condition).
  std::string operand;
  if (isChar) {
    operand = Quoted(aInputValue.ToText());
  } else {
    const std::string text = aInputValue.ToText();
    if (aInputValue.IsEmpty() || text.empty()) {
      UnValidText = _("Kein Wert angegeben");
      return false;
    }
    if (text == "VOID" || text == "@") return false;
    const std::optional<double> number = TOCDArticleProperty::NumberOf(aInputValue);
    if (def->PRDecDigits() <= 0) {
      // beyond 2^53 a double holds no exact whole number
      if (!number || std::fabs(*number) > 9007199254740992.0)
        throw EOCDArticleError(fAPCParent->MessageName() + ": " +
                               WithArgs(_("'%1' ist keine gültige ganze Zahl."), {text}));
      operand = std::to_string(static_cast<long long>(std::nearbyint(*number)));
    } else {
      if (!number) {
        UnValidText = WithArgs(_("'%1' ist keine gültige Zahl."), {text});
        return false;
      }
      operand = FloatToStr(*number, OCDFormatPoint);
    }
  }

  auto bound = [&](const std::string& text, std::string& out) {
    if (isChar) {
      out = Quoted(text);
      return true;
    }
    std::optional<std::string> literal = NumberLiteral(text);
    if (!literal) {
      UnValidText = WithArgs(_("Die Bereichsgrenze '%1' ist keine Zahl."), {text});
      return false;
    }
    out = *literal;
    return true;
  };
  std::string lower, upper;
  const std::string& opFrom = fPropertyValue->PVOPFrom();
  const std::string& opTo = fPropertyValue->PVOPTo();
  if (!opFrom.empty() && !bound(fPropertyValue->PVValueFrom(), lower)) return false;
  if (!opTo.empty() && !bound(fPropertyValue->PVValueTo(), upper)) return false;

  auto holds = [&](const std::string& op, const std::string& b) {
    try {
      return fAPCParent->APArticle()->IsValidValueParser().Parse("1", "C", operand + op + b);
    } catch (const std::exception& e) {
      UnValidText = e.what();
      return false;
    }
  };
  auto fails = [&](const std::string& op, const std::string& b, const char* text) {
    if (holds(op, b)) return false;
    UnValidText = Quoted(operand) + _(text) + Quoted(b);
    return true;
  };

  if (opFrom == "GT" && opTo == "LT" && lower == upper) {
    if (holds("=", lower)) return true;
    UnValidText = Quoted(operand) + _(" verletzt Bereichsgrenze ") + Quoted(lower) + " - " + Quoted(upper);
    return false;
  }
  if (opFrom == "EQ") return holds("=", lower);
  if (opFrom == "GT" && fails(">", lower, " verletzt untere Bereichsgrenze ")) return false;
  if (opFrom == "GE" && fails(">=", lower, " unterschreitet Bereichsgrenze ")) return false;
  if (opTo == "EQ") return holds("=", upper);
  if (opTo == "LT" && fails("<", upper, " verletzt obere Bereichsgrenze ")) return false;
  if (opTo == "LE" && fails("<=", upper, " überschreitet Bereichsgrenze ")) return false;
  return true;
}

void TOCDArticlePropertyValue::LoadLayerMaterials(const pugi::xml_node& aOVaI) {
  for (pugi::xml_node item : aOVaI.children("OLBI"))
    fLayerMaterialList.push_back(std::string(item.child("OLN").child_value()) + "=" + item.child("OLM").child_value());
}

const QImage* TOCDArticlePropertyValue::GetPreviewTexture(std::string& aMatNameForDebugging) {
  aMatNameForDebugging.clear();
  if (!fPropertyValue) return nullptr;
  const std::string initial = fPropertyValue->GetInitialValue();
  TOCD_CacheManager* cache = fAPCParent->APArticle()->CacheManager();
  const TOCDManufacturerRec* manufacturer = cache->ManfacturerRec();
  auto lookup = [&](const std::string& reference) -> const QImage* {
    const convert_OCD::TColonPath path = convert_OCD::SplitColonPath(reference);
    std::string manu = path.First;
    if (manu.empty() || UpperCaseText(manu) == UpperCaseText(manufacturer->ManufacturerShort))
      manu = manufacturer->ManufacturerID;
    else if (manu.size() == 3 && manu[2] == 'X')
      manu.erase(2);
    aMatNameForDebugging = path.Third;
    if (const QImage* picture = cache->GetODBPreviewTexture(manu, path.Third)) return picture;
    if (initial == path.Third) return nullptr;
    std::string second = initial;
    if (!second.empty() && second[0] >= '0' && second[0] <= '9') std::replace(second.begin(), second.end(), '-', '_');
    aMatNameForDebugging = second;
    return cache->GetODBPreviewTexture(manu, second);
  };
  const std::string& prefix = fAPCParent->PropertyMatPrefix();
  if (const QImage* picture = lookup(prefix + initial)) return picture;
  if (!prefix.empty() && prefix.back() == 'X') return lookup(prefix.substr(0, prefix.size() - 1) + initial);
  return nullptr;
}

// ---- the list ---------------------------------------------------------------------

TOCDArticlePropertyValues::~TOCDArticlePropertyValues() = default;

TOCDArticlePropertyValues::TOCDArticlePropertyValues(TOCDArticleProperty* aAPCParent)
    : fAPCParent(aAPCParent), fTreeViewManager(std::make_unique<TOCDPropertyValuesTreeViewManager>(this)) {
  const TOCD_Property* def = aAPCParent->OCDProperty();
  for (int i = 0; i < def->GetPropertyValueCount(); ++i)
    fList.push_back(std::make_unique<TOCDArticlePropertyValue>(aAPCParent, def->GetPropertyValueAtIndex(i)));
}

void TOCDArticlePropertyValues::AddDynamicValue(const TOCDValue& aValue) {
  auto def = std::make_unique<TOCD_PropertyValue>();
  if (fAPCParent->IsNumeric()) {
    const std::optional<double> number = TOCDArticleProperty::NumberOf(aValue);
    if (!number) return;
    def->SetManualPropertyValue(*number);
  } else {
    def->SetManualPropertyValue(aValue.ToText());
  }
  fList.push_back(std::make_unique<TOCDArticlePropertyValue>(fAPCParent, std::move(def)));
}

void TOCDArticlePropertyValues::RemoveDynamicValues() {
  std::erase_if(fList, [](const auto& v) { return v->PVTyp() == TPropertyValueTyp::pvDynamic; });
}

TOCDArticlePropertyValue* TOCDArticlePropertyValues::FindValidValue(const TOCDValue& aInput) {
  TOCDArticlePropertyValue* lastRange = nullptr;
  std::string unvalid;
  for (auto& v : fList) {
    if (!v->PropertyValue() || v->Restricted) continue;
    if (!v->IsValidValue(aInput, unvalid)) continue;
    if (!v->IsRange()) return v.get();
    lastRange = v.get();
  }
  return lastRange;
}

bool TOCDArticlePropertyValues::IsVOIDAllowed() const {
  const TOCD_Property* def = fAPCParent->OCDProperty();
  return def->PRScope() == "C" && def->PRTyp() == "C" && !def->PRObligatory() && !def->PRRestrictable() &&
         !fList.empty() && fAPCParent->ArticleArtBase().empty() && !fAPCParent->IsFreieWertEingabe();
}

int TOCDArticlePropertyValues::GetDisplayValueList(std::vector<TDisplayValueEntry>& aList,
                                                   const TPropertyEditorOptions& aOption) const {
  aList.clear();
  const bool withVoid = IsVOIDAllowed();
  if (withVoid) aList.push_back({_("nicht ausgewählt"), nullptr});
  int chosen = -1;
  for (const auto& v : fList) {
    if (!v->APVVisible() || v->IsRange()) continue;
    if (v->APVSet()) chosen = static_cast<int>(aList.size());
    aList.push_back({v->PropertyValue()->GetInitialDisplayValueWithOptions(aOption), v.get()});
  }
  if (chosen < 0 && withVoid) return 0;
  return chosen;
}

bool TOCDArticlePropertyValues::PreConditionHolds(const TOCDArticlePropertyValue& aValue) const {
  return fAPCParent->APArticle()->ARParser().RunConfigPreCondition(aValue.PropertyValue()->PVRelOb(), true);
}

void TOCDArticlePropertyValues::RestrictAndSelect(const std::vector<std::string>& aList) {
  TOCDArticleProperty& p = *fAPCParent;
  const std::string& scope = p.Scope();
  const bool restrictable = p.OCDProperty()->PRRestrictable();
  p.IndirectRestrictedBy4C = false;
  int chosen = -1, range = -1, deflt = -1, first = -1;
  std::string unvalid;
  for (int i = 0; i < CountAll(); ++i) {
    TOCDArticlePropertyValue& v = *fList[static_cast<std::size_t>(i)];
    if (!aList.empty() && (p.SetRelations3C().empty() || scope == "C") && !v.IsRange() &&
        !Contains(aList, v.PropertyValue()->GetArtBaseValue(p.IsNumeric())))
      v.Restricted = true;
    if (!v.Restricted && !PreConditionHolds(v)) v.Restricted = true;
    if (v.Restricted) {
      v.Unset();
    } else {
      if (scope != "R" && (scope == "C" || !restrictable) && v.PropertyValue()->IsDefault()) deflt = i;
      if (v.IsRange() && (p.LastValidValue().IsEmpty() || v.IsValidValue(p.LastValidValue(), unvalid))) range = i;
      if (first < 0) first = i;
    }
    if (v.APVSet()) chosen = i;
  }
  if (chosen < 0) {
    if (range >= 0)
      chosen = range;
    else if (deflt >= 0)
      chosen = deflt;
    else if (scope == "R") {
      if (VisibleCount() == 1) chosen = first;
    } else if (scope == "RV" || scope == "RG") {
      if (restrictable && VisibleCount() != 1)
        p.IndirectRestrictedBy4C = true;
      else
        chosen = first;
    } else if (!aList.empty() || !IsVOIDAllowed()) {
      chosen = first;
    }
  }
  if (chosen < 0) {
    if (restrictable && scope == "RG" && fList.empty() && aList.size() == 1)
      p.SetValue(TValueSource::pvStandard, TOCDValue::Text(aList.front()));
    return;
  }
  TOCDArticlePropertyValue* v = fList[static_cast<std::size_t>(chosen)].get();
  if (!v->IsRange()) {
    p.SetValue(TValueSource::pvStandard, v, TOCDValue::Text(v->PropertyValue()->GetInitialValue()));
    return;
  }
  if (!p.LastValidValue().IsEmpty() && v->IsValidValue(p.LastValidValue(), unvalid)) {
    p.SetValue(TValueSource::pvStandard, v, p.LastValidValue());
    return;
  }
  for (int i = chosen + 1; i < CountAll(); ++i) {
    TOCDArticlePropertyValue* next = fList[static_cast<std::size_t>(i)].get();
    if (next->Restricted) continue;
    p.SetValue(TValueSource::pvStandard, v, TOCDValue::Text(next->PropertyValue()->GetInitialValue()));
    return;
  }
  p.SetValue(TValueSource::pvStandard, v, TOCDValue::Text(v->PropertyValue()->GetInitialValue()));
}

void TOCDArticlePropertyValues::PreselectFromArtBase(const std::vector<std::string>& aList) {
  TOCDArticleProperty& p = *fAPCParent;
  const std::string& scope = p.Scope();
  const bool restrictable = p.OCDProperty()->PRRestrictable();
  auto passes = [&](TOCDArticlePropertyValue& v) {
    if (!restrictable) return true;
    const bool holds = PreConditionHolds(v);
    v.Restricted = !holds;
    return holds;
  };
  auto set = [&](TOCDArticlePropertyValue& v, const std::string& value) {
    p.SetValue(TValueSource::pvPreInitOrReInit, &v, TOCDValue::Text(value));
  };
  bool defaultSet = false;
  if (!aList.empty()) {
    if (p.IsFreieWertEingabe()) {
      if (scope != "C") {
        p.ArticlePropValues().AddDynamicValue(TOCDValue::Text(aList.front()));
        p.SetValue(TValueSource::pvPreInitOrReInit, TOCDValue::Text(aList.front()));
        return;
      }
    } else {
      TOCDArticlePropertyValue* remembered = nullptr;
      for (auto& v : fList) {
        const std::string artBase = v->PropertyValue()->GetArtBaseValue(p.IsNumeric());
        if (!Contains(aList, artBase) || !passes(*v)) continue;
        if (v->PropertyValue()->IsDefault() && scope == "C") {
          set(*v, artBase);
          defaultSet = true;
          break;
        }
        if (!remembered) remembered = v.get();
      }
      if (!defaultSet && remembered) set(*remembered, remembered->PropertyValue()->GetArtBaseValue(p.IsNumeric()));
    }
  }
  if (scope == "R" || !(scope == "C" || !restrictable) || defaultSet) return;
  bool setHere = false;
  for (auto& v : fList)
    if (v->PropertyValue()->IsDefault() && !v->IsRange() && passes(*v)) {
      set(*v, v->PropertyValue()->GetInitialValue());
      setHere = true;
    }
  if (!setHere && (p.OCDProperty()->PRObligatory() || scope == "RG" || scope == "RV")) {
    TOCDArticlePropertyValue* pick = nullptr;
    for (auto& v : fList)
      if (!v->IsRange() && passes(*v)) {
        pick = v.get();
        break;
      }
    if (!pick)
      for (auto& v : fList)
        if (passes(*v)) {
          pick = v.get();
          break;
        }
    if (pick) {
      set(*pick, pick->PropertyValue()->GetInitialValue());
      setHere = true;
    }
  }
  if (!setHere && p.IsFreieWertEingabe()) p.SetValue(TValueSource::pvPreInitOrReInit, TOCDValue::Text(""));
}

bool TOCDArticlePropertyValues::RestrictPropertyValues(const std::vector<std::string>& aValues) {
  TOCDArticleProperty& p = *fAPCParent;
  const bool restrictable = p.OCDProperty()->PRRestrictable();
  std::vector<std::string> copy = aValues;
  if (restrictable && p.Scope() == "RG" && fList.size() == 1 && fList.front()->PVTyp() == TPropertyValueTyp::pvDynamic)
    RemoveDynamicValues();
  if (restrictable)
    for (auto& v : fList)
      if (v->RestrictedBy4C) {
        auto it = std::find(copy.begin(), copy.end(), v->PropertyValue()->GetEqualValue());
        if (it != copy.end()) copy.erase(it);
      }
  RestrictAndSelect(copy);
  if (restrictable)
    for (auto& v : fList) v->RestrictedBy4C = !Contains(copy, v->PropertyValue()->GetEqualValue());
  return true;
}

void TOCDArticlePropertyValues::RunPriceActions() {
  std::string key;
  std::size_t prefix = 0;
  for (auto& v : fList) {
    TOCD_RelObjectClass* r = v->APVSet() ? v->PropertyValue()->PVRelOb() : nullptr;
    if (!r) continue;
    if (prefix == 0) {
      key.append(fAPCParent->ParentAPC()->APCName()).append(1, '.').append(fAPCParent->Name()).append(1, '.');
      prefix = key.size();
    }
    key.resize(prefix);
    key.append(v->PropertyValue()->PVOPFrom()).append(v->PropertyValue()->PVValueFrom());
    fAPCParent->APArticle()->ARParser().RunPriceAction(r, key);
  }
}

bool TOCDArticlePropertyValues::IsSet() const {
  return std::any_of(fList.begin(), fList.end(), [](const auto& v) { return v->APVSet(); });
}

int TOCDArticlePropertyValues::VisibleCount() const {
  return static_cast<int>(std::count_if(fList.begin(), fList.end(), [](const auto& v) { return v->APVVisible(); }));
}

void TOCDArticlePropertyValues::ResetValueRestrictions() {
  for (auto& v : fList) v->Restricted = false;
}

void TOCDArticlePropertyValues::ResetRestrictedBy4C() {
  for (auto& v : fList) v->RestrictedBy4C = false;
}

}  // namespace kelmoria::configurator
