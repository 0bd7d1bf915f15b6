// The relation runner of one article: runs the relation objects of the
// article, its classes, properties and values by kind, remembers what a
// run read and wrote, and carries out the interpreter's effects.
#include <algorithm>

#include "ConfiguratorControlSlots.h"
#include "IterateNodesState.h"
#include "OCDArticle.h"
#include "OCDParser.h"
#include "Translation.h"
#include "article_ocd.h"

namespace kelmoria::configurator {

namespace {

// Both parts must match exactly, so the typ "3" means different relations in domain "C" and in
// domain "P".
bool IsKind(const TOCD_RelObject& o, const char* typ, const char* domain) {
  return o.Typ() == typ && o.Domain() == domain;
}

}  // namespace

// The interpreter calls back into this object through a plain pointer, so the address of this
// object must not change while the interpreter holds it. The article is kept as a plain pointer
// too and has to outlive the parser.
TOCDArticleParser::TOCDArticleParser(TOCDArticle* aOCDArticle)
    : fInterpreter(std::make_unique<TInterpreter_OCD>()), fOCDArticle(aOCDArticle) {
  fInterpreter->SetHost(this);
}

// Runs before the members are destroyed, so the interpreter no longer points to a host that is
// going away.
TOCDArticleParser::~TOCDArticleParser() { fInterpreter->SetHost(nullptr); }

// Runs one source text and reduces its result to a bool: a boolean or numeric result is converted,
// anything else, such as a text or an empty value, counts as false. Exceptions of the interpreter
// pass through to the caller.
bool TOCDArticleParser::Parse(const std::string& aOCDType, const std::string& aOCDDomain,
                              const std::string& aOCDRelation) {
  struct TClear {
    TOCDArticleParser* p;
    // Done in a destructor so that type and domain are also emptied when the run throws. The event
    // handlers test both and would otherwise act on a relation that has ended.
    ~TClear() { p->fParsingDomain.clear(), p->fParsingType.clear(); }
  } clear{this};
  // 0 stands for a version not read yet. A failed read leaves it at 0 and does not stop the
  // relation.
  if (fDBVersion_qvo == 0) {
    try {
      fDBVersion_qvo = fOCDArticle->CacheManager()->GetVersionRec(fOCDArticle->BasicCatalogXCF().SerieID).DBVersion_qvo;
    } catch (const std::exception&) {
      // read again at the next run
    }
  }
  fParsingDomain = aOCDDomain;
  fParsingType = aOCDType;
  fInterpreter->SetSource(aOCDRelation);
  fInterpreter->Run(aOCDType, aOCDDomain, TLanguageVersion::lvOCD21);
  const TOCDValue& r = fInterpreter->VResult();
  if (r.IsBoolean() || r.IsNumeric()) return r.ToBool();
  return false;
}

// Runs an object and makes it known to the event handlers, which record the values read and
// written in it. The overload with three texts leaves fParsingRelObject alone, which is how
// RunConditions runs without recording.
bool TOCDArticleParser::Parse(TOCD_RelObject* aParsingRelObject) {
  struct TClear {
    TOCDArticleParser* p;
    ~TClear() { p->fParsingRelObject = nullptr; }
  } clear{this};
  fParsingRelObject = aParsingRelObject;
  return Parse(aParsingRelObject->Typ(), aParsingRelObject->Domain(), aParsingRelObject->Source());
}

void TOCDArticleParser::LogParserError(TOCD_RelObject* aRelObject, const std::string& aWhat) {
  std::vector<std::string>& log = fOCDArticle->ParserErrors();
  log.push_back(std::string(60, '-'));
  log.push_back(_("OCD Parser Error !!!!"));
  log.push_back(_("Name: ") + aRelObject->Name() + " (" + aRelObject->Typ() + aRelObject->Domain() + ")");
  log.push_back(WithArgs(_("Artikel %1, %2: %3"),
                         {fOCDArticle->Get_ArticleBasicNumber(), fOCDArticle->RelationOwner(aRelObject), aWhat}));
  // a batch test over a whole catalogue would repeat the same code for
  // every article of a series: only its first failure carries it
  bool withCode = true;
  if (IterateNodes().Active) {
    // The relation name alone may occur in several series, so manufacturer and series are part of
    // the key. insert reports true only for a key not yet in the set, which is the first failure.
    const std::string key =
        fOCDArticle->BasicCatalogXCF().ManufacturerID + fOCDArticle->BasicCatalogXCF().SerieID + aRelObject->Name();
    withCode = IterateNodes().ErrorKeys.insert(key).second;
  }
  if (withCode)
    for (const auto& line : aRelObject->Code()) log.push_back(line);
  // Counts each logged failure, also one whose code lines were left out above.
  ++fOCDArticle->fErrorCountParser;
}

// Turns an exception into a log entry so that the remaining relations still run. A false result
// therefore means either a failed run or a relation that came out false.
bool TOCDArticleParser::RunObject(TOCD_RelObject* aRelObject) {
  try {
    return Parse(aRelObject);
  } catch (const std::exception& e) {
    LogParserError(aRelObject, e.what());
    return false;
  }
}

TOCDArticleProperty* TOCDArticleParser::Property(const std::string& aName) const {
  return fOCDArticle->ArticleProperties().PropertyByName(aName);
}

// Brings a value into the form a numeric property expects: with a point as decimal sign the text
// "12.5" becomes the decimal 12.5, while a text that is no number becomes the integer 0. Values
// for other or unknown properties are returned unchanged.
TOCDValue TOCDArticleParser::ConvertForProperty(const std::string& aName, const TOCDValue& aValue) const {
  const TOCDArticleProperty* p = Property(aName);
  if (!p || !p->IsNumeric()) return aValue;
  double v = 0;
  if (TryStrToFloat(aValue.ToText(), v, OCDFormatPoint)) return TOCDValue::Decimal(v);
  return TOCDValue::Integer(0);
}

// Builds the picture of all property values that IsValid is asked with: the current values of the
// article, overlaid with those set in this run but not yet applied.
void TOCDArticleParser::RefreshActualValues() {
  TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
  const auto count = static_cast<std::size_t>(props.PropertyCountAll());
  // one entry per property in article order: refreshed in place
  bool inPlace = fActualFor.size() == count && FActualPropertiesAndValues.Items().size() == count;
  // Compares the property objects themselves, not their names. A replaced or reordered property
  // therefore leads to a full rebuild, since SetValueAt writes by position and would hit the wrong
  // entry.
  for (std::size_t i = 0; inPlace && i < count; ++i)
    inPlace = fActualFor[i] == props.ArticlePropertyAtIndex(static_cast<int>(i));
  if (!inPlace) {
    FActualPropertiesAndValues.Clear();
    fActualFor.clear();
    for (std::size_t i = 0; i < count; ++i) fActualFor.push_back(props.ArticlePropertyAtIndex(static_cast<int>(i)));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const TOCDArticleProperty* p = props.ArticlePropertyAtIndex(static_cast<int>(i));
    if (inPlace)
      FActualPropertiesAndValues.SetValueAt(i, p->CurrentValue());
    else
      FActualPropertiesAndValues.AddOrReplaceIdentifer(p->Name(), p->CurrentValue());
  }
  // A relation must see what an earlier one in the same run has set, although the property changes
  // only in ApplySetValues. Names without a property are left out, as extra entries would break
  // the size check above.
  for (const auto& e : FSetValueList.Items())
    if (Property(e.Identifer)) FActualPropertiesAndValues.AddOrReplaceIdentifer(e.Identifer, e.Value);
}

// Hands the collected values to the properties. An empty value clears the property, and a name the
// article does not have is skipped.
void TOCDArticleParser::ApplySetValues() {
  // setting a value may run relations that refill the list
  const std::vector<TIdentiferVariantValue> items = FSetValueList.Items();
  for (const auto& e : items) {
    TOCDArticleProperty* p = Property(e.Identifer);
    if (!p) continue;
    if (e.Value.IsEmpty())
      p->ClearValue();
    else
      p->SetValue(TValueSource::pvConstraint, e.Value);
  }
}

// Links the results of all conditions of one kind, starting from true for AND and from false for
// OR. That start value is also the answer for a null object or one without such conditions. With
// the results true and false, AND gives false and OR gives true.
bool TOCDArticleParser::RunConditions(TOCD_RelObjectClass* aRelObject, const char* aTyp, bool aOperatorAND) {
  bool result = aOperatorAND;
  if (!aRelObject) return result;
  // every condition runs, without a short cut; nothing is recorded
  for (int i = 0; i < aRelObject->RelObjectCount(); ++i) {
    TOCD_RelObject* o = aRelObject->GetRelObjectByIndex(i);
    if (!IsKind(*o, aTyp, "C")) continue;
    bool r = false;
    try {
      r = Parse(o->Typ(), o->Domain(), o->Source());
    } catch (const std::exception& e) {
      LogParserError(o, e.what());
      // A failed condition does not simply count as false: the interpreter supplies the value that
      // stands in for it.
      r = fInterpreter->VResultException();
    }
    result = aOperatorAND ? (result && r) : (result || r);
  }
  return result;
}

bool TOCDArticleParser::RunConfigPreCondition(TOCD_RelObjectClass* aRelObject, bool aOperatorAND) {
  return RunConditions(aRelObject, "1", aOperatorAND);
}

// Linked by OR, so one fulfilled condition is enough, and an object without any selection
// condition yields false.
bool TOCDArticleParser::RunConfigSelCondition(TOCD_RelObjectClass* aRelObject) {
  return RunConditions(aRelObject, "2", false);
}

// Common course of actions, reactions and post reactions: values are collected in FSetValueList
// over the whole list and reach the properties only at the end. Null classes are skipped, and the
// counter may be null.
void TOCDArticleParser::RunSetRelations(const std::vector<TOCD_RelObjectClass*>& Liste, const char* aTyp,
                                        int* NumberOfRelationsExecuted) {
  FSetValueList.Clear();
  for (TOCD_RelObjectClass* cls : Liste) {
    if (!cls) continue;
    for (int i = 0; i < cls->RelObjectCount(); ++i) {
      TOCD_RelObject* o = cls->GetRelObjectByIndex(i);
      if (!IsKind(*o, aTyp, "C")) continue;
      // Repeated before each relation, because the one before may have added a value that makes a
      // recorded run outdated.
      RefreshActualValues();
      if (o->IsValid(FActualPropertiesAndValues)) {
        // an output that restricted values replays as an empty value
        for (const auto& out : o->OutputValues().Items()) FSetValueList.AddOrReplaceIdentifer(out.Identifer, out.Value);
        continue;
      }
      o->PrepareExecution();
      // The result is not looked at: a relation that failed is logged, marked as executed and
      // counted like the others. Only replayed relations stay out of the count.
      RunObject(o);
      o->SetExecuted();
      if (NumberOfRelationsExecuted) ++*NumberOfRelationsExecuted;
    }
  }
  ApplySetValues();
}

void TOCDArticleParser::RunConfigAction(const std::vector<TOCD_RelObjectClass*>& Liste,
                                        int& NumberOfRelationsExecuted) {
  RunSetRelations(Liste, "3", &NumberOfRelationsExecuted);
}

// Unlike the set relations, restrictions act on the properties at once, so a later constraint in
// the loop already meets the narrowed values.
void TOCDArticleParser::RunConfigConstraint(TOCD_RelObjectClass* aRelObject, int& NumberOfRelationsExecuted) {
  if (!aRelObject) return;
  for (int i = 0; i < aRelObject->RelObjectCount(); ++i) {
    TOCD_RelObject* o = aRelObject->GetRelObjectByIndex(i);
    if (!IsKind(*o, "4", "C")) continue;
    RefreshActualValues();
    if (o->IsValid(FActualPropertiesAndValues)) {
      // a value the constraint assigned is no restriction: it is not re-imposed
      for (const auto& out : o->OutputValues().Items())
        if (TOCDArticleProperty* p = Property(out.Identifer); p && out.IsRestriction)
          p->RestrictPropertyValues(out.ValueRestrictions);
      continue;
    }
    o->PrepareExecution();
    // Counts only runs that came out true, whereas RunSetRelations counts every run.
    if (RunObject(o)) ++NumberOfRelationsExecuted;
    o->SetExecuted();
  }
}

void TOCDArticleParser::RunConfigReAction(TOCD_RelObjectClass* aRelObject, bool Is5CFromArticle) {
  // The flag must fall back to false even on an exception, or values set by later relations would
  // be marked as coming from the article's own reaction.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{fIs5CFromArticleRunning};
  fIs5CFromArticleRunning = Is5CFromArticle;
  RunSetRelations({aRelObject}, "5", nullptr);
}

void TOCDArticleParser::RunConfigPostReAction(TOCD_RelObjectClass* aRelObject) {
  RunSetRelations({aRelObject}, "6", nullptr);
}

// Price relations work through the variant conditions they add under this Preisebene. They run on
// every call without asking IsValid, since their conditions have to be produced again each time.
void TOCDArticleParser::RunPriceAction(TOCD_RelObjectClass* aRelObject, const std::string& Preisebene) {
  fPreisebene = Preisebene;
  // ReadPropertyValue looks here first, so leftovers of an earlier run would hide the current
  // property values.
  FSetValueList.Clear();
  if (!aRelObject) return;
  for (int i = 0; i < aRelObject->RelObjectCount(); ++i) {
    TOCD_RelObject* o = aRelObject->GetRelObjectByIndex(i);
    if (IsKind(*o, "3", "P")) RunObject(o);
  }
}

// ---- interpreter events -------------------------------------------------------------

template <typename TFind>
void TOCDArticleParser::ReadPropertyValue(const std::string& Identifer, TFind&& find, TOCDValue& Value) {
  // Looks in three places: the values set in this run, then the property, then the special name
  // $BAN for the article's basic number. If none fits, Value stays empty.
  Value.Clear();
  if (const TIdentiferVariantValue* e = FSetValueList.GetByIdentifer(Identifer)) {
    Value = e->Value;
  } else if (const TOCDArticleProperty* p = find()) {
    Value = p->CurrentValue();
    // Only values of this property type are raised to upper case, for example "oak" to "OAK". A
    // pending value is returned as it was set.
    if (p->OCDProperty()->PRTyp() == "C" && !Value.IsEmpty()) Value = TOCDValue::Text(UpperCaseText(Value.ToText()));
  } else if (UpperCaseText(Identifer) == "$BAN") {
    Value = TOCDValue::Text(UpperCaseText(fOCDArticle->Get_ArticleBasicNumber()));
  }
  // Recorded even when nothing was found, because an empty input is also something the result
  // depended on.
  if (fParsingRelObject) fParsingRelObject->AddOrRefreshInputValue(Identifer, Value);
}

void TOCDArticleParser::OnGetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) {
  ReadPropertyValue(Identifer, [&] { return Property(Identifer); }, Value);
}

