/*
 * Turns the article's stored ODB documents into evaluated 2D and 3D XML. BuildODBXML first has the
 * article-to-type map read, which fills the parameter sets and the lists of source documents, then
 * walks the first document of each kind and replaces its expressions by their results. Each
 * expression runs through the one TODBParser, whose interpreter calls back for variables and
 * function sources; those callbacks reach this same object again through the article. Manufacturer
 * and series are shared state: each reference in the map may change them, and later references and
 * function lookups use what was set last. The article's load status keeps a map that was read from
 * being requested again.
 */
#include "OCDArticleGraphicODB.h"
#include "TreeViewManagerOCD.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <algorithm>
#include <clocale>
#include <sstream>

#include "ComConnection.h"
#include "OCDArticle.h"
#include "OCDCacheManager.h"
#include "OCDParser.h"
#include "TextCodec.h"
#include "Translation.h"
#include "convert_OCD.h"
#include "zqUtils.h"

namespace kelmoria::configurator {

namespace {

std::vector<std::string> SplitAtComma(std::string_view text) {
  std::vector<std::string> items;
  ExtractStringsQuoted(",", "", text, items);
  return items;
}

std::string Trim(std::string s) {
  // A text of nothing but blanks, tabs and line breaks has no first position and comes back empty.
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The text with one enclosing pair of q removed and the doubled inner ones
// made single.
std::string Unquoted(const std::string& s, char q) {
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (s.size() < 2 || s.front() != q || s.back() != q) return s;
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    out += s[i];
    // Skips the second of two quotes: 'a''b' becomes a'b. The bound i + 2 leaves the closing quote
    // out, so it is never taken as the partner of the quote before it.
    if (s[i] == q && i + 2 < s.size() && s[i + 1] == q) ++i;
  }
  return out;
}

// Picks the graphic's name out of an expression result. ParseOFML ends the lines of a longer
// result with CR LF, so the CR is cut before the empty test; "a\r\nb\r\n" gives "B". Text without
// a filled line gives an empty name.
std::string LastLineUpper(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) last = line;
  }
  return UpperCaseText(last);
}

// Without indentation; a declaration only when the document had one.
std::string Written(const pugi::xml_document& doc) {
  std::ostringstream out;
  // format_no_declaration only stops pugixml from adding a declaration of its own; one that
  // ParseDocument kept as a node is still written.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

std::string Md5OfAnsi(const std::string& utf8) {
  std::string ansi;
  char32_t bad = 0;
  // Text with a character outside code page 1252 is hashed as its UTF-8 bytes instead, so a hash
  // always results.
  if (Utf8ToCp1252(utf8, ansi, bad) != TCp1252Result::Ok) ansi = utf8;
  QByteArray hash = QCryptographicHash::hash(QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size())),
                                             QCryptographicHash::Md5);
  return hash.toHex().toStdString();
}

void ParseDocument(pugi::xml_document& doc, const std::string& text, const char* what) {
  // parse_declaration is not part of parse_default; without it the document's XML declaration
  // would be lost and Written could not give it back.
  pugi::xml_parse_result r = doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration);
  if (!r) throw EOCDArticleError(WithArgs(_("Das ODB-Dokument %1 ist nicht lesbar: %2"), {what, r.description()}));
}

// Replaces the element's text and leaves its child elements in place, which the callers that also
// append children depend on.
void SetValue(pugi::xml_node e, const std::string& v) { e.text().set(v.c_str()); }

}  // namespace

// ---- parameters ------------------------------------------------------------

void TODBParams::ReadFromXML(const pugi::xml_node& aNode) {
  for (pugi::xml_node p : aNode.children()) {
    if (p.type() != pugi::node_element) continue;
    const std::string pattern = p.child_value("odbvar");
    const std::string list = p.child_value("odbpar");
    if (list.empty()) continue;
    TSet set{pattern, {}};
    for (const auto& item : SplitAtComma(list)) {
      const auto eq = item.find('=');
      if (eq == std::string::npos) continue;
      // Inserting at the front lets the last of several equal names win: "a=1,a=3" is stored as
      // a=3, a=1, and the lookup stops at 3. The split is at the first "=", so a value may itself
      // contain one.
      set.Items.emplace(set.Items.begin(), Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)));
    }
    fSets.push_back(std::move(set));
  }
}

