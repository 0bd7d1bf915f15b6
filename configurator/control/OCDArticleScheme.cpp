// The article code scheme: loading the series' scheme, building the final
// article code and reading a code back into property settings.
#include "OCDArticleScheme.h"
#include "TreeViewManagerOCD.h"

#include <cstdio>

#include <pugixml.hpp>

#include "ComConnection.h"
#include "OCDArticle.h"
#include "Translation.h"
#include "article_ocd.h"
#include "zqUtils.h"

namespace kelmoria::configurator {

TOCDArticleScheme::TOCDArticleScheme(TOCDArticle* aOCDArticle)
    : fOCDArticle(aOCDArticle), fTreeViewManager(std::make_unique<TOCDArticleCodeSchemeTreeViewManager>(this)) {}

TOCDArticleScheme::~TOCDArticleScheme() = default;

namespace {

std::string DequoteSchemeValue(const std::string& v) {
  if (v.empty() || v[0] != '"') return v;
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] != '"') {
      out += v[i];
      continue;
    }
    if (i + 1 < v.size() && v[i + 1] == '"') {
      out += '"';
      ++i;
      continue;
    }
    break;  // the closing quote
  }
  return out == "\"\"" ? std::string() : out;
}

// A number (0 false) or the words True and False; anything else is refused.
bool SchemeTruth(const std::string& v, const char* aField) {
  std::string u = UpperCaseText(v);
  if (u == "TRUE") return true;
  if (u == "FALSE") return false;
  double d = 0;
  if (!v.empty() && TryStrToFloat(v, d, OCDFormatPoint)) return d != 0;
  throw EConvertError(WithArgs(_("Codeschema: „%1“ ist für %2 kein Wahrheitswert"), {v, aField}));
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The value's code: a number with its decimals, any other value padded to the width.
std::string SchemeValueText(const TOCDArticleProperty& p) {
  const TOCDValue v = p.CurrentValue();
  const TOCD_Property& def = *p.OCDProperty();
  if (p.IsNumeric()) {
    if (auto n = TOCDArticleProperty::NumberOf(v)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", std::max(0, def.PRDecDigits()), *n);
      return buf;
    }
  }
  std::string text = v.ToText();
  if (static_cast<int>(text.size()) < def.PRDigits()) text.append(def.PRDigits() - text.size(), ' ');
  return text;
}

}  // namespace

std::string TOCDArticleScheme::Fill(const TOCDArticleProperty& aProperty, const std::string& aFill) const {
  std::string out;
  const auto digits = static_cast<std::size_t>(std::max(0, aProperty.OCDProperty()->PRDigits()));
  if (aFill.empty()) return out;
  while (out.size() < digits) out += aFill;
  return out;
}

void TOCDArticleScheme::ReadSchemeXML(const std::string& aXML) {
  if (!aXML.empty()) {
    pugi::xml_document doc;
    ParseAnswer(doc, aXML, "ocdGetArticleScheme");
    pugi::xml_node item = doc.document_element().child("schemeI");
    for (pugi::xml_node c : item.children()) {
      const std::string name = c.name();
      const std::string text = c.child_value();
      if (name == "Sch") fScheme = DequoteSchemeValue(text);
      else if (name == "VCS") fVarCodeSep = DequoteSchemeValue(text);
      else if (name == "VaS") fValueSep = DequoteSchemeValue(text);
      else if (name == "InC") fInvisibleChar = DequoteSchemeValue(text);
      else if (name == "UnC") fUnselectChar = DequoteSchemeValue(text);
      else if (name == "Vis") fVisibility = SchemeTruth(text.empty() ? "0" : text, "Vis");
      else if (name == "CoT") fTrim = SchemeTruth(text, "CoT");
    }
  }
  if (fVarCodeSep.empty()) fVarCodeSep = " ";
  if (fUnselectChar.empty()) fUnselectChar = " ";
  if (fInvisibleChar.empty()) fInvisibleChar = "-";
}

void TOCDArticleScheme::LoadScheme() {
  TComConnection* con = fOCDArticle->CacheManager()->ComCon();
  if (!con) return;
  try {
    fOCDArticle->LoadBasics();
  } catch (const std::exception&) {
    // the scheme id stays empty; the server answers nothing for it
  }
  const TOCDCatalogXCFRec& rec = fOCDArticle->BasicCatalogXCF();
  auto answer = CallOCD(con, katalia::dispid::ocdGetArticleScheme,
                        {rec.ManufacturerID, rec.SerieID, fOCDArticle->BasicArticle().SchemeID, rpc::TRpcValue{}});
  if (answer) ReadSchemeXML(AnswerText(*answer, 3));
}