int TOCDArticleParser::OCDPropertyHandle(const std::string&) {
  fPropertyHandles.emplace_back();
  // The highest possible number serves as "not looked up yet", so the first read through the
  // handle fetches the property.
  fPropertyHandles.back().generation = ~std::uint64_t(0);
  return static_cast<int>(fPropertyHandles.size() - 1);
}

// Saves the search by name on repeated reads: the property found is kept until the generation of
// the property list changes. A null result is kept as well. The handle must come from
// OCDPropertyHandle, as the index is not checked.
void TOCDArticleParser::OnGetOCDPropertyValueAt(int Handle, const std::string& Identifer, TOCDValue& Value) {
  TPropertyHandle& h = fPropertyHandles[static_cast<std::size_t>(Handle)];
  ReadPropertyValue(Identifer, [&]() -> const TOCDArticleProperty* {
    const TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
    if (h.generation != props.Generation()) {
      h.property = Property(Identifer);
      h.generation = props.Generation();
    }
    return h.property;
  }, Value);
}

// Notes an assignment for ApplySetValues instead of changing the property here. Preconditions may
// not assign anything and are turned away first.
void TOCDArticleParser::OnSetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) {
  if (fParsingType == "1" && fParsingDomain == "C") return;
  if (TOCDArticleProperty* p = Property(Identifer)) {
    const TOCDValue v = ConvertForProperty(Identifer, Value);
    if (p->CanSetValue(TValueSource::pvConstraint, v)) {
      FSetValueList.AddOrReplaceIdentifer(Identifer, v);
      if (fParsingRelObject) {
        p->Add3CSetRealtion(fParsingRelObject->Name());
        fParsingRelObject->AddOrRefreshOutputValue(Identifer, v);
        // An explicit assignment ends the default state, so that OnSetDefaultPropertyValue does
        // not replace this value later.
        p->FSetBySetDefaultRelation = false;
        p->FSetBy5CFromArticle = fIs5CFromArticleRunning;
      }
    } else {
      // The property refuses the value, so the interpreter gets back the one that really holds and
      // goes on with that.
      OnGetOCDPropertyValue(Identifer, Value);
    }
    return;
  }
  // Reached only when the article has no property of that name. In a price relation the assignment
  // then adds a variant condition with factor 1.
  if (fParsingType == "3" && fParsingDomain == "P" && UpperCaseText(Identifer) == "VARCOND")
    OnSetVarCond(Value.ToText(), 1.0, false);
}