// The sets are tried in the order they were read and the first matching pattern decides alone: if
// the name is not in its list the result is empty, even when a later pattern has it. "AB?1"
// matches "ABX12"; a code shorter than the pattern never matches, and an empty pattern matches
// every code.
TOCDValue TODBParams::GetODBParam(const std::string& aArticleVar, const std::string& aParamName) const {
  for (const auto& set : fSets) {
    const std::string& p = set.Pattern;
    bool match = aArticleVar.size() >= p.size();
    for (std::size_t i = 0; match && i < p.size(); ++i) match = p[i] == '?' || p[i] == aArticleVar[i];
    if (!match) continue;
    const std::string wanted = UpperCaseText(aParamName);
    for (const auto& [name, value] : set.Items) {
      if (UpperCaseText(name) != wanted) continue;
      // A quote anywhere makes the value text before the number test, so '12' stays the text 12
      // while a bare 12 becomes a number.
      if (value.find_first_of("'\"") != std::string::npos) return TOCDValue::Text(Unquoted(Unquoted(value, '\''), '"'));
      double number = 0;
      const char separator = *std::localeconv()->decimal_point;
      if (ParseDecimal(value, separator, number)) return TOCDValue::Decimal(number);
      return TOCDValue::Text(value);
    }
    return {};
  }
  return {};
}

// ---- one expression --------------------------------------------------------

TODBParser::TODBParser(TOCDArticle* aOCDArticle) : fOCDArticle(aOCDArticle) {
  // Both callbacks capture this, so the parser has to stay at its address for as long as its
  // interpreter is used; a copy would still call back into the original object.
  fOFMLInterpreter.SetOnGetVarValue([this](const std::string& n, TOCDValue& v) { GetVariableValue(n, v); });
  fOFMLInterpreter.SetOnGetFunction([this](const std::string& n, std::string& s) { GetFunctionSource(n, s); });
}

std::optional<std::string> TODBParser::ParseOFML(const std::string& aFunction, bool aIsMaterial) {
  if (aFunction.empty()) return std::nullopt;
  // These literals skip the interpreter, in material mode too, where they come back without a
  // layer part.
  if (aFunction == "0" || aFunction == "1" || aFunction == "top") return aFunction;
  std::vector<std::string> lines;
  // One interpreter serves all expressions, so the stack of the previous run is cleared and the
  // material mode set anew before each run.
  fOFMLInterpreter.ClearStack();
  fOFMLInterpreter.SetIsMaterial(aIsMaterial);
  fOFMLInterpreter.SetSource(aFunction);
  try {
    fOFMLInterpreter.Run(lines);
  } catch (const std::exception&) {
    auto& errors = fOCDArticle->ParserErrors();
    errors.push_back(std::string(60, '-'));
    errors.push_back(_("ODB Parser Error !!!!"));
    errors.push_back(_("Code: ") + aFunction);
    ++fOCDArticle->fErrorCountParser;
    // Drops what the run had put out before it failed, so that no partial result reaches the
    // document. The evaluation of the other expressions goes on.
    lines.clear();
  }
  std::optional<std::string> result;
  if (lines.size() == 1) {
    result = lines[0];
  } else if (lines.size() > 1) {
    std::string joined;
    for (const auto& l : lines) joined += l + "\r\n";
    result = joined;
  }
  if (!aIsMaterial) return result;
  const std::string text = result.value_or("");
  const std::string& layer = fOFMLInterpreter.VResultLayer();
  // Without a layer, one is formed from the material: "m" gives "m,NOLAYERm". EvaluateMaterial
  // takes the last item as the layer.
  if (layer.empty() && !text.empty()) return text + ",NOLAYER" + text;
  if (!layer.empty()) return text + "," + layer;
  return std::string();
}

