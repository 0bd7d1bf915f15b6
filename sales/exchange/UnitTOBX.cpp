/*
 * Turns the XML tree of a basket into a flat list of positions in document order. LoadFromFile
 * checks the encoding and hands the text to LoadFromText, which parses it and sends each child of
 * "items" through ReadEntry. Folders become heading entries followed by their contents, and
 * articles go to ReadArticle, which calls itself for articles inside articles. Both share one
 * depth count. Numbers and prices pass through strict parsers, so a malformed value ends the load
 * with EOBXError instead of turning into zero.
 */
#include "UnitTOBX.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ImportFile.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {

namespace {

// Nesting beyond this is no basket a planning tool writes; it would only
// run the reader out of stack.
constexpr int kMaxDepth = 64;

bool Is(pugi::xml_node n, const char* name) { return std::strcmp(n.name(), name) == 0; }

std::string Attr(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }

// The first child element of that name whose "lang" is lang.
pugi::xml_node ChildLang(pugi::xml_node n, const char* name, const char* lang) {
  for (pugi::xml_node c = n.child(name); c; c = c.next_sibling(name))
    if (std::strcmp(c.attribute("lang").value(), lang) == 0) return c;
  return {};
}

// Prefers the name marked "de", then one whose language is two blanks. With neither, the result is
// empty, which ReadArticle relies on when it decides whether to remember a series name.
std::string GermanName(pugi::xml_node n) {
  pugi::xml_node c = ChildLang(n, "name", "de");
  if (!c) c = ChildLang(n, "name", "  ");
  return c ? c.text().get() : std::string();
}

}  // namespace

// The whole text must be a number: " +12.50 " gives 12.5, while "12,50" stops at the comma and
// raises. The result does not depend on the system's locale.
double ExchangeNumber(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r' || text[a] == '\n')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r' || text[b - 1] == '\n')) --b;
  if (a == b) return 0;
  std::string_view t = text.substr(a, b - a);
  // from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also reads "inf" and "nan"; the isfinite test turns them away.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
    throw EOBXError(WithArgs(_("„%1“ ist keine gültige Zahl."), {std::string(text)}));
  return v;
}

Currency ExchangePrice(std::string_view text) {
  const double v = ExchangeNumber(text);
  try {
    // A value outside the range of Currency is reported as EOBXError too, so callers have one type
    // to catch.
    return Currency::FromDouble(v);
  } catch (const std::exception&) {
    throw EOBXError(WithArgs(_("„%1“ ist kein gültiger Betrag."), {std::string(text)}));
  }
}

std::string UTF8TextWithoutBOM(std::string text, const std::string& fileName) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!IsValidUtf8(text))
    throw EOBXError(WithArgs(_("Die Datei „%1“ ist keine UTF-8-Textdatei."), {fileName}));
  return text;
}

std::string LoadUTF8AsAnsi(const std::string& fileName) {
  // Opened only to find out whether the file can be read, so that this case gets its own message;
  // the content comes from ReadImportFile below.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EOBXError(WithArgs(_("Die Datei „%1“ kann nicht geöffnet werden."), {fileName}));
  in.close();
  std::string text;
  try {
    text = ReadImportFile(fileName);
  } catch (const std::runtime_error& e) {
    throw EOBXError(e.what());
  }
  return UTF8TextWithoutBOM(text, fileName);
}

void TOBX::LoadFromFile(const std::string& fileName) { LoadFromText(LoadUTF8AsAnsi(fileName)); }

void TOBX::LoadFromText(const std::string& text) {
  // Cleared before parsing, so broken XML leaves an empty list and not the previous basket.
  // SeriesNames stays filled on purpose of its lookup in ReadArticle.
  Positions.clear();
  const pugi::xml_parse_result r = Document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r)
    throw EOBXError(WithArgs(_("Die Datei ist kein gültiges XML (%1 an Stelle %2)."),
                             {r.description(), std::to_string(r.offset)}));
  pugi::xml_node root = Document.document_element();
  pugi::xml_node items = root ? root.child("items") : pugi::xml_node();
  // A document without "items" is an empty basket, not an error.
  if (!items) return;
  for (pugi::xml_node c = items.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ReadEntry(c, 0);
}

void TOBX::ReadEntry(pugi::xml_node n, int depth) {
  if (depth > kMaxDepth) throw EOBXError(_("Der Warenkorb ist zu tief verschachtelt."));
  // Elements of other names are passed over together with their children, which is also why a
  // folder's "label" adds no entry of its own.
  if (Is(n, "bskArticle") || Is(n, "usrArticle")) {
    ReadArticle(n, depth);
  } else if (Is(n, "bskFolder")) {
    // The heading goes in before the contents: a folder with two plain articles gives three
    // positions. The list holds no mark for the folder's end.
    TOBXPosition p;
    p.ManufacturerID = kOBXTitel;
    p.ShortText = n.child("label").text().get();
    Positions.push_back(std::move(p));
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) ReadEntry(c, depth + 1);
  }
}