void TOCDArticleParser::OnSetDefaultPropertyValue(const std::string& Identifer, TOCDValue& Value) {
  if (fParsingType == "1" && fParsingDomain == "C") return;
  TOCDArticleProperty* p = Property(Identifer);
  if (!p || (p->OCDProperty()->PRObligatory() && p->Scope() != "R")) return;
  const TOCDValue current = p->CurrentValue();
  // A default gives way to a value that is already there. It is set only if the property is empty,
  // holds VOID or got its present value from an earlier default.
  if (!(current.IsEmpty() || current.ToText() == "VOID" || p->FSetBySetDefaultRelation)) return;
  FSetValueList.AddOrReplaceIdentifer(Identifer, ConvertForProperty(Identifer, Value));
  p->FSetBySetDefaultRelation = true;
  if (fParsingRelObject) p->Add3CSetRealtion(fParsingRelObject->Name());
}

void TOCDArticleParser::OnSetVarCond(const std::string& Name, double Factor, bool isPricingFactor) {
  static const std::string kNoRelation;
  const std::string& relation = fParsingRelObject ? fParsingRelObject->Name() : kNoRelation;
  // Most work is avoided for names without outer spaces, which are passed on without a copy.
  const bool padded = !Name.empty() && (Name.front() == ' ' || Name.back() == ' ');
  if (!padded) {
    fOCDArticle->VarConds().AddVarCond(fPreisebene, relation, Name, Factor, isPricingFactor);
    return;
  }
  std::string name = Name;
  // " A1 " becomes "A1". A name of spaces only ends up empty: the first erase removes everything
  // and the second then starts at position 0.
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  fOCDArticle->VarConds().AddVarCond(fPreisebene, relation, name, Factor, isPricingFactor);
}