// Looks in the type map's parameters first and in the article's properties second. If neither
// knows the name, the value keeps what the parameter lookup gave.
void TODBParser::GetVariableValue(const std::string& aName, TOCDValue& aValue) {
  TOCDArticleGraphicODB& graphic = fOCDArticle->GraphicODB();
  // the patterns of the type map are written for the final article code
  aValue = graphic.GetODBParam(fOCDArticle->ARScheme().ArticleScheme(), aName);
  // A parameter that is 0 or an empty text counts as not given, so it cannot override a property
  // of the same name.
  const bool none = aValue.IsEmpty() || (aValue.IsText() && aValue.TextValue().empty()) ||
                    (aValue.IsNumeric() && aValue.ToDouble() == 0.0);
  if (!none) return;
  TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
  const int index = props.PropertyIndexAtNameLikeODB(aName);
  if (index < 0) return;
  TOCDArticleProperty* p = props.ArticlePropertyAtIndex(index);
  // A restricted property yields no value at all, not its current one.
  if (p->Restricted()) {
    aValue = {};
    return;
  }
  aValue = p->CurrentValue();
  if (p->IsNumeric()) {
    double d = 0;
    // A numeric property always reaches the expression as a number; a value that cannot be
    // converted counts as 0.
    try {
      d = aValue.ToDouble();
    } catch (const std::exception&) {
      d = 0;
    }
    aValue = TOCDValue::Decimal(d);
    return;
  }
  // Only database values that begin with a digit get the series' prefix: with a prefix "P", "120"
  // becomes "P120", while "A20" stays as it is.
  const TOCDArticlePropertyValue* current = p->GetCurrentPropertyValue();
  const std::string text = aValue.ToText();
  if (current && current->PVTyp() == TPropertyValueTyp::pvFromDatabase && !text.empty() && text[0] >= '0' &&
      text[0] <= '9')
    aValue = TOCDValue::Text(
        fOCDArticle->CacheManager()->GetODBPropValuePrefix(fOCDArticle->BasicCatalogXCF().SerieID) + text);
}

void TODBParser::GetFunctionSource(const std::string& aName, std::string& aSource) {
  const TOCDArticleGraphicODB& graphic = fOCDArticle->GraphicODB();
  // Manufacturer and series are read at the time of the call, so functions are looked up for the
  // last reference AddODBReference accepted, not necessarily for the article's own series.
  aSource = fOCDArticle->CacheManager()->GetODBFunction(graphic.ODBManu(), graphic.ODBSerie(), aName);
}

// ---- the article's graphics ------------------------------------------------

TOCDArticleGraphicODB::TOCDArticleGraphicODB(TOCDArticle* aArticle)
    : fParentArticle(aArticle),
      fODBParser(aArticle),
      fODBManu(aArticle->BasicCatalogXCF().ManufacturerID),
      fODBSerie(aArticle->BasicCatalogXCF().SerieID),
      fTreeViewManager(std::make_unique<TOCDArticleGraphicODBTreeViewManager>(this)) {}

TOCDArticleGraphicODB::~TOCDArticleGraphicODB() = default;

// No result or an empty one is not zero, so an element whose existence expression is empty or
// failed to run stays in the drawing. "0.00" counts as zero.
bool TOCDArticleGraphicODB::IsZero(const std::optional<std::string>& aResult) {
  if (!aResult || aResult->empty()) return false;
  double d = 0;
  if (!ParseDecimal(Trim(*aResult), '.', d))
    throw EOCDArticleError(WithArgs(_("Der ODB-Ausdruck ergibt keine Zahl: %1"), {aResult->substr(0, 80)}));
  return d == 0.0;
}

void TOCDArticleGraphicODB::BuildODBXML(std::string& a2D, std::string& a3D) {
  // Both outputs are emptied first, so a caller's old text does not survive when the article has
  // no document or loading throws.
  a2D.clear();
  a3D.clear();
  LoadArticleTypeMap();
  if (!fODB2D.empty()) a2D = Evaluate2D(fODB2D.front());
  if (!fODB3D.empty()) a3D = Evaluate3D(fODB3D.front());
}

