/*
 * Imports the contacts of a vCard file as address records. Execute drives the whole path:
 * VCardText turns the raw bytes into UTF-8, ReadVCards splits them into cards of parsed
 * properties, IsKontakt sorts out lists and organisations, and KontaktAus picks the fields that go
 * into the parameters of DataSet. Cards that are skipped are counted in two members, which
 * Abschlussmeldung turns into a closing message, so it is meant to be called after Execute.
 */
#include "UnitVCardImport.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ImportFile.h"
#include "TextCodec.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "UnitImportExportMaps.h"

namespace kelmoria {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Splits at unescaped ";" and resolves the escapes of each part.
std::vector<std::string> Components(std::string_view v) {
  // Starts with one empty part, so even an empty value yields one component. A trailing ";"
  // likewise adds an empty part at the end.
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The escape is tested before the separator, so "a\;b;c" gives "a;b" and "c". A lone backslash
    // at the very end has nothing to escape and is kept as it stands.
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char c = v[++i];
      out.back() += (c == 'n' || c == 'N') ? '\n' : c;
    } else if (v[i] == ';') {
      out.emplace_back();
    } else {
      out.back() += v[i];
    }
  }
  return out;
}

// Turns item1.TEL;TYPE="CELL,voice":123 into the name TEL, the types cell and voice, and the
// component 123. Names come out in upper and types in lower case, which the comparisons in
// IsKontakt, KontaktAus and Has depend on.
TVCardProperty ParseLine(const std::string& line) {
  TVCardProperty p;
  // the value starts after the first ":" outside a quoted parameter value
  std::size_t colon = std::string::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  // A line without a colon gives a property with an empty name, which matches none of the names
  // looked for later and is thus ignored.
  if (colon == std::string::npos) return p;
  std::stringstream head(line.substr(0, colon));
  std::string part;
  bool first = true;
  while (std::getline(head, part, ';')) {
    if (first) {
      // "item1.TEL" groups a property; the group is not needed
      const auto dot = part.find('.');
      p.Name = Upper(dot == std::string::npos ? part : part.substr(dot + 1));
      first = false;
      continue;
    }
    const auto eq = part.find('=');
    // A parameter without "=" is taken as a type, so TEL;CELL:123 means the same as
    // TEL;TYPE=CELL:123.
    std::string key = Upper(eq == std::string::npos ? "TYPE" : part.substr(0, eq));
    std::string val = eq == std::string::npos ? part : part.substr(eq + 1);
    if (key != "TYPE") continue;
    val.erase(std::remove(val.begin(), val.end(), '"'), val.end());
    std::stringstream types(val);
    for (std::string t; std::getline(types, t, ',');) p.Types.push_back(Lower(Trimmed(t)));
  }
  p.Components = Components(std::string_view(line).substr(colon + 1));
  return p;
}

bool Has(const TVCardProperty& p, const char* type) {
  return std::find(p.Types.begin(), p.Types.end(), type) != p.Types.end();
}

// An index beyond the last component gives an empty string, so callers may ask for fixed positions
// even when a card cuts its value short.
std::string Part(const TVCardProperty& p, std::size_t i) {
  return i < p.Components.size() ? Trimmed(p.Components[i]) : std::string();
}

// Marked noreturn because callers go straight on after it and rely on the exception to leave the
// function.
[[noreturn]] void Unreadable(const std::string& fileName) {
  throw std::runtime_error(
      WithArgs(_("Die Datei „%1“ ist keine lesbare vCard-Datei (erwartet: UTF-8 oder UTF-16)."), {fileName}));
}

}  // namespace

