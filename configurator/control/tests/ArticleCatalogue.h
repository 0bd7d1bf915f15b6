/*
 * Builds catalogue content from small definition structs and writes it into the manufacturer
 * database. Val, Range and Prop fill the definitions, ClassXml and RelationObjectXml turn them
 * into XML, and TCatalogueWriter inserts that XML together with the article rows that refer to it
 * by number. A relation is either embedded in the class XML under its RelOb number or stored as a
 * relation object of its own, which an article names. The writer commits only when it is
 * destroyed, so its scope has to end before another connection can read the rows. BueroRecord then
 * gives the record with which such an article is opened.
 */
#pragma once
// Articles added to the fixture manufacturer KEL for the article model:
// property classes written as the catalogue's class XML, with relation
// objects on the article, on properties and on values.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "Database.h"
#include "typen_OCD.h"

namespace kelmoria::configurator::testing {

// The field order is that of the brace lists in use, such as {"3", "C", "HOCH", "ZAEHLER = ZWEITER
// + 1"}; all four are strings, so swapped fields would still compile.
struct TRelDef {
  std::string Typ, Dom, Name, Code;
};

// The defaults describe a single value: EQ with From, and no upper bound. Range replaces both
// operators.
struct TValDef {
  std::string OpFrom = "EQ", From, OpTo, To;
  bool Default = false;
  std::vector<TRelDef> Relations;  // embedded, under RelOb
  // 0 means no relation object: the relations above are then left out of the XML.
  int RelOb = 0;
  std::string Text;
};

// A property is obligatory and restrictable unless a caller switches that off. As with a value,
// its relations need a RelOb other than 0.
struct TPropDef {
  std::string Name, Typ = "C", Scope = "C";
  int Decimals = 0, Digits = 10;
  bool Obligatory = true, Restrictable = true, AddValues = false;
  std::vector<TValDef> Values;
  std::vector<TRelDef> Relations;
  int RelOb = 0;
};

// A value of a property: a single value, or one with embedded relations.
inline TValDef Val(const std::string& from, bool isDefault = false, const std::string& text = {}) {
  TValDef v;
  v.From = from;
  v.Default = isDefault;
  v.Text = text;
  return v;
}

// With relOb left at 0 the relations stay in the struct but do not reach the XML.
inline TValDef Val(const std::string& from, bool isDefault, std::vector<TRelDef> rels, int relOb = 0) {
  TValDef v = Val(from, isDefault);
  v.Relations = std::move(rels);
  v.RelOb = relOb;
  return v;
}

// An interval "from <= x <= to".
inline TValDef Range(const std::string& from, const std::string& to) {
  TValDef v;
  v.OpFrom = "GE";
  v.From = from;
  v.OpTo = "LE";
  v.To = to;
  return v;
}

inline TPropDef Prop(const std::string& name, const std::string& typ, std::vector<TValDef> values, int digits = 10) {
  TPropDef p;
  p.Name = name;
  p.Typ = typ;
  p.Values = std::move(values);
  p.Digits = digits;
  return p;
}

// Each source character is looked at once, so an ampersand written here is not escaped again.
// Quotes stay as they are, because the result is placed only between tags.
inline std::string XmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Only the code is escaped, since conditions contain comparison signs; name, type and domain go in
// as they stand and must be free of markup characters.
inline std::string RelationItems(const std::vector<TRelDef>& rels) {
  std::string x;
  for (const auto& r : rels)
    x += "<ReObI><Na>" + r.Name + "</Na><Typ>" + r.Typ + "</Typ><Dom>" + r.Dom + "</Dom><Rel><Co>" + XmlText(r.Code) +
         "</Co></Rel></ReObI>";
  return x;
}

inline std::string EmbeddedRelations(int id, const std::vector<TRelDef>& rels) {
  if (id == 0) return {};
  return "<ReOb><RoId>" + std::to_string(id) + "</RoId>" + RelationItems(rels) + "</ReOb>";
}

// Names are written unescaped and also serve as the German text; the values and their texts are
// escaped.
inline std::string ClassXml(const std::string& name, const std::vector<TPropDef>& props) {
  std::string x = "<?xml version=\"1.0\"?><XML><PropClass><ProClI><Na>" + name + "</Na><Pos>1</Pos><Text><La>DE</La><Li>" +
                  name + "</Li></Text><Pro>";
  // Positions count from 1 in vector order, so the order of props decides the order in the
  // catalogue.
  int p = 1;
  for (const auto& d : props) {
    x += "<ProI><Na>" + d.Name + "</Na><Pos>" + std::to_string(p++) + "</Pos><Typ>" + d.Typ + "</Typ><Dig>" + std::to_string(d.Digits) + "</Dig><DeDi>" +
         std::to_string(d.Decimals) + "</DeDi><Obl>" + (d.Obligatory ? "1" : "0") + "</Obl><AdVa>" +
         (d.AddValues ? "1" : "0") + "</AdVa><Res>" + (d.Restrictable ? "1" : "0") + "</Res><Sco>" + d.Scope +
         "</Sco><TeCtr>0</TeCtr><Text><La>DE</La><Li>" + d.Name + "</Li></Text>" + EmbeddedRelations(d.RelOb, d.Relations) +
         "<ProVa>";
    // Starts again at 1 for each property.
    int v = 1;
    for (const auto& val : d.Values) {
      x += "<ProVaI><Pos>" + std::to_string(v++) + "</Pos><Def>" + (val.Default ? "1" : "0") +
           "</Def><SuTxt>0</SuTxt><OpFr>" + val.OpFrom + "</OpFr><VaFr>" + XmlText(val.From) + "</VaFr><OpTo>" + val.OpTo +
           "</OpTo><VaTo>" + XmlText(val.To) + "</VaTo>" + EmbeddedRelations(val.RelOb, val.Relations) +
           "<Text><La>DE</La><Li>" + XmlText(val.Text) + "</Li></Text></ProVaI>";
    }
    x += "</ProVa></ProI>";
  }
  return x + "</Pro></ProClI></PropClass></XML>";
}

// Holds the same relation items as an embedded object, but as a document of its own for the
// RELATIONS_XML table.
inline std::string RelationObjectXml(int id, const std::vector<TRelDef>& rels) {
  return "<?xml version=\"1.0\"?><XML><RelObj><RoId>" + std::to_string(id) + "</RoId>" + RelationItems(rels) +
         "</RelObj></XML>";
}

// Writes rows into the manufacturer database of the series BUERO.
class TCatalogueWriter {
 public:
  explicit TCatalogueWriter(const std::string& file) {
    att_.Connect({file, "SYSDBA", {}, {}, "UTF8"});
    tr_ = std::make_unique<db::TTransaction>(&att_);
    tr_->Start();
  }
  // The transaction works on the attachment, so it is committed and destroyed before the
  // attachment is closed.
  ~TCatalogueWriter() {
    tr_->Commit();
    tr_.reset();
    att_.Disconnect();
  }
  // Table and columns become part of the SQL text while the values are bound: three values give
  // the marks "?, ?, ?". The values must follow the order of the columns.
  void Row(const std::string& table, const std::string& columns, std::vector<db::TValue> values) {
    std::string marks;
    for (std::size_t i = 0; i < values.size(); ++i) marks += i ? ", ?" : "?";
    db::TStatement st(tr_.get(), "insert into " + table + " (" + columns + ") values (" + marks + ")");
    for (std::size_t i = 0; i < values.size(); ++i) st.Param(i).SetValue(values[i]);
    st.Execute();
  }
  void Exec(const std::string& sql) {
    db::TStatement st(tr_.get(), sql);
    st.Execute();
  }
  // An article of the series BUERO with its classes in the order given.
  void Article(int counter, const std::string& id, int relOb, const std::vector<int>& classes) {
    // The short text is linked by a derived key: article 10 refers to KT10, and the next insert
    // stores its text under that key.
    Row("ARTICLE",
        "ARTICLEID_COUNTER, SERIES_COUNTER, ARTICLEID, ARTICLETYPE, LONGTEXTID, RELOBJID, FASTSUPPLY, ORDERUNIT, "
        "SCHEMEID, SHORTTEXTID",
        {counter, 1, id, "P", db::TValue{}, relOb, "0", "ST", db::TValue{}, "KT" + std::to_string(counter)});
    Row("ARTSHORTTEXT2", "TEXTID, SERIES_COUNTER, LANGUAGE, SCOPE, LINENR, TEXTLINE",
        {"KT" + std::to_string(counter), 1, "DE", "C", 1, "Artikel " + id});
    int pos = 1;
    for (int c : classes)
      Row("PROPCLASS_TO_ART", "PROPERTYCLASSID_COUNTER, ARTICLEID_COUNTER, PROPERTYCLASS_POSITION", {c, counter, pos++});
  }
  void Class(int counter, const std::string& name, const std::string& xml) {
    // The class XML is stored as plain text, unlike the relation objects below, which are
    // compressed first.
    Row("PROPCLASS", "PROPERTYCLASSID_COUNTER, SERIES_COUNTER, NAME, RELOBJID, PCXML", {counter, 1, name, 0, xml});
  }
  void Relations(int id, const std::vector<TRelDef>& rels) {
    const std::string z = katalia::fixture::CompressedCp1252(RelationObjectXml(id, rels));
    Row("RELATIONS_XML", "SERIES_COUNTER, RELOBJID, XML", {1, id, db::TBytes(z.begin(), z.end())});
  }

