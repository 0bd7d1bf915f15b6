/*
 * Builds purchase orders as a tree of TNode elements, saves one XML file per supplier and order,
 * and reads the items of such a file back. When saving, SaveToFiles calls DocumentText, which
 * fills the tree through Address, Text and Item and hands it to Write; escaping happens there and
 * no earlier. When loading, LoadFromText walks the pugixml tree into a copy of Orders and assigns
 * it back at the end. Saving reads Orders, Suppliers, the orderer and invoice addresses and Clock,
 * so these have to be filled first.
 */
#include "UnitTOEXOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TextCodec.h"
#include "Translation.h"
#include "zqUtils.h"

namespace kelmoria {

namespace {

// Indexed by TAdresse::AddressType, so the order here is tied to the numbers stored there. Address
// tests against 6, the last index; a longer list needs that limit raised too.
const char* const kAddressTypes[] = {"SO", "SH", "IN", "PA", "CA", "SU", "EU"};
// Indexed by the text code: 0 is HEAD, 2 ARTS, 3 ARTL, 9 ARTM. The range check in OEXTextType has
// to change together with the length of this list.
const char* const kTextTypes[] = {"HEAD", "ITEM", "ARTS", "ARTL", "PAYC", "GRTM", "DNOT", "DCON", "ADAG", "ARTM"};

// The element tree of one file; values are kept raw and pass the value
// hook exactly once, when the text is made.
struct TNode {
  std::string Name, Value;
  std::vector<std::pair<std::string, std::string>> Props;
  // Held by pointer so that a reference returned by Add stays valid when later siblings make the
  // vector grow. DocumentText relies on this: it keeps its header node while further nodes are
  // added around it.
  std::vector<std::unique_ptr<TNode>> Children;