// False means only that there is no connection. If the commercial data cannot be loaded the result
// is true, but the status stays as it was and the next call tries again.
bool TOCDArticleGraphicODB::LoadArticleTypeMap() {
  TOCD_CacheManager* cache = fParentArticle->CacheManager();
  if (!cache->ComCon()) return false;
  if (fParentArticle->LoadStatus() >= TOCDArticleLoadStatus::lsoGraphic || !fParentArticle->LoadCommercial())
    return true;
  const TOCDCatalogXCFRec& rec = fParentArticle->BasicCatalogXCF();
  std::optional<rpc::TRpcAnswer> answer;
  try {
    answer = CallOCD(cache->ComCon(), katalia::dispid::odbGetArticle2TypeMap,
                     {rec.ManufacturerID, rec.SerieID, rec.XCFArticleID, rpc::TRpcValue{}});
  } catch (const std::exception& e) {
    throw EOCDArticleError(WithArgs(_("Artikel %1: %2"), {rec.XCFArticleID, e.what()}));
  }
  // The map comes back in the place of the empty fourth argument, hence index 3.
  const std::string map = answer ? AnswerText(*answer, 3) : std::string();
  if (!map.empty()) {
    pugi::xml_document doc;
    ParseAnswer(doc, map, "odbGetArticle2TypeMap");
    for (pugi::xml_node p : doc.document_element().children("odba2pI")) fODBParams.ReadFromXML(p);
    for (pugi::xml_node t : doc.document_element().children("odba2tI")) {
      const std::string reference = t.child_value("OdbNa");
      const convert_OCD::TColonPath type = convert_OCD::SplitColonPath(t.child_value("OdbUk"));
      if (type.Third != "XOIANYARTICLE") AddODBReference(reference);
    }
  }
  // Reached only when everything above went through; an exception leaves the status unset. An
  // answer without a map also counts as loaded and is not requested again.
  fParentArticle->SetLoadStatus(TOCDArticleLoadStatus::lsoGraphic);
  return true;
}

// Parts left out are taken from the reference before. After "ABX:S1:D1" the manufacturer is "AB",
// unless "ABX" is the cache's short name, and the series "S1"; "::D2" is then looked up under
// both. A reference without a name returns before it changes anything.
void TOCDArticleGraphicODB::AddODBReference(const std::string& aReference) {
  const convert_OCD::TColonPath path = convert_OCD::SplitColonPath(aReference);
  std::string m = path.First, s = path.Second;
  const std::string& n = path.Third;
  if (n.empty()) return;
  TOCD_CacheManager* cache = fParentArticle->CacheManager();
  if (m.empty()) m = fODBManu;
  // The short name is tested before the trailing "X" is cut, so a short name of three characters
  // ending in "X" is still recognised and replaced by the cache's manufacturer id.
  if (UpperCaseText(m) == UpperCaseText(cache->ManfacturerRec()->ManufacturerShort))
    m = cache->ManufacturerID();
  else if (m.size() == 3 && m[2] == 'X')
    m.pop_back();
  fODBManu = m;
  if (!s.empty())
    fODBSerie = s;
  else
    s = fODBSerie;
  if (const pugi::xml_document* functions = cache->GetODBFunctionsXML(m, fODBSerie)) {
    std::ostringstream out;
    functions->save(out, "", pugi::format_raw | pugi::format_no_declaration);
    fFunctionsXML = out.str();
  }
  std::string d2, d3;
  cache->GetODB2D3D(m, s, n, d2, d3);
  // The order of the references matters, because BuildODBXML evaluates only the first entry of
  // each list.
  if (!d2.empty()) fODB2D.push_back(d2);
  if (!d3.empty()) fODB3D.push_back(d3);
}

std::string TOCDArticleGraphicODB::GraphicVersion(const std::string& aManu, const std::string& aSerie,
                                                  const std::string& aName, const char* aType) {
  TComConnection* con = fParentArticle->CacheManager()->ComCon();
  std::optional<rpc::TRpcAnswer> answer;
  try {
    answer = CallOCD(con, katalia::dispid::odbGraphicVersion, {aManu, aSerie, aName, std::string(aType), rpc::TRpcValue{}});
  } catch (const std::exception& e) {
    throw EOCDArticleError(WithArgs(_("Artikel %1: %2"), {fParentArticle->BasicCatalogXCF().XCFArticleID, e.what()}));
  }
  return answer ? AnswerText(*answer, 4) : std::string();
}

// ---- 2D --------------------------------------------------------------------