void TOCDArticleParser::OnVarCondExists(const std::string& Name, bool& exists) {
  exists = fOCDArticle->VarConds().ExistVarCond(Name);
}

void TOCDArticleParser::OnMerkmalsKlasseExists(const std::string& Name, bool& exists) {
  exists = fOCDArticle->ArticleProperties().PropertyClassIndexAtClassName(Name) != nullptr;
}

void TOCDArticleParser::OnMerkmalExists(const std::string& Name, bool& exists) { exists = Property(Name) != nullptr; }

// Decides on the property itself and ignores values still waiting in FSetValueList. An unknown
// property is not specified and leaves no input behind.
void TOCDArticleParser::OnSpecified(const std::string& aProperty, bool& aSpecified) {
  const TOCDArticleProperty* p = Property(aProperty);
  if (!p) {
    aSpecified = false;
    return;
  }
  const TOCDValue current = p->CurrentValue();
  if (fParsingRelObject) fParsingRelObject->AddOrRefreshInputValue(aProperty, current);
  // A restricted property of these scopes counts as not specified even if it holds a value.
  if (p->Restricted() && (p->Scope() == "C" || p->Scope() == "RV"))
    aSpecified = false;
  else if (p->IsVOID())
    aSpecified = false;
  else
    aSpecified = !current.IsEmpty() && !current.ToText().empty();
}