std::string VCardText(std::string bytes, const std::string& fileName) {
  const auto starts = [&](std::string_view mark) { return std::string_view(bytes).substr(0, mark.size()) == mark; };
  // UTF-32 begins like UTF-16 little endian: tell it first
  if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4))) Unreadable(fileName);
  std::string text;
  int utf16 = 0;  // 1 little, 2 big endian
  // Without a byte order mark, the position of the zero byte tells the order: an ASCII first
  // letter such as B is 42 00 in little endian and 00 42 in big endian.
  if (starts("\xFF\xFE")) {
    utf16 = 1;
    bytes.erase(0, 2);
  } else if (starts("\xFE\xFF")) {
    utf16 = 2;
    bytes.erase(0, 2);
  } else if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
    utf16 = 1;
  } else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') {
    utf16 = 2;
  }
  if (utf16) {
    if (!Utf16ToUtf8(bytes, utf16 == 2, text)) Unreadable(fileName);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  } else {
    if (starts("\xEF\xBB\xBF")) bytes.erase(0, 3);
    // Plain text holds no zero bytes, so one here means binary data or another encoding. This has
    // to come before the code page fallback, which is chosen for whatever is not valid UTF-8.
    if (bytes.find('\0') != std::string::npos) Unreadable(fileName);
    // vCards are UTF-8; an old export in the Windows code page is taken as that
    text = IsValidUtf8(bytes) ? std::move(bytes) : Cp1252ToUtf8(bytes);
  }
  if (Upper(text).find("BEGIN:VCARD") == std::string::npos) Unreadable(fileName);
  return text;
}

std::vector<TVCard> ReadVCards(std::string_view text) {
  // unfold: a line break followed by a blank or tab continues the line
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t e = text.find('\n', i);
    if (e == std::string_view::npos) e = text.size();
    std::string line(text.substr(i, e - i));
    // Removes the CR of a CR LF ending before the line is joined or compared. When unfolding, just
    // one leading blank goes: "NOTE:ab" followed by " cd" becomes "NOTE:abcd", and a second blank
    // would stay as text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
      lines.back() += line.substr(1);
    else
      lines.push_back(line);
    i = e + 1;
  }
  std::vector<TVCard> cards;
  bool inside = false;
  for (const std::string& l : lines) {
    const std::string u = Upper(Trimmed(l));
    if (u == "BEGIN:VCARD") {
      // A new BEGIN opens a new card even if the one before had no END. Lines outside of cards are
      // dropped.
      cards.emplace_back();
      inside = true;
    } else if (u == "END:VCARD") {
      inside = false;
    } else if (inside && !l.empty()) {
      cards.back().push_back(ParseLine(l));
    }
  }
  return cards;
}

bool IsKontakt(const TVCard& card) {
  for (const TVCardProperty& p : card) {
    if (p.Name == "KIND" || p.Name == "X-ADDRESSBOOKSERVER-KIND") {
      // The value is lower-cased because only its spelling varies; a card without a kind, or with
      // another one such as individual, stays a contact.
      const std::string k = Lower(Part(p, 0));
      if (k == "group" || k == "org" || k == "location") return false;
    }
    if (p.Name == "X-EVOLUTION-LIST" && Lower(Part(p, 0)) == "true") return false;
    if (p.Name == "MEMBER") return false;
  }
  return true;
}

TVCardKontakt KontaktAus(const TVCard& card) {
  TVCardKontakt k;
  // Points into card, which stays unchanged while this function runs.
  const TVCardProperty* adr = nullptr;
  std::vector<std::string> mails;
  for (const TVCardProperty& p : card) {
    if (p.Name == "N") {
      // N holds last name, first name, additional names and prefix in this order; the additional
      // names at position 2 are not used.
      k.LastName = Part(p, 0);
      k.FirstName = Part(p, 1);
      k.Title = Part(p, 3);
    } else if (p.Name == "ADR") {
      // the business address, else the first one
      if (!adr || (Has(p, "work") && !Has(*adr, "work"))) adr = &p;
    } else if (p.Name == "TEL") {
      const std::string v = Part(p, 0);
      // Fax is tested first, so a number typed both home and fax goes to the fax field. In each
      // field the first number that is not empty stays, and a number with none of the three types
      // counts as business phone.
      if (Has(p, "fax")) {
        if (k.BusinessFaxNumber.empty()) k.BusinessFaxNumber = v;
      } else if (Has(p, "cell")) {
        if (k.MobileTelephoneNumber.empty()) k.MobileTelephoneNumber = v;
      } else if (Has(p, "home")) {
        if (k.HomeTelephoneNumber.empty()) k.HomeTelephoneNumber = v;
      } else if (k.BusinessTelephoneNumber.empty()) {
        k.BusinessTelephoneNumber = v;
      }
    } else if (p.Name == "EMAIL") {
      mails.push_back(Part(p, 0));
    }
  }
  if (adr) {
    // The positions follow the ADR value; 1 (extended address) and 4 (region) are not taken over.
    k.BusinessAddressPostOfficeBox = Part(*adr, 0);
    k.BusinessAddressStreet = Part(*adr, 2);
    k.BusinessAddressCity = Part(*adr, 3);
    k.BusinessAddressPostalCode = Part(*adr, 5);
    k.BusinessAddressCountry = Part(*adr, 6);
  }
  if (!mails.empty()) k.Email1Address = mails[0];
  if (mails.size() > 1) k.Email2Address = mails[1];
  k.LastNameAndFirstName = k.FirstName.empty() ? k.LastName : k.LastName + ", " + k.FirstName;
  return k;
}

