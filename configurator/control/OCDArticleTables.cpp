// Table look-ups of the relations: pre-conditions, restrictions, price
// values and actions read value combinations of the series' external
// tables, through the manufacturer's table cache and the server.
#include <algorithm>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "ComConnection.h"
#include "OCDArticle.h"
#include "Translation.h"
#include "article_ocd.h"

namespace kelmoria::configurator {

namespace {

struct TPair {
  std::string Name, Value;
};

// Cuts at the first '=', so "A=B=C" gives name A and value "B=C". An entry without '=' becomes a
// name with an empty value and counts, like "A=", as not yet known.
TPair SplitPair(const std::string& entry) {
  const auto eq = entry.find('=');
  if (eq == std::string::npos) return {entry, {}};
  return {entry.substr(0, eq), entry.substr(eq + 1)};
}

bool SameName(const std::string& a, const std::string& b) { return UpperCaseText(a) == UpperCaseText(b); }

// The name of the first entry whose value is the text; empty when none.
std::string FindNameOfValue(const TOCDStringList& aList, const std::string& aValue) {
  for (const auto& e : aList) {
    TPair p = SplitPair(e);
    if (SameName(p.Value, aValue)) return p.Name;
  }
  return {};
}

// The value of the first entry of that name; empty when none.
std::string ValueOfName(const TOCDStringList& aList, const std::string& aName) {
  for (const auto& e : aList) {
    TPair p = SplitPair(e);
    if (SameName(p.Name, aName)) return p.Value;
  }
  return {};
}

bool HasName(const TOCDStringList& aList, const std::string& aName) {
  return std::any_of(aList.begin(), aList.end(), [&](const std::string& e) { return SameName(SplitPair(e).Name, aName); });
}

bool AnyEmptyValue(const TOCDStringList& aList) {
  return std::any_of(aList.begin(), aList.end(), [](const std::string& e) { return SplitPair(e).Value.empty(); });
}

void RemoveColumn(TOCDStringList& aList, const std::string& aColumn) {
  std::erase_if(aList, [&](const std::string& e) { return SameName(SplitPair(e).Name, aColumn); });
}

// The lower-cased table name plus a fixed suffix: "Masse" becomes "masse_tbl.csv".
std::string TableFileName(const std::string& aTableName) {
  std::string out = aTableName;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out + "_tbl.csv";
}

}  // namespace

// Collects from the last property to the first, so the result runs against the property order:
// with properties W, H the entries "W=B", "H=T" come out as "H=T", "W=B". Callers that need the
// property order walk it from the back. An entry whose name fits no property drops out.
TOCDStringList TOCDArticleParser::SortByPropertyOrder(const TOCDStringList& InferencesList) const {
  TOCDStringList out;
  TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
  for (int i = props.PropertyCountAll() - 1; i >= 0; --i) {
    const std::string& name = props.ArticlePropertyAtIndex(i)->Name();
    for (const auto& e : InferencesList)
      if (SameName(SplitPair(e).Name, name)) out.push_back(e);
  }
  return out;
}

// Looks in the cache first and asks the server on a miss. With a connection, an empty result is
// checked by querying the same column without inputs: if that finds values, the column exists and
// the empty result stands as "no combination"; if not, the nested call throws.
void TOCDArticleParser::QueryExternalTable(const TOCDStringList& ValueList, const TOCDStringList& InferencesList,
                                           TOCDStringList& aResult, const std::string& aColumn,
                                           const std::string& aTableName) {
  TOCD_CacheManager* cache = fOCDArticle->CacheManager();
  const TOCDCatalogXCFRec& rec = fOCDArticle->BasicCatalogXCF();
  TComConnection* con = cache->ComCon();
  const bool asked = con && con->Connected();
  if (!cache->GetExternalTableCacheValue(rec.SerieID, aTableName, aColumn, ValueList, InferencesList, aResult))
    AskExternalTable(ValueList, InferencesList, aResult, aColumn, aTableName);
  // nothing at all for the column means the table or the column is missing,
  // which must not pass as "no combination"
  if (!asked || !aResult.empty()) return;
  TOCDStringList any;
  // The nested call has two empty lists, so it cannot recurse again. Its values are dropped; what
  // counts is whether it throws.
  if (!ValueList.empty() || !InferencesList.empty()) {
    QueryExternalTable({}, {}, any, aColumn, aTableName);
    return;
  }
  throw EInterpreterError::External(WithArgs(_("Die Tabelle %1 (Datei %2) hat keine Zeile mit der Spalte %3."),
                                             {aTableName, TableFileName(aTableName), UpperCaseText(aColumn)}),
                                    -1);
}

void TOCDArticleParser::AskExternalTable(const TOCDStringList& ValueList, const TOCDStringList& InferencesList,
                                         TOCDStringList& aResult, const std::string& aColumn,
                                         const std::string& aTableName) {
  TOCD_CacheManager* cache = fOCDArticle->CacheManager();
  const TOCDCatalogXCFRec& rec = fOCDArticle->BasicCatalogXCF();

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria OCD external table properties";
  root.append_attribute("version") = 1;
  for (const auto& e : ValueList) {
    const TPair pair = SplitPair(e);
    // An inference entry reads property=column. With "Breite=B", a value "Breite=80" is sent as
    // element B because its name is a property; a value "B=80" already names the column and takes
    // the data type of the property Breite. Type "C" stands when no property is found.
    std::string element = pair.Name;
    if (HasName(InferencesList, pair.Name)) element = ValueOfName(InferencesList, pair.Name);
    std::string datatype = "C";
    if (const std::string bound = FindNameOfValue(InferencesList, pair.Name); !bound.empty())
      if (const TOCDArticleProperty* p = Property(bound)) datatype = p->OCDProperty()->PRTyp();
    pugi::xml_node col = root.append_child(UpperCaseText(element).c_str());
    col.append_attribute("datatype") = datatype.c_str();
    col.text().set(pair.Value.c_str());
  }
  root.append_child(UpperCaseText(aColumn).c_str());
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  std::string xml = out.str();

  TComConnection* con = cache->ComCon();
  const bool asked = con && con->Connected();
  if (asked) {
    // The request goes out as the fourth argument and the answer is read back from the same place,
    // index 3 counted from zero.
    if (auto answer = CallOCD(con, katalia::dispid::ocdGetExternalTable,
                              {rec.ManufacturerID, rec.SerieID, TableFileName(aTableName), xml}))
      xml = AnswerText(*answer, 3);
    if (!doc.load_string(xml.c_str()))
      throw EInterpreterError::External(
          WithArgs(_("Die Tabelle %1 gab keine lesbare Antwort."), {aTableName}), -1);
  }
  // The set drops duplicates and sorts as text: 80, 100, 80 become "100", "80". Callers that test
  // for a single value therefore count distinct values, not table rows.
  std::set<std::string> values;
  const std::string wanted = UpperCaseText(aColumn);
  for (pugi::xml_node c : doc.document_element().children())
    if (c.type() == pugi::node_element && c.name() == wanted)
      for (pugi::xml_node v : c.children())
        if (v.type() == pugi::node_element) values.insert(v.child_value());
  aResult.assign(values.begin(), values.end());
  cache->SetExternalTableCacheValue(rec.SerieID, aTableName, aColumn, ValueList, InferencesList, aResult);
}

// The value, converted to the property's type, goes into the list of set values in any case; the
// property's relation mark and the relation's output value are updated just while a relation
// object is being worked on.
void TOCDArticleParser::SetFromTable(TOCDArticleProperty* aProperty, const std::string& aValue) {
  const std::string& name = aProperty->Name();
  const TOCDValue v = ConvertForProperty(name, TOCDValue::Text(aValue));
  FSetValueList.AddOrReplaceIdentifer(name, v);
  if (!fParsingRelObject) return;
  aProperty->Add3CSetRealtion(fParsingRelObject->Name());
  fParsingRelObject->AddOrRefreshOutputValue(name, v);
  aProperty->FSetBySetDefaultRelation = false;
}

// The last entry is tested, the others are known inputs: with "A=1", "B=2" column B is asked for
// A=1, and the answer must contain exactly "2". An empty list leaves aResult as the caller set it.
void TOCDArticleParser::OnTablePreCondition(const std::string& TableName, const TOCDStringList& ValueList,
                                            bool& aResult) {
  if (ValueList.empty()) return;
  TOCDStringList known = ValueList;
  // A lone entry is doubled to serve as input and as tested value: "A=1" asks column A for the
  // rows with A=1.
  if (known.size() == 1) known.push_back(known.front());
  const TPair tested = SplitPair(known.back());
  known.pop_back();
  TOCDStringList result;
  QueryExternalTable(known, {}, result, tested.Name, TableName);
  aResult = std::find(result.begin(), result.end(), tested.Value) != result.end();
}

// Narrows the bound properties in property order, each by the free inputs plus the current values
// of the properties handled before it. An empty free input leaves aResult false; the first
// answered query makes it true, and an unknown property later on ends the loop without taking that
// back.
void TOCDArticleParser::OnTableRestriction(const std::string& TableName, const TOCDStringList& ValueList,
                                           const TOCDStringList& InferencesList, bool& aResult) {
  aResult = false;
  TOCDStringList values = ValueList;
  std::erase_if(values, [&](const std::string& e) { return !FindNameOfValue(InferencesList, SplitPair(e).Name).empty(); });
  if (AnyEmptyValue(values)) return;
  const TOCDStringList inferences = SortByPropertyOrder(InferencesList);
  for (int k = static_cast<int>(inferences.size()) - 1; k >= 0; --k) {
    // The property restricted on the previous pass now joins as an input. With the sorted list
    // "H=T", "W=B", W comes first; if it then stands at 80, "B=80" is added before column T is
    // asked for H.
    if (k != static_cast<int>(inferences.size()) - 1) {
      const TPair after = SplitPair(inferences[static_cast<std::size_t>(k) + 1]);
      const TOCDArticleProperty* ap = Property(after.Name);
      values.push_back(after.Value + "=" + (ap ? UpperCaseText(ap->CurrentValue().ToText()) : std::string()));
    }
    const TPair current = SplitPair(inferences[static_cast<std::size_t>(k)]);
    TOCDArticleProperty* p = Property(current.Name);
    if (!p) return;
    TOCDStringList result;
    QueryExternalTable(values, {}, result, current.Value, TableName);
    aResult = true;
    p->RestrictPropertyValues(result);
    if (fParsingRelObject) fParsingRelObject->AddOrRefreshOutputValue(p->Name(), result);
  }
}

void TOCDArticleParser::OnTablePriceAction(const std::string& TableName, const TOCDStringList& ValueList,
                                           const TOCDStringList& InferencesList, const std::string& WerteName,
                                           TOCDValue& aResult) {
  // Cleared first, so an unknown input, no match or several different values all leave the price
  // without a value.
  aResult.Clear();
  if (AnyEmptyValue(ValueList)) return;
  TOCDStringList result;
  QueryExternalTable(ValueList, InferencesList, result, WerteName, TableName);
  if (result.size() == 1) aResult = TOCDValue::Text(result.front());
}

// A self list whose length differs from the value list makes the self properties be looked up from
// the remaining columns. Otherwise the number of empty values decides: two or more go to
// TableActionSeveralUnknown, fewer lead to one query for one column.
void TOCDArticleParser::OnTableAction(const std::string& TableName, const TOCDStringList& ValueList,
                                      const TOCDStringList& InferencesList, const TOCDStringList& SelfList) {
  TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
  const TOCDStringList inferences = SortByPropertyOrder(InferencesList);
  TOCDStringList values = ValueList;
  auto bound = [&](const std::string& column) {
    const std::string name = FindNameOfValue(inferences, column);
    return name.empty() ? nullptr : props.PropertyAtFullName(name, ':');
  };
  // Reads values at the moment of the call, so the asked column must have been taken out before.
  // Unless exactly one value comes back, nothing is set.
  auto setOne = [&](const std::string& column) {
    TOCDStringList result;
    QueryExternalTable(values, inferences, result, column, TableName);
    if (result.size() != 1) return;
    if (TOCDArticleProperty* p = bound(column)) SetFromTable(p, result.front());
  };

  if (!SelfList.empty() && SelfList.size() != values.size()) {
    // The present value of a self property must not narrow its own look-up, so the columns of
    // these properties go before the first query.
    for (const auto& self : SelfList) RemoveColumn(values, ValueOfName(inferences, self));
    for (const auto& e : inferences) {
      const TPair pair = SplitPair(e);
      if (std::none_of(SelfList.begin(), SelfList.end(), [&](const std::string& s) { return SameName(s, pair.Name); }))
        continue;
      RemoveColumn(values, pair.Value);
      TOCDStringList result;
      QueryExternalTable(values, inferences, result, pair.Value, TableName);
      if (result.empty()) {
        // no combination left: the numbers the table decides are reset
        for (const auto& self : SelfList)
          if (TOCDArticleProperty* p = props.PropertyAtFullName(self, ':'); p && p->IsNumeric())
            FSetValueList.AddOrReplaceIdentifer(p->Name(), TOCDValue());
      } else if (result.size() == 1) {
        if (TOCDArticleProperty* p = bound(pair.Value)) SetFromTable(p, result.front());
      }
    }
    return;
  }

  const auto unknown = std::count_if(values.begin(), values.end(), [](const std::string& e) { return SplitPair(e).Value.empty(); });
  if (unknown >= 2) {
    TableActionSeveralUnknown(TableName, values, InferencesList);
    return;
  }
  // With "A=1", "B=" column B is asked for A=1. With "A=1", "B=2" there is no gap, so the last
  // column is the one decided: B is asked for A=1 again, its present value left out.
  std::string column;
  if (unknown == 1) {
    auto it = std::find_if(values.begin(), values.end(), [](const std::string& e) { return SplitPair(e).Value.empty(); });
    column = SplitPair(*it).Name;
    values.erase(it);
  } else if (!values.empty()) {
    column = SplitPair(values.back()).Name;
    values.pop_back();
  } else {
    return;
  }
  setOne(column);
}

// Fills the gaps in property order, each found value serving as input for the next. From "A=1",
// "B=", "C=" column B is asked for A=1; if the one answer is 5, C is asked for A=1 and B=5. No
// answer or several end the run, and values set up to then stay.
void TOCDArticleParser::TableActionSeveralUnknown(const std::string& TableName, TOCDStringList ValueList,
                                                  TOCDStringList InferencesList) {
  TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
  std::erase_if(ValueList, [](const std::string& e) { return SplitPair(e).Value.empty(); });
  // Bindings of columns with a known value are dropped, so the loop does not look them up and
  // overwrite them.
  std::erase_if(InferencesList, [&](const std::string& e) { return HasName(ValueList, SplitPair(e).Value); });
  const TOCDStringList inferences = SortByPropertyOrder(InferencesList);
  for (auto it = inferences.rbegin(); it != inferences.rend(); ++it) {
    if (AnyEmptyValue(ValueList)) return;
    const TPair pair = SplitPair(*it);
    TOCDArticleProperty* p = props.PropertyAtFullName(pair.Name, ':');
    if (!p) return;
    TOCDStringList result;
    QueryExternalTable(ValueList, inferences, result, pair.Value, TableName);
    if (result.size() != 1) return;
    ValueList.push_back(pair.Value + "=" + result.front());
    SetFromTable(p, result.front());
  }
}

}  // namespace kelmoria::configurator
