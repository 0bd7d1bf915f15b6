/*
 * Answers the relation interpreter's callbacks from maps, sets and preset results that a test
 * fills before the run, and writes what the interpreter does as text lines in call order. Property
 * writes go only into Log, never into Props, so a value one relation sets is not read back by a
 * later one. The derived hosts override single answers and call the base for the underlying one,
 * so they work on the same Props and Log.
 */
#pragma once
// A small article for relation tests: properties by upper-cased name, and
// a log of every effect a relation has on it.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OCDInterpreter.h"

namespace kelmoria::configurator::testing {

// "E", "I:5", "I8:0", "D:1.5", "B:True", "T:ABC", "S:3"
inline std::string Describe(const TOCDValue& v) {
  // The prefix keeps apart kinds whose texts can look the same: 5 is "I:5" as Integer but "I8:5"
  // as SmallInt.
  switch (v.Kind()) {
    case TOCDValueKind::Empty: return "E";
    case TOCDValueKind::Integer: return "I:" + v.ToText();
    case TOCDValueKind::SmallInt: return "I8:" + v.ToText();
    case TOCDValueKind::Decimal: return "D:" + v.ToText();
    case TOCDValueKind::Boolean: return "B:" + v.ToText();
    case TOCDValueKind::Text: return "T:" + v.TextValue();
    case TOCDValueKind::Set: return "S:" + v.ToText();
  }
  return "?";
}

inline std::string Join(const TOCDStringList& list) {
  std::string out = "[";
  // Elements are joined without quotes: a and b give "[a,b]", an empty list gives "[]".
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
  return out + "]";
}

class TTestHost : public IOCDInterpreterHost {
 public:
  // Keys must be stored upper-cased, since lookups go through Key: an entry under "Width" is never
  // found, one under "WIDTH" answers for every spelling.
  std::map<std::string, TOCDValue> Props;
  // Looked up exactly as spelled, as VarConds is, without the folding that property names get.
  std::set<std::string> Classes;
  std::set<std::string> VarConds;
  TOCDValue PriceTableResult;
  bool TableRestrictionResult = true;
  bool PreConditionResult = true;
  std::function<void(const std::string&)> OnRestriction;  // may run further relations
  std::vector<std::string> Log;

  static std::string Key(const std::string& name) { return UpperCaseText(name); }

  std::string LogText() const {
    std::string out;
    for (std::size_t i = 0; i < Log.size(); ++i) out += (i ? " | " : "") + Log[i];
    return out;
  }

  void OnGetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) override {
    const auto it = Props.find(Key(Identifer));
    // An unknown name overwrites the caller's value with an empty one instead of leaving it as it
    // was.
    Value = it == Props.end() ? TOCDValue() : it->second;
  }
  void OnSetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) override {
    Log.push_back("set " + Identifer + "=" + Value.ToText());
  }
  void OnSetDefaultPropertyValue(const std::string& Identifer, TOCDValue& Value) override {
    Log.push_back("default " + Identifer + "=" + Value.ToText());
  }
  void OnSpecified(const std::string& aProperty, bool& aSpecified) override {
    const auto it = Props.find(Key(aProperty));
    // Being present is not enough: an entry with an empty value exists for OnMerkmalExists but is
    // not specified.
    aSpecified = it != Props.end() && !it->second.IsEmpty();
  }
  void OnMerkmalExists(const std::string& Name, bool& exists) override { exists = Props.count(Key(Name)) > 0; }
  void OnMerkmalsKlasseExists(const std::string& Name, bool& exists) override {
    Log.push_back("class? " + Name);
    exists = Classes.count(Name) > 0;
  }
  void OnTablePreCondition(const std::string& TableName, const TOCDStringList& ValueList, bool& aResult) override {
    Log.push_back("precondition " + TableName + " " + Join(ValueList));
    aResult = PreConditionResult;
  }
  void OnTableAction(const std::string& TableName, const TOCDStringList& ValueList,
                     const TOCDStringList& InferencesList, const TOCDStringList& SelfList) override {
    Log.push_back("table " + TableName + " " + Join(ValueList) + " " + Join(InferencesList) + " " + Join(SelfList));
  }
  void OnTablePriceAction(const std::string& TableName, const TOCDStringList& ValueList,
                          const TOCDStringList& InferencesList, const std::string& WerteName,
                          TOCDValue& aResult) override {
    Log.push_back("pricetable " + TableName + " " + Join(ValueList) + " " + Join(InferencesList) + " " + WerteName);
    aResult = PriceTableResult;
  }
  void OnTableRestriction(const std::string& TableName, const TOCDStringList& ValueList,
                          const TOCDStringList& InferencesList, bool& aResult) override {
    Log.push_back("tablerestriction " + TableName + " " + Join(ValueList) + " " + Join(InferencesList));
    aResult = TableRestrictionResult;
  }
  void OnValueRestriction(const std::string& Merkmal, const TOCDStringList& Values) override {
    Log.push_back("restrict " + Merkmal + " " + Join(Values));
    // Runs after the entry is logged, so entries of relations started here follow the restriction
    // that caused them.
    if (OnRestriction) OnRestriction(Merkmal);
  }
  void OnSetVarCond(const std::string& Name, double Factor, bool isPricingFactor) override {
    Log.push_back("varcond " + Name + " " + FormatGeneral(Factor) + (isPricingFactor ? " true" : " false"));
  }
  void OnVarCondExists(const std::string& Name, bool& exists) override { exists = VarConds.count(Name) > 0; }
  void OnUserMessage(const std::string& aMessageID) override { Log.push_back("message " + aMessageID); }
  void OnSetVisibility(const std::string& Name, bool Visibility) override {
    Log.push_back("visibility " + Name + (Visibility ? " true" : " false"));
  }
};

// The same article answering compiled reads by handle: a handle is the
// name's place in the order first asked; Handles counts the questions.
class THandleHost : public TTestHost {
 public:
  std::vector<std::string> Names;
  int HandleQuestions = 0;

  int OCDPropertyHandle(const std::string& Identifer) override {
    ++HandleQuestions;
    // Names are appended without a search, so asking B, H, B hands out 0, 1, 2 and a repeated
    // question shows as an extra entry.
    Names.push_back(Identifer);
    return static_cast<int>(Names.size() - 1);
  }
  void OnGetOCDPropertyValueAt(int Handle, const std::string& Identifer, TOCDValue& Value) override {
    // Callers have to pass an empty value; a breach is logged rather than thrown, so it shows when
    // the log is compared.
    if (!Value.IsEmpty()) Log.push_back("value not empty on entry");
    // at() throws for a handle never given out, so the plain index below is reached only with a
    // valid one.
    if (Names.at(static_cast<std::size_t>(Handle)) != Identifer) Log.push_back("handle of another name");
    TTestHost::OnGetOCDPropertyValue(Names[static_cast<std::size_t>(Handle)], Value);
  }
};

// Answers "specified" with the opposite of what the value says, so a test
// sees whether a form asks the host or looks at the value.
class TContraryHost : public TTestHost {
 public:
  void OnSpecified(const std::string& aProperty, bool& aSpecified) override {
    // The base answer is taken first and then flipped: a property holding 5 still reads as 5 but
    // is reported as not specified.
    TTestHost::OnSpecified(aProperty, aSpecified);
    aSpecified = !aSpecified;
  }
};

}  // namespace kelmoria::configurator::testing