  // Returns the new child, not the parent, so a chained Prop call lands on the child.
  TNode& Add(std::string name, std::string value = {}) {
    Children.push_back(std::make_unique<TNode>());
    Children.back()->Name = std::move(name);
    Children.back()->Value = std::move(value);
    return *Children.back();
  }
  TNode& Prop(std::string name, std::string value) {
    Props.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

// Markup characters only: property values are codes and numbers.
std::string EscapeProp(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Recursive, two blanks of indentation per level. Element values go through OEXValue and
// properties through EscapeProp, so callers must add raw text; text escaped beforehand would have
// its ampersands escaped again.
void Write(const TNode& n, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += "<" + n.Name;
  for (const auto& [k, v] : n.Props) out += " " + k + "=\"" + EscapeProp(v) + "\"";
  if (n.Children.empty()) {
    // An element with neither children nor value is still written, as a self-closing tag. An empty
    // Name2 therefore leaves an empty vName2 in the file rather than no element.
    if (n.Value.empty()) {
      out += "/>\n";
    } else {
      out += ">" + OEXValue(n.Value) + "</" + n.Name + ">\n";
    }
    return;
  }
  out += ">" + OEXValue(n.Value) + "\n";
  for (const auto& c : n.Children) Write(*c, depth + 1, out);
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += "</" + n.Name + ">\n";
}

std::string Trim(const std::string& s) {
  // Blanks and control characters, that is bytes up to 0x20, are cut at both ends. The cast to
  // unsigned char matters where char is signed: UTF-8 bytes from 0x80 up would otherwise count as
  // negative and be cut off too.
  std::size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 character stay intact and
// OEXCurrency can still compare them.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::tm Local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string Yyyymmdd(const std::tm& tm) {
  return std::to_string(tm.tm_year + 1900) + Two(tm.tm_mon + 1) + Two(tm.tm_mday);
}
std::string Hhmmss(const std::tm& tm) { return Two(tm.tm_hour) + Two(tm.tm_min) + Two(tm.tm_sec); }


// The code indexes kDateTypes without a check, so it must lie in 0 to 6. DocumentText passes 1
// (DOC), 5 (ORD) and 0 (CRD).
void DateTime(TNode& header, int code, std::time_t t) {
  static const char* const kDateTypes[] = {"CRD", "DOC", "EPD", "LPD", "FXD", "ORD", "PRD"};
  const std::tm tm = Local(t);
  TNode& d = header.Add("hdrDateTime");
  d.Add("vDateTimeType", kDateTypes[code]);
  d.Add("vTimeZone", OEXTimeZone(t));
  d.Add("vDateValue", Yyyymmdd(tm)).Prop("aDateFormat", "D");
  // Only the document date, code 1, carries a time of day; the others are plain dates.
  if (code == 1) d.Add("vTimeValue", Hhmmss(tm)).Prop("aTimeFormat", "T");
}

void Com(TNode& parent, const char* type, const std::string& value) {
  if (value.empty()) return;
  TNode& c = parent.Add("hdrCom");
  c.Add("vComType", type);
  c.Add("vComValue", value);
}

// The number is passed separately because it can differ from a.AddressNumber, as it does for a
// supplier. Whether the address is written at all still depends on a.AddressNumber being filled.
void Address(TNode& header, const TAdresse& a, const std::string& number) {
  if (a.AddressNumber.empty()) return;
  TNode& n = header.Add("hdrAddress");
  if (a.AddressType <= 6) n.Add("vAddressType", kAddressTypes[a.AddressType]);
  n.Add("vAddressNumber", number);
  n.Add("vTitle", a.Title);
  n.Add("vName1", a.Name1);
  n.Add("vName2", a.Name2);
  n.Add("vName3", a.Name3);
  n.Add("vStreet", a.Street);
  n.Add("vCountryCode", "DE");
  n.Add("vPostalCode", a.PostalCode);
  n.Add("vLocation", a.Location);
  Com(n, "TEL", a.Phone);
  Com(n, "FAX", a.Fax);
  Com(n, "EMA", a.EMail);
  // The contact block hangs on the last name: without one, a first name or phone number of the
  // contact is not written either.
  if (a.Contact.LastName.empty()) return;
  TNode& c = n.Add("hdrContact");
  c.Add("vContactType", "SC");
  c.Add("vTitle", a.Contact.Title);
  c.Add("vFirstName", a.Contact.FirstName);
  c.Add("vLastName", a.Contact.LastName);
  Com(c, "TEL", a.Contact.Phone);
  Com(c, "MOB", a.Contact.Mobile);
  Com(c, "FAX", a.Contact.Fax);
  Com(c, "EMA", a.Contact.EMail);
}

// Lines end at CR, LF or both; a final break adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(line);
      line.clear();
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break. "a\r\nb"
      // gives two lines, while "a\n\nb" gives three with an empty one in the middle.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

void Text(TNode& parent, const char* element, int code, const std::string& text) {
  // A text of nothing but blanks and line breaks leaves no element. Any other text keeps its empty
  // inner lines, and these take a line number as well.
  if (Trim(text).empty()) return;
  TNode& t = parent.Add(element);
  t.Add("vTextType", OEXTextType(code));
  t.Add("vTextLanguage", "de");
  int no = 0;
  for (const auto& l : Lines(text))
    t.Add("vTextContent", l).Prop("aTextLineNo", std::to_string(++no)).Prop("aLineFormat", "\\");
}

// "ROOT;LOC;OCD;<maker>;class.option=value;..." as itmConfiguration entries.
void Configuration(TNode& item, const std::string& config) {
  // Anything without the ROOT; start and an OCD part is left out silently, so an item without such
  // a configuration simply gets no itmConfiguration entries.
  if (config.rfind("ROOT;", 0) != 0 || config.find(";OCD;") == std::string::npos) return;
  std::vector<std::string> pieces;
  ExtractStringsQuoted(";", " ", config, pieces);
  // Pieces 0 to 3 are ROOT, LOC, OCD and the maker; the options begin at 4. A piece lacking the
  // "=" or the "." is skipped and does not stop the rest.
  for (std::size_t i = 4; i < pieces.size(); ++i) {
    std::vector<std::string> kv;
    ExtractStringsQuoted("=", " ", pieces[i], kv);
    if (kv.size() < 2) continue;
    std::vector<std::string> co;
    ExtractStringsQuoted(".", " ", kv[0], co);
    if (co.size() < 2) continue;
    std::string value = kv[1];
    // Takes off the enclosing quotes and turns each doubled quote inside into one: "12""x" with
    // its outer quotes becomes 12"x. The size test keeps a value that is one lone quote from being
    // treated as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
      std::string single;
      for (std::size_t k = 0; k < value.size(); ++k) {
        single += value[k];
        if (value[k] == '"' && k + 1 < value.size() && value[k + 1] == '"') ++k;
      }
      value = single;
    }
    TNode& c = item.Add("itmConfiguration");
    c.Add("vClassID", co[0]);
    c.Add("vOptionID", co[1]);
    c.Add("vValueID", value);
  }
}

// Heading and text lines go into the file of each supplier, articles only into that of their own
// vendor. CountItems and DocumentText share this test so that the item count and the items written
// follow the same rule.
bool ItemOf(const TPosition& p, const TLieferant& s) { return p.Kind != 0 || p.VendorID == s.VendorNumber; }

void Item(TNode& doc, const TPosition& p, const TLieferant& s, int no) {
  TNode& it = doc.Add("docItem");
  it.Prop("aItemNo", std::to_string(no)).Prop("aAction", "C");
  it.Add("vOrderItemNumber", p.ItemNumber);
  it.Add("vOrderTopLevelNo", p.TopLevelNumber);
  // Heading and text lines have no article of their own, so the supplier's number fills both
  // article number elements.
  const bool line = p.Kind == 1 || p.Kind == 2;
  if (line)
    it.Add("vClientArticleNo", s.VendorNumber);
  else if (!Trim(p.ClientArticleNo).empty())
    it.Add("vClientArticleNo", p.ClientArticleNo);
  // Special wins over configured: a special article with a configuration still gets S. O marks the
  // remaining configured items and C all others.
  it.Add("vVendorArticleNo", line ? s.VendorNumber : p.VendorArticleNo)
      .Prop("aStatus", p.Special ? "S" : !p.Configuration.empty() ? "O" : "C");
  it.Add("vVendorID", s.VendorNumber);
  it.Add("vVendorSeries", p.VendorSeries);
  it.Add("vOrderQuantity", std::to_string(p.Quantity));
  it.Add("vOrderUnit", "C62");
  if (p.Kind == 0) {
    Configuration(it, p.Configuration);
    Text(it, "itmText", 2, p.ShortText);
    // The long text of a special article goes out as ARTM (9) instead of ARTL (3). LoadFromText
    // takes over ARTS and ARTL only, so an ARTM text is not read back.
    Text(it, "itmText", p.Special ? 9 : 3, p.LongText);
    TNode& pr = it.Add("itmPricing");
    pr.Add("vConditionType", "SNET");
    pr.Add("vConditionValue", p.PurchasePrice.ToString());
  } else if (p.Kind == 1) {
    TNode& o = it.Add("itmOrgData");
    o.Add("vOrgDataType", "LOC");
    o.Add("vOrgDataValue", p.LongText);
  } else if (p.Kind == 2) {
    Text(it, "itmText", 3, p.LongText);
  }
}

bool Is(pugi::xml_node n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// A missing child gives an empty string, since pugixml answers calls on a null node with empty
// results. Callers cannot tell a missing element from an empty one.
std::string ChildText(pugi::xml_node n, const char* name) { return n.child(name).text().get(); }

// Pieces are the only unit the order lines know.
bool UnitIsPieces(const std::string& unit) { return unit.empty() || unit == "C62"; }

}  // namespace

std::string OEXTextType(int code) {
  if (code < 0 || code > 9) throw EOBXError("TextType not implemented.");
  return kTextTypes[code];
}

std::string OEXCurrency(const std::string& currency) {
  // Upper-casing first makes "Euro" and "euro" match as well; a code such as "chf" falls through
  // to the end and comes back as "CHF".
  const std::string u = Upper(currency);
  if (u == "\xE2\x82\xAC" || u == "EURO") return "EUR";
  if (u == "$") return "USD";
  if (u == "\xC2\xA3") return "GBP";
  if (u == "\xC2\xA5") return "JPY";
  return u;
}

std::string OEXValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    const TUtf8Char ch = DecodeUtf8(value, i);
    i += ch.length;
    const char32_t c = ch.value;
    // Each case ends in a continue of the surrounding loop, so a character replaced here skips the
    // tests below the switch.
    switch (c) {
      case U'ä': case U'Ä': out += "ae"; continue;
      case U'ö': case U'Ö': out += "oe"; continue;
      case U'ü': case U'Ü': out += "ue"; continue;
      case U'ß': out += "ss"; continue;
      case U'"': out += "&quot;"; continue;
      case U'&': out += "&amp;"; continue;
      case U'\'': out += "&apos;"; continue;
      case U'<': out += "&lt;"; continue;
      case U'>': out += "&gt;"; continue;
      default: break;
    }
    if (!ch.valid) {
      out += "&#xFFFD;";  // a stray byte is no character of the text
    } else if (c < 0x80) {
      // control characters other than tab, CR and LF cannot stand in XML 1.0
      if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') continue;
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      // Latin-1 letters keep the two-digit form receivers know
      static const char* const hex = "0123456789ABCDEF";
      // The two hex digits are the high and low half of the code point: "é" is 0xE9, so 14 gives E
      // and 9 gives 9.
      out += "&#x";
      out += hex[c >> 4];
      out += hex[c & 15];
      out += ';';
    } else {
      // the code point itself: "€" is &#8364;, never the cp1252 byte 0x80
      out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
  }
  return out;
}

std::string OEXTimeZone(std::time_t t) {
  const std::tm tm = Local(t);
  const long offset = tm.tm_gmtoff / 60;  // minutes east of UTC, summer time included
  // The sign is taken off before hours and minutes are split, so that the remainder cannot turn
  // negative. An offset of -210 minutes becomes 210, then 3 and 30, and is written as "-0330".
  const long a = offset < 0 ? -offset : offset;
  return std::string(offset < 0 ? "-" : "+") + Two(static_cast<int>(a / 60)) + Two(static_cast<int>(a % 60));
}

bool TOEXOrder::HasSupplier(const std::string& vendorNumber) const {
  return std::any_of(Suppliers.begin(), Suppliers.end(),
                     [&](const TLieferant& s) { return s.VendorNumber == vendorNumber; });
}

int TOEXOrder::CountItems(const std::string& orderNumber, const std::string& vendorNumber) const {
  for (const auto& o : Orders) {
    if (o.OrderNumber != orderNumber) continue;
    // ItemOf looks at nothing but VendorNumber, so a supplier with just that field filled is
    // enough here. Heading and text lines are counted too.
    TLieferant s;
    s.VendorNumber = vendorNumber;
    return static_cast<int>(
        std::count_if(o.Positionen.begin(), o.Positionen.end(), [&](const TPosition& p) { return ItemOf(p, s); }));
  }
  return 0;
}

std::string TOEXOrder::DocumentText(const TLieferant& s, std::size_t n) const {
  // The position is 1-based. at() throws std::out_of_range for 0, which wraps to a huge index, and
  // for anything beyond the last order.
  const TBestellvorgang& o = Orders.at(n - 1);
  // Read once, so that the document date and the order date cannot fall on different sides of
  // midnight.
  const std::time_t now = Clock();
  TNode root;
  root.Name = "oexDocFrame";
  root.Prop("aMajor", "1")
      .Prop("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance")
      .Prop("xsi:noNamespaceSchemaLocation", "oex-orders_1.1.1.xsd");
  TNode& app = root.Add("oexApplication");
  app.Add("vAppName", AppName);
  app.Add("eAppVersion").Prop("aMajor", AppMajor).Prop("aMinor", AppMinor);
  TNode& file = root.Add("oexFile");
  file.Prop("aDocumentCount", "1");
  // With several orders each document gets its position as a suffix: order 4711 in second place
  // becomes 4711-2. CountItems below needs the plain number, because the suffixed one is not
  // stored in Orders.
  const std::string number = Orders.size() > 1 ? o.OrderNumber + "-" + std::to_string(n) : o.OrderNumber;
  file.Add("vDocumentType", "ORDERS").Prop("aMajor", "1").Prop("aMinor", "1").Prop("aBuild", "1");
  TNode& doc = file.Add("oexDocument");
  doc.Prop("aDocNo", "1").Prop("aItemCount", std::to_string(CountItems(o.OrderNumber, s.VendorNumber)));
  TNode& h = doc.Add("docHeader");
  h.Add("vOrderNumber", number);
  h.Add("vClientNumber", s.ClientNumber);
  h.Add("vVendorNumber", s.VendorNumber);
  h.Add("vDocCurrency", OEXCurrency(s.Currency));
  if (!s.NoIncoTerm) h.Add("vIncoTerm", "EXW");
  h.Add("vIncoTermLocation", s.IncoTermLocation);
  h.Add("vPartialDelivery", s.PartialDelivery ? "Y" : "N");
  h.Add("vDocLanguage", s.DocLanguage);
  DateTime(h, 1, now);
  DateTime(h, 5, now);
  if (o.RequestedDate.Value() != 0) DateTime(h, 0, o.RequestedDate.ToLocalTimeT());
  // A supplier address of type 5 (SU) is identified by the vendor number instead of its address
  // number, provided there is a vendor number.
  const bool su = s.Address.AddressType == 5 && !s.VendorNumber.empty();
  Address(h, s.Address, su ? s.VendorNumber : s.Address.AddressNumber);
  Address(h, o.ShipTo, o.ShipTo.AddressNumber);
  Address(h, OrdererAddress, OrdererAddress.AddressNumber);
  Address(h, InvoiceAddress, InvoiceAddress.AddressNumber);
  Text(h, "hdrText", 0, o.HeaderText);
  int no = 0;
  for (const auto& p : o.Positionen)
    if (ItemOf(p, s)) Item(doc, p, s, ++no);
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  Write(root, 0, out);
  return out;
}

void TOEXOrder::SaveToFiles(const std::string& folder, TSavedFiles& files) {
  // Cleared before anything can fail, so after an exception the list holds just the files finished
  // in this call.
  files.clear();
  for (const auto& s : Suppliers) {
    // the vendor number becomes part of a file name
    if (s.VendorNumber.find('/') != std::string::npos || s.VendorNumber.find('\0') != std::string::npos)
      throw EOBXError(WithArgs(_("Das Herstellerkürzel „%1“ kann nicht in einem Dateinamen stehen."), {s.VendorNumber}));
    for (std::size_t n = 1; n <= Orders.size(); ++n) {
      const std::tm tm = Local(Clock());
      // For vendor ABC on 31 January 2024 at 09:05:07 the name is
      // oex-orders_ABC_20240131-090507.xml. With several orders the position follows the time,
      // since files written within one second would otherwise share a name.
      std::string name = (std::filesystem::path(folder) / "oex-orders_").string() + s.VendorNumber + "_" + Yyyymmdd(tm) + "-" + Hhmmss(tm);
      if (Orders.size() > 1) name += "-" + std::to_string(n);
      name += ".xml";
      // The text is complete before the file is opened, so an exception while building it leaves
      // no empty or cut-off file behind.
      const std::string text = DocumentText(s, n);
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out << text;
      // Closing flushes the buffer, so the test that follows also catches errors that show up only
      // then, such as a full disk.
      out.close();
      if (!out) throw EOBXError(WithArgs(_("Die Datei „%1“ kann nicht geschrieben werden."), {name}));
      files.push_back({s.VendorNumber, s.Address.Name1, s.Address.EMail, name});
    }
  }
}

void TOEXOrder::LoadFromFile(const std::string& fileName) { LoadFromText(LoadUTF8AsAnsi(fileName)); }

void TOEXOrder::LoadFromText(const std::string& text) {
  pugi::xml_document d;
  // The encoding is given explicitly, so pugixml takes the bytes as UTF-8 without guessing from
  // their content.
  const pugi::xml_parse_result r = d.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r)
    throw EOBXError(WithArgs(_("Die Datei ist kein gültiges XML (%1 an Stelle %2)."),
                             {r.description(), std::to_string(r.offset)}));
  // everything is read into a copy: a failure leaves the orders as they were
  TBestellvorgangArray orders = Orders;
  pugi::xml_node root = d.document_element();
  for (pugi::xml_node f = root.child("oexFile"); f; f = f.next_sibling("oexFile")) {
    const std::string type = Trim(ChildText(f, "vDocumentType"));
    if (type != "ORDERS")
      throw EOBXError(WithArgs(_("Die Datei ist keine OEX-Bestellung (Dokumenttyp „%1“)."), {type}));
    for (pugi::xml_node doc = f.child("oexDocument"); doc; doc = doc.next_sibling("oexDocument")) {
      if (orders.empty()) orders.emplace_back();
      // Drops all orders but the first, which keeps its header data and the positions it already
      // has. New items are appended, and several documents in one input all end up in this order.
      orders.resize(1);
      for (pugi::xml_node it = doc.child("docItem"); it; it = it.next_sibling("docItem")) {
        TPosition p;
        // The configuration string is put together in element order: vVendorID adds the maker,
        // each itmConfiguration one option. The vendor element has to come first for the maker to
        // land in the fourth place, where Configuration expects it; Item writes them in that
        // order.
        p.Configuration = "ROOT;LOC;OCD;";
        for (pugi::xml_node c = it.first_child(); c; c = c.next_sibling()) {
          if (c.type() != pugi::node_element) continue;
          if (Is(c, "vVendorArticleNo")) {
            p.VendorArticleNo = c.text().get();
          } else if (Is(c, "vVendorID")) {
            p.VendorID = c.text().get();
            p.Configuration += p.VendorID + ";";
          } else if (Is(c, "vVendorSeries")) {
            p.VendorSeries = c.text().get();
          } else if (Is(c, "vOrderQuantity")) {
            // Rounded to whole pieces, halves away from zero, so 2.5 becomes 3. The range is
            // tested before the cast because converting a double outside the range of int is
            // undefined.
            const double q = std::round(ExchangeNumber(c.text().get()));
            if (q < -2147483648.0 || q > 2147483647.0)
              throw EOBXError(WithArgs(_("„%1“ ist keine gültige Zahl."), {c.text().get()}));
            p.Quantity = static_cast<int>(q);
          } else if (Is(c, "vOrderUnit")) {
            if (!UnitIsPieces(Trim(c.text().get())))
              throw EOBXError(WithArgs(_("Die Bestelleinheit „%1“ wird nicht unterstützt; nur Stück (C62) können "
                                         "übernommen werden."),
                                       {c.text().get()}));
          } else if (Is(c, "itmConfiguration")) {
            p.Configuration += ChildText(c, "vClassID") + "." + ChildText(c, "vOptionID") + "=" +
                               ChildText(c, "vValueID") + ";";
          } else if (Is(c, "itmText")) {
            const std::string type = ChildText(c, "vTextType");
            std::string joined;
            bool first = true;
            for (pugi::xml_node l = c.child("vTextContent"); l; l = l.next_sibling("vTextContent")) {
              // Lines are joined with CR LF in document order and aTextLineNo is not consulted.
              // Lines splits such a text into the same lines again.
              if (!first) joined += "\r\n";
              joined += l.text().get();
              first = false;
            }
            if (type == "ARTS")
              p.ShortText = joined;
            else if (type == "ARTL")
              p.LongText = joined;
          } else if (Is(c, "itmPricing")) {
            pugi::xml_node t = c.child("vConditionType");
            // Only conditions with aCondArea "S" count; a missing condition or attribute yields an
            // empty value and is passed over. The SNET price that Item writes has no such
            // attribute, so it is not read back.
            if (std::strcmp(t.attribute("aCondArea").value(), "S") != 0) continue;
            const std::string cond = t.text().get();
            if (cond == "SGRO")
              p.GrossPrice = ExchangePrice(ChildText(c, "vConditionValue"));
            else if (cond == "DISI")
              p.DiscountRate = ExchangeNumber(ChildText(c, "vConditionRate"));
          }
        }
        orders[0].Positionen.push_back(std::move(p));
      }
    }
  }
  // The only place where Orders changes. Each exception above is thrown before it.
  Orders = std::move(orders);
}

}  // namespace kelmoria
