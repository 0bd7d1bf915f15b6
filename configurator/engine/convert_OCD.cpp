/*
 * Cuts semicolon-separated answer lines into fields by position and converts each one by its
 * target type, while the XML path copies element texts straight into its record. Field texts go
 * through Dequote first, because quotes may still surround them after the cut. Integers are strict
 * and throw; dates are lenient and become the zero date. The two line parsers fill copies and hand
 * them back only after the last conversion, so an exception cannot leave a half-filled record. The
 * colon path and date range helpers keep no state and can be called in any order.
 */
#include "convert_OCD.h"

#include <charconv>
#include <vector>

#include "OCDParser.h"
#include "article_ocd.h"
#include "zqUtils.h"

namespace kelmoria::configurator::convert_OCD {

namespace {

// The parsers address fields by index, so an empty field has to keep its place in the result.
std::vector<std::string> SplitLine(std::string_view line) {
  std::vector<std::string> fields;
  ExtractStringsQuotedAll(";", "", line, fields);
  return fields;
}

// Accepts only a dequoted text that is a whole decimal number within 32 bits: "+12" gives 12,
// while an empty text, " 12", "12a" and "3000000000" throw.
std::int32_t ToInteger(std::string_view field) {
  const std::string text = Dequote(field);
  std::int32_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a leading minus but no plus, so one plus is stepped over by hand.
  if (begin != end && *begin == '+') ++begin;
  const auto res = std::from_chars(begin, end, value);
  // from_chars stops quietly at the first character it cannot use; comparing ptr with end is what
  // rejects "12a".
  if (text.empty() || res.ec != std::errc() || res.ptr != end)
    throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
  return value;
}

// The catalogue keeps the series version as text ("1.0", "2.3a"); the
// record holds it as a whole number, so only its leading whole number
// counts, and a text without one gives 0. A version text is no reason to
// refuse the whole series line.
std::int32_t VersionNumber(std::string_view field) {
  const std::string text = Dequote(field);
  std::int32_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && (*begin == ' ' || *begin == '+')) ++begin;
  // The stop position is deliberately not compared with end: "2.3a" ends at the point and gives 2.
  // A number too large for 32 bits is reported as an error and gives 0 too.
  if (std::from_chars(begin, end, value).ec != std::errc()) return 0;
  return value;
}

// DateRangeText treats day numbers up to and including this one as unset, which covers the 0 that
// TextToDate returns for an empty or unreadable text.
constexpr double kFirstSetDay = 18250.0;

}  // namespace

// Unknown element names are ignored, and when a name occurs twice the later element wins.
void ParseManufacturerXML(const pugi::xml_node& element, TOCDManufacturerRec& rec) {
  for (const pugi::xml_node child : element.children()) {
    // pugixml also lists text and other non-element nodes as children; these carry no field.
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    // Gives "" for an element without text, so an element that is present but empty clears its
    // field.
    const std::string value = child.child_value();
    if (name == "ManfID") rec.ManufacturerID = value;
    else if (name == "ManfShort") rec.ManufacturerShort = value;
    else if (name == "CoD") rec.CONVERT_DATE = TextToDate(value);
    else if (name == "CNa") rec.CONCERN_NAME = value;
    else if (name == "MNa") rec.MANUFACTURER_NAME = value;
    else if (name == "DNa") rec.DISTRIBUTOR_NAME = value;
    else if (name == "Nam") rec.NAME = value;
    else if (name == "Str") rec.STREET = value;
    else if (name == "PBo") rec.POSTBOX = value;
    else if (name == "Cit") rec.CITY = value;
    else if (name == "Zip") rec.ZIP = value;
    else if (name == "Sta") rec.STATE = value;
    else if (name == "Cou") rec.COUNTRY = value;
    else if (name == "Tel") rec.TEL = value;
    else if (name == "Fax") rec.FAX = value;
    else if (name == "eMa") rec.EMAIL = value;
    else if (name == "ww0") rec.WWW0 = value;
    else if (name == "ww1") rec.WWW1 = value;
  }
}

void ParseXCFCatalogLine(std::string_view line, TOCDCatalogXCFRec& rec) {
  const std::vector<std::string> f = SplitLine(line);
  if (f.size() < 8) return;
  // Convert first, so a bad field leaves the record as it was.
  TOCDCatalogXCFRec r = rec;
  r.StructureID = ToInteger(f[0]);
  r.Item_Typ = Dequote(f[1]);
  r.XCFArticleCounter = ToInteger(f[2]);
  r.XCFArticleID = Dequote(f[3]);
  r.Textline = Dequote(f[4]);
  r.SerieID = Dequote(f[5]);
  r.SerieDateFrom = DateFromQuotedText(f[6]);
  r.SerieDateTo = DateFromQuotedText(f[7]);
  // The last two fields are optional. A shorter line empties them instead of keeping what the
  // record held before.
  r.XCFVariant_ID = f.size() > 8 ? Dequote(f[8]) : std::string();
  r.RefSerie = f.size() > 9 ? Dequote(f[9]) : std::string();
  rec = std::move(r);
}

