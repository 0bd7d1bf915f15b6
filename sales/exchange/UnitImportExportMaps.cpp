/*
 * Holds, as static tables, which column of an exchange file feeds which database field, with type,
 * length, default and converter. Build turns the rows of a table into map records, and
 * WithConverter then hangs a converter on the entry of a given name. Each public map function
 * keeps its result in a local static, so all callers share one unchangeable map whose reference
 * stays valid. Build reads qvoConfig for the country, so it must exist before the first call of an
 * address map. The two functions at the end query the export procedures for addresses or articles
 * on the caller's transaction.
 */
#include "UnitImportExportMaps.h"

#include <stdexcept>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitSpicersImport.h"

namespace kelmoria {

namespace {

// Short names that keep the tables below readable, one letter per type.
constexpr auto S = TMapDataType::String;
constexpr auto F = TMapDataType::Float;
constexpr auto I = TMapDataType::Integer;
// As MaxLength: no length given.
constexpr int kAny = -1;

// One line of a layout table in a form that an initializer list can hold; Build makes the real map
// record from it.
struct TRow {
  const char* Name;
  // Column counted from 0; -1 for a field that has no column in the file.
  int Index;
  bool Required;
  const char* Default;  // null: none; "\x01": the program's country
  TMapDataType Type;
  int MaxLength;
};
// A marker, not a text: the country is known only at run time and cannot stand in a constant
// table.
constexpr const char* kLand = "\x01";

TMapRecordArray Build(std::initializer_list<TRow> rows) {
  TMapRecordArray map;
  for (const TRow& r : rows) {
    std::optional<std::string> def;
    // The marker is compared by content. A null Default leaves the optional unset, which keeps "no
    // default" apart from a default of " ".
    if (r.Default) def = std::string(r.Default) == kLand ? qvoConfig->Land() : std::string(r.Default);
    AddMapRecord(map, r.Name, r.Index, def, 0, r.Required, {}, r.Type, r.MaxLength);
  }
  return map;
}

// Works on its own copy and returns it, so the map passed in stays as it was. The name must match
// exactly, including case; a name that does not occur changes nothing.
TMapRecordArray WithConverter(TMapRecordArray map, const std::string& name, TMapConverter converter) {
  for (TMapRecord& e : map)
    if (e.Name == name) e.Converter = converter;
  return map;
}

}  // namespace

// Ignores the value from the file and draws a number for an address of kind adKunde. The number is
// drawn in the transaction passed in, the same one the caller works with. Without a connected
// tenant database it throws instead of leaving the number empty.
void ConvNeueAdressnummer(const std::string&, db::TTransaction* transaction, std::string& out) {
  if (!DMMain) throw std::runtime_error(_("Keine Mandantendatenbank verbunden."));
  out = DMMain->GetNextAdressnummer(adKunde, transaction);
}

// Own address layout. The columns run from 0 to 33 without a gap, in the order of the table, so a
// new field belongs at the end; inserting one in between would shift the columns of existing
// files.
const TMapRecordArray& MapAdresse() {
  static const TMapRecordArray map = Build({
      {"ADRESSNUMMER", 0, true, nullptr, S, 50},  {"MATCHCODE", 1, true, nullptr, S, 30},
      {"ADRTYP", 2, false, "2", S, kAny},         {"INFO1", 3, false, nullptr, S, 200},
      {"INFO2", 4, false, nullptr, S, 200},       {"INFO3", 5, false, nullptr, S, 200},
      {"GESPERRT", 6, false, nullptr, S, 1},      {"SPERRBEMERKUNG", 7, false, nullptr, S, kAny},
      {"ANREDE", 8, true, " ", S, 15},            {"TITEL", 9, false, nullptr, S, 15},
      {"NAME1", 10, true, nullptr, S, 50},        {"NAME2", 11, false, nullptr, S, 50},
      {"NAME3", 12, false, nullptr, S, 50},       {"STRASSE", 13, false, nullptr, S, 50},
      {"PLZ", 14, true, "00000", S, 20},          {"ORT", 15, true, nullptr, S, 30},
      {"LAND", 16, true, kLand, S, 30},           {"POSTFACH", 17, false, nullptr, S, 20},
      {"TELEFON1", 18, false, nullptr, S, 20},    {"TELEFON2", 19, false, nullptr, S, 20},
      {"MOBILFUNK", 20, false, nullptr, S, 20},   {"FAX", 21, false, nullptr, S, 20},
      {"E_MAIL1", 22, false, nullptr, S, 30},     {"E_MAIL2", 23, false, nullptr, S, 30},
      {"BEMERKUNG", 24, false, nullptr, S, kAny}, {"RE_ANSCHRIFT", 25, false, nullptr, S, 1},
      {"LI_ANSCHRIFT", 26, false, nullptr, S, 1}, {"ZAHL_TEXT", 27, false, nullptr, S, 200},
      {"SKONTO", 28, false, nullptr, F, kAny},    {"SKONTO_TAGE", 29, false, nullptr, S, kAny},
      {"TAGE", 30, false, nullptr, S, kAny},      {"KUERZEL", 31, false, nullptr, S, 10},
      {"WNAME", 32, false, nullptr, S, 50},       {"FAKTOR", 33, false, nullptr, F, kAny},
  });
  return map;
}

// Layout for a CSV file from Outlook. Only some of its columns are used, so the indexes have gaps,
// and NAME2 stands before NAME1.
const TMapRecordArray& MapAdresseOutlookCSV() {
  // ADRESSNUMMER has no column (-1), so its value can come only from the converter, which draws a
  // new number. ANREDE has no column either and relies on its default " ".
  static const TMapRecordArray map = WithConverter(
      Build({
          {"ADRESSNUMMER", -1, true, nullptr, S, kAny}, {"ANREDE", -1, true, " ", S, 15},
          {"NAME2", 0, false, nullptr, S, 50},          {"NAME1", 1, true, nullptr, S, 50},
          {"MATCHCODE", 3, true, nullptr, S, 30},       {"E_MAIL1", 5, false, nullptr, S, 30},
          {"TELEFON2", 11, false, nullptr, S, 20},      {"MOBILFUNK", 13, false, nullptr, S, 20},
          {"STRASSE", 15, false, nullptr, S, 50},       {"ORT", 16, true, " ", S, 30},
          {"PLZ", 17, true, "00000", S, 20},            {"LAND", 19, true, kLand, S, 30},
          {"TELEFON1", 21, false, nullptr, S, 20},      {"FAX", 22, false, nullptr, S, 20},
          {"INFO1", 28, false, nullptr, S, kAny},
      }),
      "ADRESSNUMMER", ConvNeueAdressnummer);
  return map;
}

namespace {

// Common base of the two DOS address maps, returned by value so that each can be changed on its
// own. ADRESSNUMMER has to stay the first entry, because MapAdresseDOSNeu reaches it with front().
TMapRecordArray DOSAdressen() {
  // Columns 9, 11, 12 and 19 to 26 of the file are not taken over.
  return Build({
      {"ADRESSNUMMER", 0, true, nullptr, S, 50}, {"ANREDE", -1, true, " ", S, 15},
      {"MATCHCODE", 1, true, "Brennvold", S, 30}, {"NAME1", 2, true, nullptr, S, 50},
      {"NAME2", 3, false, nullptr, S, 50},        {"NAME3", 4, false, nullptr, S, 50},
      {"STRASSE", 5, false, nullptr, S, 50},      {"LAND", 6, true, kLand, S, 30},
      {"POSTFACH", 7, false, nullptr, S, 20},     {"PLZ", 8, true, "00000", S, 20},
      {"ORT", 10, true, "Musterhausen", S, 30},   {"INFO1", 13, false, nullptr, S, 200},
      {"INFO2", 14, false, nullptr, S, 200},      {"TELEFON1", 15, false, nullptr, S, 20},
      {"MOBILFUNK", 16, false, nullptr, S, 20},   {"E_MAIL1", 17, false, nullptr, S, 30},
      {"FAX", 18, false, nullptr, S, 20},         {"BEMERKUNG", 27, false, nullptr, S, kAny},
  });
}

}  // namespace

// The DOS layout with the address number taken from column 0 of the file.
const TMapRecordArray& MapAdresseDOS() {
  static const TMapRecordArray map = DOSAdressen();
  return map;
}

// The same layout, but with a newly drawn address number for every record instead of the one in
// the file.
const TMapRecordArray& MapAdresseDOSNeu() {
  static const TMapRecordArray map = [] {
    // Sets the converter by name, while the lines below change the entry by position; both must
    // hit the same entry.
    TMapRecordArray m = WithConverter(DOSAdressen(), "ADRESSNUMMER", ConvNeueAdressnummer);
    // Cuts the link to column 0, so the old number is not read.
    m.front().Index = -1;
    // The 50 characters applied to the number from the file; a drawn number carries no length, as
    // in the Outlook map.
    m.front().MaxLength = -1;
    return m;
  }();
  return map;
}

// Own article layout with the columns 0 to 49 in the order of the table; as with the addresses, a
// new field belongs at the end. Of the required entries only ARTIKELNUMMER_E and MATCHCODE have no
// default, so these two depend on the file.
const TMapRecordArray& MapArtikel() {
  static const TMapRecordArray map = Build({
      {"ARTIKELNUMMER_E", 0, true, nullptr, S, 250},
      {"ARTIKELNUMMER_H", 1, false, nullptr, S, 250},
      {"WARENGRUPPE", 2, true, "Import", S, 30},
      {"MATCHCODE", 3, true, nullptr, S, 30},
      {"KURZTEXT", 4, true, " ", S, 255},
      {"TEXT_STAMM", 5, false, nullptr, S, kAny},
      {"TEXT_VARI", 6, false, nullptr, S, kAny},
      {"TEXT_USER", 7, false, nullptr, S, kAny},
      {"KALK_ART", 8, false, nullptr, S, 1},
      {"AUFSCHLAGSBASIS", 9, false, nullptr, S, 30},
      {"PROZ_AUFSCHLAG", 10, false, nullptr, F, kAny},
      {"PROZ_EK", 11, false, nullptr, F, kAny},
      {"PROZ_VK", 12, false, nullptr, F, kAny},
      {"PROZ_LIEFER", 13, false, nullptr, F, kAny},
      {"PROZ_VERTRAGEN", 14, false, nullptr, F, kAny},
      {"PROZ_MONTAGE", 15, false, nullptr, F, kAny},
      {"PROZ_MWST", 16, false, nullptr, F, kAny},
      {"PROZ_AUFPREIS", 17, false, nullptr, F, kAny},
      {"PREIS_LISTE", 18, true, "0", F, kAny},
      {"PREIS_LISTE1", 19, false, "0", F, kAny},
      {"PREIS_ZUSCHLAG", 20, false, nullptr, F, kAny},
      {"PREIS_EK", 21, true, "0", F, kAny},
      {"PREIS_EK1", 22, false, "0", F, kAny},
      {"PREIS_VK", 23, false, nullptr, F, kAny},
      {"PREIS_BRUTTO", 24, false, nullptr, F, kAny},
      {"PREIS_LIEFER", 25, false, nullptr, F, kAny},
      {"PREIS_VERTRAGEN", 26, false, nullptr, F, kAny},
      {"PREIS_MONTAGE", 27, false, nullptr, F, kAny},
      {"PREIS_MWST", 28, false, nullptr, F, kAny},
      {"PREIS_ERLOES", 29, false, nullptr, F, kAny},
      {"PREIS_ERLOES1", 30, false, nullptr, F, kAny},
      {"PREIS_AUFSCHLAG", 31, false, nullptr, F, kAny},
      {"WAEHRUNGSKUERZEL", 32, false, nullptr, S, 10},
      {"WAEHRUNGSFAKTOR", 33, false, nullptr, F, kAny},
      {"ANZAHL", 34, false, "1", S, kAny},
      {"BILD", 35, false, nullptr, S, kAny},
      {"INFO1", 36, false, nullptr, S, 200},
      {"INFO2", 37, false, nullptr, S, 200},
      {"INFO3", 38, false, nullptr, S, 200},
      {"M_X", 39, false, nullptr, S, 10},
      {"M_Y", 40, false, nullptr, S, 10},
      {"M_Z", 41, false, nullptr, S, 10},
      {"GEWICHT", 42, false, nullptr, F, kAny},
      {"MENGE", 43, false, nullptr, F, kAny},
      {"MENGENEINHEIT", 44, false, nullptr, S, 50},
      {"BERECHNUNGSART", 45, false, nullptr, S, 1},
      {"LAGERFAEHIG", 46, false, nullptr, S, 1},
      {"GESPERRT", 47, false, nullptr, S, 1},
      {"SPERRBEMERKUNG", 48, false, nullptr, S, kAny},
      {"SONDERANFERTIGUNG", 49, false, nullptr, S, 1},
  });
  return map;
}

// DOS article layout, with gaps between the columns used. Column 32 feeds both PREIS_LISTE and
// PREIS_EK, so list price and purchase price start out equal. PROZ_MWST goes through ConvMwStDOS
// instead of being taken as it stands in column 4.
const TMapRecordArray& MapArtikelDOS() {
  static const TMapRecordArray map = WithConverter(Build({
      {"ARTIKELNUMMER_E", 0, true, nullptr, S, 250}, {"KURZTEXT", 2, true, "Kurztext", S, 255},
      {"ARTIKELNUMMER_H", 3, false, nullptr, S, 250}, {"PROZ_MWST", 4, false, nullptr, F, kAny},
      {"INFO1", 8, false, nullptr, S, 200},           {"MENGENEINHEIT", 9, false, nullptr, S, 50},
      {"WARENGRUPPE", 11, true, "Brennvold", S, 30},  {"TEXT_USER", 12, false, nullptr, S, kAny},
      {"MATCHCODE", 19, true, "Brennvold", S, 30},    {"INFO2", 25, false, nullptr, S, 200},
      {"TEXT_STAMM", 26, false, nullptr, S, kAny},    {"PREIS_LISTE", 32, true, "0", F, kAny},
      {"PREIS_EK", 32, true, "0", F, kAny},           {"PREIS_VK", 33, false, "0", F, kAny},
      {"PREIS_BRUTTO", 35, false, "0", F, kAny},
  }), "PROZ_MWST", ConvMwStDOS);
  return map;
}

// Spicers article layout. Three columns serve two fields each: 0 gives ARTIKELNUMMER_E and
// MATCHCODE, 1 gives KURZTEXT and TEXT_STAMM, 7 gives PREIS_EK and PREIS_Liste. The lengths differ
// within a pair: MATCHCODE has 30 where ARTIKELNUMMER_E has 250. PROZ_MWST goes through
// ConvMwStSpicers.
const TMapRecordArray& MapArtikelSpicers() {
  static const TMapRecordArray map = WithConverter(Build({
      {"ARTIKELNUMMER_E", 0, true, nullptr, S, 250}, {"MATCHCODE", 0, true, nullptr, S, 30},
      {"KURZTEXT", 1, true, "Kurztext", S, 255},      {"TEXT_STAMM", 1, false, nullptr, S, kAny},
      {"PROZ_MWST", 2, false, nullptr, F, kAny},      {"WARENGRUPPE", 5, true, "Spicers", S, 30},
      {"PREIS_VK", 6, false, nullptr, F, kAny},       {"PREIS_EK", 7, true, nullptr, F, kAny},
      {"PREIS_Liste", 7, true, nullptr, F, kAny},     {"MENGE", 9, false, "1", F, kAny},
      {"ARTIKELNUMMER_H", 10, false, "1", S, 250},    {"INFO3", 20, false, nullptr, S, 200},
      {"MENGENEINHEIT", 22, false, "1", S, 50},
  }), "PROZ_MWST", ConvMwStSpicers);
  return map;
}

// Field list for the XML format. Every entry gets index 0, is optional and has no default, so the
// index says nothing about position and only the name tells the entries apart.
const TMapRecordArray& MapArtikelXML() {
  static const TMapRecordArray map = [] {
    // The number is a length or, if negative, a code for the type, which spares a third column in
    // the list.
    const std::initializer_list<std::pair<const char*, int>> names = {
        {"ID", 30}, {"ARTIKELNUMMER_E", 250}, {"ARTIKELNUMMER_H", 250}, {"ARTIKELTYP", -2}, {"WARENGRUPPE", 30},
        {"MATCHCODE", 30}, {"KURZTEXT", 255}, {"TEXT_STAMM", kAny}, {"TEXT_VARI", kAny}, {"TEXT_USER", kAny},
        {"KALK_ART", 1}, {"AUFSCHLAGSBASIS", 30}, {"PROZ_AUFSCHLAG", -3}, {"PROZ_EK", -3}, {"PROZ_VK", -3},
        {"PROZ_LIEFER", -3}, {"PROZ_VERTRAGEN", -3}, {"PROZ_MONTAGE", -3}, {"PROZ_MWST", -3}, {"PROZ_AUFPREIS", -3},
        {"PREIS_LISTE", -3}, {"PREIS_LISTE1", -3}, {"PREIS_ZUSCHLAG", -3}, {"PREIS_EK", -3}, {"PREIS_EK1", -3},
        {"PREIS_VK", -3}, {"PREIS_BRUTTO", -3}, {"PREIS_LIEFER", -3}, {"PREIS_VERTRAGEN", -3}, {"PREIS_MONTAGE", -3},
        {"PREIS_MWST", -3}, {"PREIS_ERLOES", -3}, {"PREIS_ERLOES1", -3}, {"PREIS_AUFSCHLAG", -3},
        {"WAEHRUNGSKUERZEL", 10}, {"WAEHRUNGSFAKTOR", -3}, {"ANZAHL", -2}, {"BILD", kAny}, {"INFO1", 200},
        {"INFO2", 200}, {"INFO3", 200}, {"M_X", 10}, {"M_Y", 10}, {"M_Z", 10}, {"GEWICHT", -3}, {"MENGE", -3},
        {"MENGENEINHEIT", 50}, {"BERECHNUNGSART", 1}, {"LAGERFAEHIG", 1}, {"GESPERRT", 1}, {"SPERRBEMERKUNG", kAny},
        {"SONDERANFERTIGUNG", 1}, {"COMQVO_HERST_ID", 160}, {"COMQVO_SERIE_ID", 160}, {"COMQVO_BASIS_ART_NR", 250},
        {"COMQVO_GRAFIK_ART_NR", 250}, {"COMQVO_ART_VERSION", 50}, {"COMQVO_REINIT", kAny},
        {"COMQVO_SERIE_TEXT", 80}, {"LIEFERANT_ID", 30}, {"LIEFERANT_ADRESSNUMMER", 50}, {"LIEFERANT_MATCHCODE", 30}};
    // -2 marks an integer entry, -3 a float entry, both without length
    TMapRecordArray m;
    // Examples: {"ID", 30} becomes a string of length 30, {"ARTIKELTYP", -2} an integer,
    // {"PREIS_EK", -3} a float, and {"BILD", kAny} a string without length. Each negative number
    // ends up as kAny, so the type codes never reach MaxLength.
    for (const auto& [name, len] : names)
      AddMapRecord(m, name, 0, std::nullopt, 0, false, {}, len == -2 ? I : len == -3 ? F : S, len < 0 ? kAny : len);
    return m;
  }();
  return map;
}

namespace {
// A procedure name cannot be bound as a parameter, so it is joined into the SQL text; it can only
// be one of these two literals.
const char* ExportProzedur(bool adressen) { return adressen ? "P_EXPORT_ADRESSE" : "P_EXPORT_ARTIKEL"; }
}  // namespace

// Runs the procedure once just for counting. The number fits the rows of ExportZeilen only as long
// as both calls see the same data, so use the same transaction for both.
std::int64_t ExportZeilenzahl(db::TTransaction& transaction, bool adressen) {
  db::TStatement count(&transaction, std::string("select count(*) from ") + ExportProzedur(adressen));
  // Without a result row the count is 0.
  return count.Open() ? count.Field(0).AsInt64() : 0;
}

// The caller owns the statement. It was made on the caller's transaction, which therefore has to
// stay alive while the rows are read.
std::unique_ptr<db::TStatement> ExportZeilen(db::TTransaction& transaction, bool adressen) {
  auto data = std::make_unique<db::TStatement>(&transaction, std::string("select * from ") + ExportProzedur(adressen));
  data->Execute();
  return data;
}

}  // namespace kelmoria