void TOCDArticleParser::OnSetVisibility(const std::string& Name, bool Visibility) {
  if (TOCDArticleProperty* p = Property(Name)) p->Visibility = Visibility;
}

void TOCDArticleParser::OnValueRestriction(const std::string& Merkmal, const TOCDStringList& Values) {
  TOCDArticleProperty* p = Property(Merkmal);
  if (!p) return;
  // The restriction takes effect immediately. It is also recorded as output, so that
  // RunConfigConstraint can impose it again without running the relation.
  p->RestrictPropertyValues(Values);
  if (fParsingRelObject) fParsingRelObject->AddOrRefreshOutputValue(Merkmal, Values);
}

void TOCDArticleParser::OnUserMessage(const std::string& aMessageID) {
  const std::string text = fOCDArticle->CacheManager()->GetUserMessage(fOCDArticle->BasicCatalogXCF().SerieID,
                                                                      aMessageID, "DE");
  if (text.empty()) return;
  // The text is kept for the article in any case. The slot is called only outside a batch run,
  // where a message per article would interrupt the work.
  fOCDArticle->UserMessages().push_back(text);
  if (ConfiguratorControlSlots().UserMessage && !IterateNodes().Active) ConfiguratorControlSlots().UserMessage(text);
}

}  // namespace kelmoria::configurator