std::string TOCDArticleScheme::ArticleScheme() {
  if (fArticleScheme.empty()) fArticleScheme = BuildCode(nullptr, nullptr);
  return fArticleScheme;
}

void TOCDArticleScheme::DecodePropertyValue(TOCDArticleProperty& p, const std::string& aCode, std::size_t aPos,
                                            std::vector<std::string>& aList, std::string& aText) const {
  const auto digits = static_cast<std::size_t>(std::max(0, p.OCDProperty()->PRDigits()));
  const std::string piece = aPos < aCode.size() ? aCode.substr(aPos, digits) : std::string();
  if (piece.empty()) return;
  const std::string& name = p.OCDProperty()->PRName();
  auto replaceLine = [&](const std::string& value) {
    const std::string upper = UpperCaseText(name);
    std::erase_if(aList, [&](const std::string& l) { return UpperCaseText(l.substr(0, l.find('='))) == upper; });
    aList.push_back(name + "=" + value);
  };
  bool found = false;
  try {
    if (p.IsNumeric()) {
      double d = 0;
      found = TryStrToFloat(piece, d, OCDFormatPoint) && p.ArticlePropValues().FindValidValue(TOCDValue::Decimal(d));
    } else {
      found = p.ArticlePropValues().FindValidValue(TOCDValue::Text(piece)) != nullptr;
    }
  } catch (const std::exception&) {
    found = false;
  }
  if (found) {
    replaceLine(piece);
    return;
  }
  const TOCD_Property& def = *p.OCDProperty();
  for (int i = 0; i < def.GetPropertyValueCount(); ++i) {
    const TOCD_PropertyValue* v = def.GetPropertyValueAtIndex(i);
    if (v->IsValueRange()) continue;
    const std::string text = v->GetEqualValue();
    if (text.empty() || aCode.compare(aPos, text.size(), text) != 0) continue;
    replaceLine(text);
    aText = text;
    return;
  }
}

std::string TOCDArticleScheme::BuildCode(const std::string* aCode, std::vector<std::string>* aList) {
  if (!aList) fOCDArticle->InitConfiguration(nullptr);
  const std::string number = fOCDArticle->BasicCatalogXCF().XCFArticleID;
  if (fScheme.empty()) return number;
  std::vector<std::string> items;
  ExtractStringsQuoted(",", "", fScheme, items);
  if (items.empty()) return number;
  const std::string first = UpperCaseText(items[0]);
  if (first == "KEYVALUELIST") return number;
  TOCDArticleProperties& props = fOCDArticle->ArticleProperties();
  std::string code;
  if (first == "VALUELIST") {
    code = number;
    std::string sep = fVarCodeSep;
    for (int i = 0; i < props.PropertyCountAll(); ++i) {
      const TOCDArticleProperty& p = *props.ArticlePropertyAtIndex(i);
      if (p.Scope() != "C" || !(p.IsVisible() || fVisibility)) continue;
      const bool empty = p.CurrentValue().IsEmpty();
      std::string text = empty ? Fill(p, p.IsVisible() ? fUnselectChar : fInvisibleChar) : SchemeValueText(p);
      if (fTrim) text = Trimmed(text);
      code += sep + text;
      sep = fValueSep;
    }
    return code;
  }
  std::size_t counter = 0;
  for (const std::string& item : items) {
    if (item.size() == 1 && item != "@") {
      code += item;
    } else if (item == "@") {
      ++counter;
      if (number.size() >= counter) code += number[counter - 1];
    } else if (item.size() >= 2) {
      TOCDArticleProperty* p = props.PropertyAtFullName(UpperCaseText(item), ':');
      if (!p) continue;
      const bool empty = p->CurrentValue().IsEmpty();
      std::string text;
      if (p->IsVisible())
        text = (empty || p->IsVOID()) ? Fill(*p, fUnselectChar) : SchemeValueText(*p);
      else if (!empty)
        text = SchemeValueText(*p);
      else if (fVisibility)
        text = Fill(*p, fInvisibleChar);
      if (fTrim) text = Trimmed(text);
      if (aList && aCode) DecodePropertyValue(*p, *aCode, code.size(), *aList, text);
      code += text;
    }
  }
  return code;
}

}  // namespace kelmoria::configurator
