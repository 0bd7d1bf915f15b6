/*
 * Converts order documents between a pugixml tree and the bytes of the exchange file, and single
 * values between C++ types and element texts. Writing goes from InitExchangeDocument through
 * WriteVersion and the caller's elements to SaveExchangeDocument and, for the packed form,
 * CompressExchangeText; reading runs the other way and ends in CheckVersion. The functions keep no
 * state between calls, so the order lies with the caller. Input they refuse raises
 * EVorgangExportError with a translated text.
 */
#include "UnitVorgangExportFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "BZip2Streams.h"
#include "ImportFile.h"
#include "Streams.h"
#include "Translation.h"

namespace kelmoria {

namespace {

[[noreturn]] void Fail(const std::string& text) { throw EVorgangExportError(text); }

// UTF-8 to ISO-8859-1; code points above 255 become "&#N;" in text and
// attribute values. A name cannot hold a reference: such a name (never one
// of ours) refuses the document. A broken sequence (none comes from the
// database layer) passes byte-wise.
std::string Utf8ToLatin1WithReferences(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  // Both track where the scan stands in the markup. A quote counts only inside a tag, and while
  // one is open a ">" in the attribute value does not end the tag; an apostrophe in plain text
  // changes nothing.
  bool inTag = false;
  char quote = 0;
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (quote) {
      if (c == static_cast<unsigned char>(quote)) quote = 0;
    } else if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
    } else if (inTag && (c == '"' || c == '\'')) {
      quote = static_cast<char>(c);
    }
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. 0 stands for a byte that
    // cannot lead, such as a continuation byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > in.size()) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Strips the length bits from the lead byte; the loop then adds six bits per byte. The euro
    // sign E2 82 AC gives 0x2, 0x82 and 0x20AC, which ends up as "&#8364;".
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto n = static_cast<unsigned char>(in[i + k]);
      ok = ok && (n >> 6) == 2;
      cp = (cp << 6) | (n & 0x3F);
    }
    // overlong forms (an ASCII "<" in two bytes), surrogates and values
    // beyond Unicode are no characters: byte-wise as well
    static constexpr char32_t lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= lowest[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    // Only the lead byte is passed on, so the bytes behind it are examined afresh and a "<" among
    // them still counts.
    if (!ok) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (cp < 0x100)
      out += static_cast<char>(cp);
    else if (inTag && !quote)
      Fail(WithArgs(_("Der Name \"%1\" lässt sich in ISO-8859-1 nicht schreiben."),
                    {std::string(in.substr(in.rfind('<', i) + 1, i + len - in.rfind('<', i) - 1))}));
    else
      out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// from_chars takes neither blanks nor a plus sign, hence the trimming. The whole rest must be one
// number: "12x" returns false but leaves 12 in value, so value means nothing after false.
bool ParseInt(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

[[noreturn]] void BadDate(pugi::xml_node element) {
  std::string shown = element.text().get();
  if (shown.empty())
    for (const char* a : {"year", "month", "day", "hour", "minute", "second"})
      if (auto at = element.attribute(a)) shown += std::string(shown.empty() ? "" : " ") + a + "=" + at.value();
  Fail(WithArgs(_("Das Datum \"%1\" im Feld %2 ist ungültig."), {shown, element.name()}));
}

}  // namespace

void InitExchangeDocument(pugi::xml_document& doc) {
  doc.reset();
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "ISO-8859-1";
  decl.append_attribute("standalone") = "yes";
  doc.append_child(VorgangExportRoot);
}

std::string SaveExchangeDocument(const pugi::xml_document& doc) {
  // always our own declaration: the text below is Latin-1 whatever a
  // loaded document's declaration said
  std::ostringstream out;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() != pugi::node_declaration) n.print(out, " ", pugi::format_indent, pugi::encoding_utf8);
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n" +
         Utf8ToLatin1WithReferences(out.str());
}

void LoadExchangeDocument(pugi::xml_document& doc, std::string_view text) {
  const auto r = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
  if (!r)
    Fail(WithArgs(_("Die Datei enthält kein gültiges XML (Fehler bei Zeichen %1)."), {std::to_string(r.offset)}));
}

std::string CompressExchangeText(std::string_view text) {
  TMemoryStream in{std::string(text)}, out;
  BZCompressStream(&in, &out);
  return std::move(out.DataString());
}

std::string DecompressExchangeText(std::string_view data) {
  if (data.empty()) Fail(_("Die Datei ist keine komprimierte Vorgangsdatei oder sie ist beschädigt."));
  TMemoryStream in{std::string(data)};
  std::string out;
  try {
    TBZDecompressionStream z(in);
    char piece[1 << 16];
    // a few kilobytes can unpack to gigabytes: stop at the import bound
    for (std::size_t n; (n = z.Read(piece, sizeof piece)) > 0;) {
      // Tested before the append, so out never grows past kMaxImportBytes; exactly that size still
      // passes. This exception is no EBZip2Error, so the handler below does not replace its text.
      if (out.size() + n > kMaxImportBytes)
        Fail(WithArgs(_("Die Vorgangsdatei ist entpackt größer als %1 MB und wird nicht gelesen."),
                      {std::to_string(kMaxImportBytes >> 20)}));
      out.append(piece, n);
    }
  } catch (const EBZip2Error&) {
    Fail(_("Die Datei ist keine komprimierte Vorgangsdatei oder sie ist beschädigt."));
  }
  return out;
}

// Must come before other elements are added to root: append_child puts VERSION last, and
// CheckVersion accepts it only as the first child element.
void WriteVersion(pugi::xml_node root, int version) {
  root.append_child("VERSION").text().set(std::to_string(version).c_str());
}

int CheckVersion(pugi::xml_node root) {
  const pugi::xml_node first = FirstChildElement(root);
  if (!root || !first || std::string_view(first.name()) != "VERSION") Fail(_("Falsches Dateiformat!"));
  const std::string_view text = first.text().get();
  if (text.empty()) Fail(_("Version hat keinen Wert!"));
  int version = 0;
  if (!ParseInt(text, version) || version != VorgangExportDateiVersion) Fail(_("Falsche Dateiversion"));
  return version;
}

std::string FloatToExchangeStr(double value) {
  // NaN and infinity have no text that ExchangeStrToFloat accepts, so they become "0"; negative
  // zero loses its sign here too.
  if (!std::isfinite(value) || value == 0) return "0";
  char buf[64];
  // d.dddddddddddddde±x, rounded to 15 significant digits first
  char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
  const char* p = buf;
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::string digits;
  digits += p[0];
  // Skips the first digit and the point: 123.45 stands in buf as "1.23450000000000e+02" and leaves
  // the digits "12345" once the zeros are cut.
  const char* q = p + 2;
  while (q < end && *q != 'e') digits += *q++;
  int exponent = 0;
  // from_chars refuses a plus sign, so "+02" is read from the 0 on.
  std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), end, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int nd = static_cast<int>(digits.size());
  // Fixed notation: 123.45 has exponent 2, so the point follows three digits; 1500 has the digits
  // "15" and gets two zeros; 0.05 has exponent -2 and gets one zero after "0.". Outside the range,
  // 1e15 becomes "1E15".
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      const int intLen = exponent + 1;
      if (nd <= intLen) {
        out += digits + std::string(static_cast<std::size_t>(intLen - nd), '0');
      } else {
        out += digits.substr(0, static_cast<std::size_t>(intLen)) + "." + digits.substr(static_cast<std::size_t>(intLen));
      }
    } else {
      out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (nd > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  return out;
}

// The point is the decimal sign whatever the locale, so "2,5" stops at the comma and is refused.
// from_chars also accepts "inf" and "nan", which is why the result must be finite.
double ExchangeStrToFloat(std::string_view text, std::string_view element) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
    Fail(WithArgs(_("Der Wert \"%1\" im Feld %2 ist keine gültige Zahl."), {std::string(text), std::string(element)}));
  return v;
}