void TOBX::ReadArticle(pugi::xml_node n, int depth) {
  Positions.emplace_back();
  // a nested article appends to the list, so the parent is held by index
  const std::size_t self = Positions.size() - 1;
  auto P = [&]() -> TOBXPosition& { return Positions[self]; };
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (Is(c, "manufacturer")) {
      P().ManufacturerID = Attr(c, "id");
      P().ManufacturerName = GermanName(c);
    } else if (Is(c, "series")) {
      const std::string id = Attr(c, "id");
      P().SeriesID = id;
      // The first non-empty name seen for a series id wins, also across later loads with the same
      // reader. An empty name is not stored, so a later article can still supply it.
      auto it = SeriesNames.find(id);
      if (it != SeriesNames.end()) {
        P().SeriesName = it->second;
      } else {
        P().SeriesName = GermanName(c);
        if (!P().SeriesName.empty()) SeriesNames[id] = P().SeriesName;
      }
    } else if (Is(c, "artNr")) {
      const std::string type = Attr(c, "type");
      const std::string value = c.text().get();
      if (type == "base") {
        P().BaseArticleNo = value;
        // The base number only stands in while no final number is known. With base "A1" and final
        // "A1-X" the result is "A1-X" whichever comes first.
        if (P().FinalArticleNo.empty()) P().FinalArticleNo = value;
      } else if (type == "final") {
        P().FinalArticleNo = value;
      } else if (type == "ofmlvarcode") {
        // Built from the manufacturer id read so far, so it depends on the "manufacturer" element
        // coming earlier in the article. Id "ABC" and value "X1" give "ROOT;LOC;OCD;ABC;X1".
        P().VariantCode = "ROOT;LOC;OCD;" + P().ManufacturerID + ";" + value;
      }
    } else if (Is(c, "description")) {
      const std::string type = Attr(c, "type");
      pugi::xml_node t = ChildLang(c, "text", "de");
      const std::string value = t ? t.text().get() : "";
      if (type == "short")
        P().ShortText = value;
      else if (type == "long")
        P().LongText = value;
      else if (type == "features")
        P().FeatureText = value;
    } else if (Is(c, "quantity")) {
      // An article without this element keeps the default of 1, but an element with an empty or
      // missing count gives 0.
      P().Quantity = ExchangeNumber(Attr(c, "count"));
    } else if (Is(c, "itemPrice")) {
      if (Attr(c, "type") == "purchase") {
        P().PurchasePrice = ExchangePrice(Attr(c, "value"));
        P().Currency = Attr(c, "currency");
      }
    } else if (Is(c, "artCalc")) {
      for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
        if (k.type() != pugi::node_element) continue;
        const std::string label = Attr(k, "label");
        // The sales price is used only while the purchase price is still zero; a purchase
        // "itemPrice" that follows overwrites it.
        if (Is(k, "itemDiscount") && (label == "Rabatt" || label == "Rabatt 1"))
          P().ItemDiscount = ExchangeNumber(Attr(k, "value"));
        else if (Is(k, "vendorDiscount") && label == "Lieferantenrabatt")
          P().VendorDiscount = ExchangeNumber(Attr(k, "value"));
        else if (Is(k, "salesPrice") && P().PurchasePrice == Currency())
          P().PurchasePrice = ExchangePrice(Attr(k, "value"));
      }
    } else if (Is(c, "featureText")) {
      P().FeatureText = c.text().get();
    } else if (Is(c, "appData")) {
      // Collects the German text of each text group across the applications, one per line; groups
      // without German text leave no blank line.
      std::string text;
      for (pugi::xml_node a = c.child("application"); a; a = a.next_sibling("application"))
        for (pugi::xml_node s = a.child("artTextSet"); s; s = s.next_sibling("artTextSet"))
          for (pugi::xml_node g = s.child("textGroup"); g; g = g.next_sibling("textGroup")) {
            pugi::xml_node t = ChildLang(g, "text", "de");
            if (!t) continue;
            if (!text.empty()) text += "\r\n";
            text += t.text().get();
          }
      P().AppText = text;
    } else if (Is(c, "bskArticle")) {
      // Checked here as well because this call bypasses ReadEntry, whose own check would otherwise
      // never see articles nested directly in one another.
      if (depth + 1 > kMaxDepth) throw EOBXError(_("Der Warenkorb ist zu tief verschachtelt."));
      ReadArticle(c, depth + 1);
    }
  }
}

}  // namespace kelmoria