std::string TOCDArticleGraphicODB::Evaluate2D(const std::string& aDocument) {
  pugi::xml_document doc;
  ParseDocument(doc, aDocument, "2D");
  pugi::xml_node root = doc.document_element();
  pugi::xml_node only;
  // Only a root with exactly one child element is evaluated, starting at that element's children;
  // any other document is written back with its expressions unchanged.
  int elements = 0;
  for (pugi::xml_node c : root.children())
    if (c.type() == pugi::node_element) ++elements, only = c;
  if (elements == 1)
    for (pugi::xml_node c : only.children())
      if (c.type() == pugi::node_element) Evaluate2DElement(c);
  std::string result = Written(doc);
  fDebugXML2DParseHash = Md5OfAnsi(result);
  return result;
}

void TOCDArticleGraphicODB::Evaluate2DElement(pugi::xml_node aElement) {
  pugi::xml_node child;
  for (pugi::xml_node c : aElement.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string name = c.name();
    if (name == "OVi") {
      // A hidden element is marked "0" and left at once: its remaining attributes and nested
      // elements keep their expressions. Unlike in 3D, it is not removed afterwards.
      if (IsZero(fODBParser.ParseOFML(c.child_value(), false))) {
        SetValue(c, "0");
        return;
      }
      SetValue(c, "");
    } else if (name == "OxO" || name == "OyO" || name == "ORo" || name == "OxS" || name == "OyS") {
      SetValue(c, Text(c.child_value()));
    } else if (name == "OCrI") {
      std::string graphicName, manu, serie;
      pugi::xml_node version;
      // The loop below appends ICt elements to the same parent, so the original children are
      // collected first.
      std::vector<pugi::xml_node> items;
      for (pugi::xml_node g : c.children())
        if (g.type() == pugi::node_element) items.push_back(g);
      for (pugi::xml_node g : items) {
        const std::string gn = g.name();
        if (gn == "OCr") {
          const std::string text = Text(g.child_value());
          SetValue(c.append_child("ICt"), text);
          if (!text.empty()) graphicName = LastLineUpper(text);
        } else if (gn == "EgmsI") {
          version = g.child("EVe");
          manu = g.child_value("EMf");
          serie = g.child_value("ESe");
        }
      }
      // Done after the loop because the name comes from OCr and the version element from EgmsI, in
      // either order. A version already filled in is kept and saves the server call.
      if (version && std::string(version.child_value()).empty())
        SetValue(version, GraphicVersion(manu, serie, graphicName, "QVX2"));
    } else if (name == "child") {
      child = c;
    }
  }
  // Nested elements come last, so an OVi that follows them in the document can still hide them.
  if (child)
    for (pugi::xml_node c : child.children())
      if (c.type() == pugi::node_element) Evaluate2DElement(c);
}

// ---- 3D --------------------------------------------------------------------

std::string TOCDArticleGraphicODB::Evaluate3D(const std::string& aDocument) {
  pugi::xml_document doc;
  ParseDocument(doc, aDocument, "3D");
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node c : root.children())
    if (c.type() == pugi::node_element) Evaluate3DElement(c);
  // Removal is a second pass, as it relies on the OEx marks the first one wrote and would
  // otherwise take away nodes still being walked.
  for (pugi::xml_node c : root.children())
    if (c.type() == pugi::node_element) PruneNonExisting(c);
  std::string result = Written(doc);
  fDebugXML3DParseHash = Md5OfAnsi(result);
  return result;
}