// The element is appended before the value is tested, so a missing date still leaves its column in
// the file, and ReadDate turns the empty element back into a date of 0.
void WriteDate(pugi::xml_node parent, const char* column, const TDateTime* value) {
  pugi::xml_node e = parent.append_child(column);
  if (!value || value->Value() <= 0) return;
  const TDateTime::Parts d = value->Decode();
  std::string text = value->FormatDate();
  if (d.Hour || d.Minute || d.Second)
    text += " " + TwoDigits(d.Hour) + ":" + TwoDigits(d.Minute) + ":" + TwoDigits(d.Second);
  e.text().set(text.c_str());
  e.append_attribute("year") = d.Year;
  e.append_attribute("month") = d.Month;
  e.append_attribute("day") = d.Day;
  e.append_attribute("hour") = d.Hour;
  e.append_attribute("minute") = d.Minute;
  e.append_attribute("second") = d.Second;
}

TDateTime ReadDate(pugi::xml_node element) {
  // The attributes win over the text, which is then not read at all except for the error message.
  if (pugi::xml_attribute year = element.attribute("year")) {
    int v[6] = {0, 1, 1, 0, 0, 0};
    const char* names[6] = {"year", "month", "day", "hour", "minute", "second"};
    for (int i = 0; i < 6; ++i)
      if (pugi::xml_attribute a = element.attribute(names[i]))
        if (!ParseInt(a.value(), v[i])) BadDate(element);
    try {
      return TDateTime(v[0], v[1], v[2], v[3], v[4], v[5]);
    } catch (const std::exception&) {
      BadDate(element);
    }
  }
  std::string_view text = element.text().get();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return TDateTime();
  const std::size_t space = text.find(' ');
  try {
    TDateTime date = TDateTime::ParseDate(text.substr(0, space));
    if (space == std::string_view::npos) return date;
    std::string_view time = text.substr(space + 1);
    int hms[3] = {0, 0, 0};
    // Takes up to three parts: "14:07" gives 14, 7, 0. A colon with nothing behind it is refused,
    // and a fourth part stays in time and is refused after the loop.
    for (int i = 0; i < 3 && !time.empty(); ++i) {
      const std::size_t colon = time.find(':');
      if (!ParseInt(time.substr(0, colon), hms[i])) BadDate(element);
      time = colon == std::string_view::npos ? std::string_view() : time.substr(colon + 1);
      if (colon != std::string_view::npos && time.empty()) BadDate(element);
    }
    if (!time.empty()) BadDate(element);
    const TDateTime::Parts d = date.Decode();
    return TDateTime(d.Year, d.Month, d.Day, hms[0], hms[1], hms[2]);
  } catch (const EVorgangExportError&) {
    // Raised by BadDate inside the try; without this handler the next one would catch it as
    // std::exception and build the message again.
    throw;
  } catch (const std::exception&) {
    BadDate(element);
  }
}

bool HasChildElements(pugi::xml_node node) { return static_cast<bool>(FirstChildElement(node)); }

// Gives an empty node when no child element exists or node itself is empty, so callers can test
// the result directly.
pugi::xml_node FirstChildElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

}  // namespace kelmoria