// One line feeds two records: fields 0 to 10 and 19 go to the series, fields 11 to 18 to the
// version.
bool ParseSerieLine(std::string_view line, TOCDSerieRec& serie, TOCDVersionRec& version) {
  const std::vector<std::string> f = SplitLine(line);
  if (f.size() < 18) return false;
  TOCDSerieRec s = serie;
  TOCDVersionRec v = version;
  s.Series_Counter = ToInteger(f[0]);
  s.SerieID = Dequote(f[1]);
  s.Distribution_Region = Dequote(f[2]);
  s.SVersion = VersionNumber(f[3]);
  s.Release_Version = Dequote(f[4]);
  s.Release_Date = DateFromQuotedText(f[5]);
  s.CatalogFormat = Dequote(f[6]);
  s.DataType = Dequote(f[7]);
  s.Category = Dequote(f[8]);
  s.Languages = Dequote(f[9]);
  s.Textline = Dequote(f[10]);

  v.FormatVersion = Dequote(f[11]);
  // FormatVersion keeps the delivered text even when it is no number and the numeric form falls
  // back to 1.0.
  if (!TryStrToFloat(v.FormatVersion, v.FormatVersionFloat, OCDFormatPoint)) v.FormatVersionFloat = 1.0;
  v.RelCoding = Dequote(f[12]);
  v.DataVersion = Dequote(f[13]);
  v.DateFrom = DateFromQuotedText(f[14]);
  v.DateTo = DateFromQuotedText(f[15]);
  v.Region = Dequote(f[16]);
  // ToInteger would throw on an empty text, so an empty field is skipped and the value already in
  // the record stays.
  if (!Dequote(f[17]).empty()) v.DBVersion_qvo = ToInteger(f[17]);
  v.PlaceHolderOn = f.size() > 18 && Dequote(f[18]) == "1";
  // Every answered line ends with ";", so a line without the short name
  // still splits into a (then empty) twentieth field: an empty one falls
  // back to the series id as well.
  s.Program_ID = f.size() > 19 ? Dequote(f[19]) : std::string();
  if (s.Program_ID.empty()) s.Program_ID = s.SerieID;
  // Nothing is handed over before this point, so a bad integer in field 17 cannot pair a new
  // series with an old version.
  serie = std::move(s);
  version = std::move(v);
  return true;
}

// Only a quote in the very first position counts. "a""b";x gives a"b, and a text whose closing
// quote is missing is taken to its end without an error.
std::string Dequote(std::string_view text) {
  if (text.empty() || text[0] != '"') return std::string(text);
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        out += '"';
        // Steps over the second quote of the pair, which would otherwise be read as the closing
        // one.
        ++i;
        continue;
      }
      break;
    }
    out += text[i];
  }
  return out;
}

TDateTime TextToDate(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Leading blanks are gone by now, so the first blank found ends the date: " 1.2.2020 10:30" is
  // cut to "1.2.2020".
  if (const auto blank = text.find(' '); blank != std::string_view::npos) text = text.substr(0, blank);
  if (text.empty()) return TDateTime();
  try {
    return TDateTime::ParseDate(text);
  } catch (const EConvertError&) {
    // Swallowed here so that one unreadable date does not reject the whole line being parsed.
    return TDateTime();
  }
}

TDateTime DateFromQuotedText(std::string_view text) {
  const std::string inner = Dequote(text);
  if (inner.empty()) return TDateTime();
  return TextToDate(inner);
}

std::string DateToText(TDateTime date) { return date.FormatDate(); }

std::string DateRangeText(TDateTime start, TDateTime end) {
  const bool hasStart = start.Value() > kFirstSetDay;
  const bool hasEnd = end.Value() > kFirstSetDay;
  if (hasStart && hasEnd) return DateToText(start) + " - " + DateToText(end);
  if (hasStart) return "> " + DateToText(start);
  if (hasEnd) return "< " + DateToText(end);
  return {};
}

// Parts fill the path from the end: "a:b" gives Second "A" and Third "B" with First empty, and an
// empty text gives three empty parts.
TColonPath SplitColonPath(std::string_view text) {
  std::vector<std::string> raw;
  ExtractStringsQuoted(":", "", text, raw);
  std::vector<std::string> parts;
  for (auto& p : raw)
    if (!p.empty()) parts.push_back(UpperCaseText(p));
  TColonPath path;
  const std::size_t n = parts.size();
  if (n > 3) {
    path.First = parts[0];
    path.Second = parts[1];
    // With "a:b:c:d:e" First is "A", Second "B" and Third "C:E"; the "D" in between is lost.
    path.Third = parts[2] + ":" + parts[n - 1];
    return path;
  }
  if (n >= 1) path.Third = parts[n - 1];
  if (n >= 2) path.Second = parts[n - 2];
  if (n >= 3) path.First = parts[n - 3];
  return path;
}

// SplitColonPath reads the result back in upper case, but drops empty parts: "a", "" and "c" give
// "::a::::c", which comes back as Second "A" and Third "C".
std::string JoinColonPath(std::string_view a, std::string_view b, std::string_view c) {
  std::string out = "::";
  out.append(a);
  out += "::";
  out.append(b);
  out += "::";
  out.append(c);
  return out;
}

}  // namespace kelmoria::configurator::convert_OCD