 private:
  db::TAttachment att_;
  std::unique_ptr<db::TTransaction> tr_;
};

// The catalogue record of an article of the fixture series BUERO.
inline TOCDCatalogXCFRec BueroRecord(const std::string& id, const std::string& variant = {}) {
  TOCDCatalogXCFRec rec;
  rec.XCFArticleID = id;
  rec.ManufacturerID = "KEL";
  rec.SerieID = "BUERO";
  rec.XCFVariant_ID = variant;
  return rec;
}

// For a benchmark: the catalogue fixture in a new temporary folder (its
// registry and lock beside it); the manufacturer database's path. The
// configurator reads the series version as a whole number.
inline std::string InstallBenchmarkCatalogue(const char* aFolderTemplate) {
  // mkdtemp replaces the XXXXXX in place, so it needs a writable copy of the template.
  std::string tmpl = aFolderTemplate;
  std::filesystem::path root = ::mkdtemp(tmpl.data());
  ::setenv("KELMORIA_REGISTRY_ROOT", (root / "registry").c_str(), 1);
  // A lock folder that is already set is kept, whereas the registry root is replaced in any case.
  if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
  katalia::fixture::InstallCatalogueFixture(root / "daten");
  const std::string file = (root / "daten" / "ocd" / "kel.fdb").string();
  // The temporary writer is destroyed at the end of this statement, so the update is committed
  // before the path is returned.
  TCatalogueWriter(file).Exec("update SERIES set SVERSION = SERIES_COUNTER");
  return file;
}

}  // namespace kelmoria::configurator::testing