// Descends until it meets an odb3dI, which holds the attributes of the element around it.
void TOCDArticleGraphicODB::Evaluate3DElement(pugi::xml_node aElement) {
  for (pugi::xml_node c : aElement.children()) {
    if (c.type() != pugi::node_element) continue;
    if (std::string(c.name()) != "odb3dI") {
      Evaluate3DElement(c);
      continue;
    }
    for (pugi::xml_node g : c.children()) {
      if (g.type() != pugi::node_element) continue;
      const std::string name = g.name();
      if (name == "OEx") {
        const std::string v = g.child_value();
        // "TOP" is treated as not existing without being evaluated. The return also skips the
        // remaining siblings of this odb3dI; when it is its parent's first element,
        // PruneNonExisting removes that parent with all of them.
        if (v == "TOP" || IsZero(fODBParser.ParseOFML(v, false))) {
          SetValue(g, "0");
          return;
        }
        SetValue(g, "");
      } else if (name == "OxO" || name == "OyO" || name == "OzO" || name == "OxR" || name == "OyR" || name == "OzR") {
        SetValue(g, Text(g.child_value()));
      } else if (name == "OCrI") {
        std::string graphicName, manu, serie;
        pugi::xml_node version;
        std::vector<pugi::xml_node> items;
        for (pugi::xml_node h : g.children())
          if (h.type() == pugi::node_element) items.push_back(h);
        for (pugi::xml_node h : items) {
          const std::string hn = h.name();
          if (hn == "OCr") {
            const std::string v = h.child_value();
            // These three csg keywords are taken over literally instead of being run as
            // expressions.
            const std::string text = v == "diff csg" || v == "union csg" || v == "inter csg" ? v : Text(v);
            SetValue(g.append_child("ICt"), text);
            // Unlike in 2D, an empty text also clears the name, so the last OCr alone decides
            // which graphic's version is requested.
            graphicName = LastLineUpper(text);
          } else if (hn == "ImpI") {
            version = h.child("IpV");
            manu = h.child_value("IMf");
            serie = h.child_value("ISe");
          }
        }
        if (version && std::string(version.child_value()).empty())
          SetValue(version, GraphicVersion(manu, serie, graphicName, "QVX3"));
      } else if (name == "OMa") {
        EvaluateMaterial(g);
      }
    }
  }
}

// Reads "material,options,layer". "M:S:12-3,ROTATE 0 90 0,L1" gives OMaB "M:S:12_3", OMRx 0, OMRy
// 90, OMRz 0, OMaL "L1" and the element text "M:S:12_3;L1".
void TOCDArticleGraphicODB::EvaluateMaterial(pugi::xml_node aElement) {
  const std::string text = fODBParser.ParseOFML(aElement.child_value(), true).value_or("");
  std::vector<std::string> items = SplitAtComma(text);
  if (items.empty()) return;
  convert_OCD::TColonPath path = convert_OCD::SplitColonPath(items[0]);
  // Hyphens become underscores only in a third part that begins with a digit; "oak-1" stays as it
  // is.
  if (!path.Third.empty() && path.Third[0] >= '0' && path.Third[0] <= '9' &&
      path.Third.find('-') != std::string::npos) {
    std::replace(path.Third.begin(), path.Third.end(), '-', '_');
    items[0] = convert_OCD::JoinColonPath(path.First, path.Second, path.Third);
  }
  SetValue(aElement.append_child("OMaB"), items[0]);
  // The bound leaves out the last item, which is the layer and not an option.
  for (std::size_t i = 1; i + 1 < items.size(); ++i) {
    const std::string item = UpperCaseText(Trim(items[i]));
    if (item.rfind("ROTATE", 0) == 0) {
      std::vector<std::string> parts;
      ExtractStringsQuoted(" ", "", item, parts);
      // The keyword and exactly three values are needed; otherwise no rotation is written.
      if (parts.size() == 4) {
        SetValue(aElement.append_child("OMRx"), parts[1]);
        SetValue(aElement.append_child("OMRy"), parts[2]);
        SetValue(aElement.append_child("OMRz"), parts[3]);
      }
    } else if (item.rfind("AUTO", 0) == 0) {
      SetValue(aElement.append_child("OMRA"), item);
    }
  }
  // With a single item there is no layer, and the element's text remains the expression.
  if (items.size() >= 2) {
    SetValue(aElement, items[0] + ";" + items.back());
    SetValue(aElement.append_child("OMaL"), items.back());
  }
}

void TOCDArticleGraphicODB::PruneNonExisting(pugi::xml_node aElement) {
  // Collected beforehand so that removing a child does not disturb the walk.
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node c : aElement.children())
    if (c.type() == pugi::node_element) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    pugi::xml_node c = *it;
    if (std::string(c.name()) == "odb3dI") continue;
    pugi::xml_node first = c.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (!first) continue;
    // Only an element whose first child element is an odb3dI can be removed or searched further;
    // the walk ends at all others.
    if (std::string(first.name()) != "odb3dI") continue;
    // Compares with the exact text Evaluate3DElement writes; an existing element has an empty OEx
    // by now. Removal takes the whole subtree along, so nested elements need no test of their own.
    if (std::string(first.child_value("OEx")) == "0")
      aElement.remove_child(c);
    else
      PruneNonExisting(c);
  }
}

}  // namespace kelmoria::configurator