void TOutlookImport::Execute() {
  // The whole file is read and split before the first record is written, so an unreadable file
  // fails without leaving some of its contacts behind.
  const std::vector<TVCard> cards = ReadVCards(VCardText(ReadImportFile(FileName), FileName));
  // Reset on each run, so the closing message does not add up the counts of earlier imports.
  OhnePflichtfelder = KeineKontakte = 0;
  const std::string land = qvoConfig->Land();
  int n = 0;
  for (const TVCard& card : cards) {
    ++n;
    if (!IsKontakt(card)) {
      ++KeineKontakte;
    } else if (const TVCardKontakt k = KontaktAus(card); k.LastName.empty()) {
      ++OhnePflichtfelder;
    } else {
      ClearParams();
      // An empty value falls back to oder, and if that is empty too the parameter becomes NULL.
      // Title and city fall back to a blank and are therefore never NULL; longer values are cut to
      // len characters.
      const auto set = [&](const char* name, const std::string& value, std::size_t len, const std::string& oder = {}) {
        const std::string v = value.empty() ? oder : value;
        if (v.empty())
          DataSet->Param(name).SetNull();
        else
          DataSet->Param(name).SetString(CutToChars(v, len));
      };
      std::string nummer;
      // Called only for cards that will be written, so skipped ones ask for no address number. It
      // receives the transaction of DataSet.
      ConvNeueAdressnummer({}, DataSet->Transaction(), nummer);
      DataSet->Param("ADRESSNUMMER").SetString(nummer);
      set("MATCHCODE", k.LastNameAndFirstName, 30);
      set("ANREDE", k.Title, 15, " ");
      set("NAME1", k.LastName, 50);
      set("PLZ", k.BusinessAddressPostalCode, 5, "00000");
      set("ORT", k.BusinessAddressCity, 30, " ");
      set("LAND", k.BusinessAddressCountry, 30, land);
      set("NAME2", k.FirstName, 50);
      set("STRASSE", k.BusinessAddressStreet, 50);
      set("POSTFACH", k.BusinessAddressPostOfficeBox, 20);
      set("TELEFON1", k.BusinessTelephoneNumber, 20);
      set("TELEFON2", k.HomeTelephoneNumber, 20);
      set("MOBILFUNK", k.MobileTelephoneNumber, 20);
      set("FAX", k.BusinessFaxNumber, 20);
      set("E_MAIL1", k.Email1Address, 30);
      set("E_MAIL2", k.Email2Address, 30);
      try {
        DataSet->Execute();
      } catch (const std::exception& e) {
        // The number counts all cards of the file, including skipped ones, so it gives the
        // position of the failing card in the file. The exception ends the import.
        throw std::runtime_error(WithArgs(_("Kontakt %1 (%2) : %3"), {std::to_string(n), k.LastNameAndFirstName, e.what()}));
      }
    }
    // Also reached for skipped cards, so the progress arrives at the total.
    Advance(n, static_cast<std::int64_t>(cards.size()));
  }
}

std::string TOutlookImport::Abschlussmeldung() const {
  std::string m;
  if (OhnePflichtfelder > 0)
    m = WithArgs(_("%1 Adresse(n) wurden nicht importiert, da nicht alle Pflichtfelder ausgefüllt waren (z.B.: "
                   "Nachname)."),
                 {std::to_string(OhnePflichtfelder)});
  if (KeineKontakte > 0) {
    // The line break is added only when both messages appear. With nothing skipped the result is
    // empty.
    if (!m.empty()) m += "\n";
    m += WithArgs(_("%1 Einträge waren keine Kontakte (z.B. Verteilerlisten) und wurden übersprungen."),
                  {std::to_string(KeineKontakte)});
  }
  return m;
}

}  // namespace kelmoria
