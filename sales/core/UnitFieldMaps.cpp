#include "UnitFieldMaps.h"

#include <stdexcept>

#include "UnitConfig.h"
#include "UnitDMMain.h"

namespace kelmoria {

std::string NextCustomerNumber(const std::string&, db::TTransaction* transaction) {
  if (!DMMain) throw std::runtime_error("Keine Verbindung zur Datenbank.");
  return DMMain->GetNextAdressnummer(adKunde, transaction);
}

std::string VatCodeOldProgram(const std::string& source, db::TTransaction*) { return source == "2" ? "7" : "16"; }

std::string VatCodeWholesaler(const std::string& source, db::TTransaction*) { return source == "2" ? "16" : "7"; }

namespace {

void Add(TMapRecordArray& map, const char* target, int source, TMapValue dflt, bool required, TMapConversion conv,
         TMapDataKind kind, int maxLength) {
  map.push_back({target, source, std::move(dflt), false, required, conv, kind, maxLength});
}

std::vector<TMapRecordArray> MakeMaps() {
  std::vector<TMapRecordArray> maps(kFieldMapCount);
  auto FieldMap = [&](int n) -> TMapRecordArray& { return maps[static_cast<std::size_t>(n - 1)]; };
  const std::string land = qvoConfig ? qvoConfig->Land() : std::string();
  TMapRecordArray* m = nullptr;
  m = &FieldMap(1);
  Add(*m, "ARTIKELNUMMER_E", 0, TMapValue(), true, nullptr, TMapDataKind::Text, 250);
  Add(*m, "KURZTEXT", 2, TMapValue(std::string("Kurztext")), true, nullptr, TMapDataKind::Text, 255);
  Add(*m, "ARTIKELNUMMER_H", 3, TMapValue(), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "PROZ_MWST", 4, TMapValue(), false, &VatCodeOldProgram, TMapDataKind::Number, -1);
  Add(*m, "INFO1", 8, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "MENGENEINHEIT", 9, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "WARENGRUPPE", 11, TMapValue(std::string("Brennvold")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "TEXT_USER", 12, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "MATCHCODE", 19, TMapValue(std::string("Brennvold")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "INFO2", 25, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "TEXT_STAMM", 26, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "PREIS_LISTE", 32, TMapValue(0.0), true, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_EK", 32, TMapValue(0.0), true, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_VK", 33, TMapValue(0.0), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_BRUTTO", 35, TMapValue(0.0), false, nullptr, TMapDataKind::Number, -1);
  m = &FieldMap(2);
  Add(*m, "ADRESSNUMMER", -1, TMapValue(), true, &NextCustomerNumber, TMapDataKind::Text, -1);
  Add(*m, "ANREDE", -1, TMapValue(std::string(" ")), true, nullptr, TMapDataKind::Text, 15);
  Add(*m, "MATCHCODE", 1, TMapValue(std::string("Brennvold")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "NAME1", 2, TMapValue(), true, nullptr, TMapDataKind::Text, 50);
  Add(*m, "NAME2", 3, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "NAME3", 4, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "STRASSE", 5, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "LAND", 6, TMapValue(land), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "POSTFACH", 7, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "PLZ", 8, TMapValue(std::string("00000")), true, nullptr, TMapDataKind::Text, 20);
  Add(*m, "ORT", 10, TMapValue(std::string("Musterhausen")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "INFO1", 13, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO2", 14, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "TELEFON1", 15, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "MOBILFUNK", 16, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "E_MAIL1", 17, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "FAX", 18, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "BEMERKUNG", 27, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  // map 3 is map 2 with the address number read from the file
  FieldMap(3) = FieldMap(2);
  FieldMap(3).front() = TMapRecord{"ADRESSNUMMER", 0, TMapValue(), false, true, nullptr, TMapDataKind::Text, 50};
  m = &FieldMap(4);
  Add(*m, "ADRESSNUMMER", -1, TMapValue(), true, &NextCustomerNumber, TMapDataKind::Text, -1);
  Add(*m, "ANREDE", -1, TMapValue(std::string(" ")), true, nullptr, TMapDataKind::Text, 15);
  Add(*m, "NAME2", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "NAME1", 1, TMapValue(), true, nullptr, TMapDataKind::Text, 50);
  Add(*m, "MATCHCODE", 3, TMapValue(), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "E_MAIL1", 5, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "TELEFON2", 11, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "MOBILFUNK", 13, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "STRASSE", 15, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "ORT", 16, TMapValue(std::string(" ")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "PLZ", 17, TMapValue(std::string("00000")), true, nullptr, TMapDataKind::Text, 20);
  Add(*m, "LAND", 19, TMapValue(land), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "TELEFON1", 21, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "FAX", 22, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "INFO1", 28, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  m = &FieldMap(5);
  Add(*m, "ADRESSNUMMER", 0, TMapValue(), true, nullptr, TMapDataKind::Text, 50);
  Add(*m, "MATCHCODE", 1, TMapValue(), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "ADRTYP", 2, TMapValue(2.0), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "INFO1", 3, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO2", 4, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO3", 5, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "GESPERRT", 6, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "SPERRBEMERKUNG", 7, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "ANREDE", 8, TMapValue(std::string(" ")), true, nullptr, TMapDataKind::Text, 15);
  Add(*m, "TITEL", 9, TMapValue(), false, nullptr, TMapDataKind::Text, 15);
  Add(*m, "NAME1", 10, TMapValue(), true, nullptr, TMapDataKind::Text, 50);
  Add(*m, "NAME2", 11, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "NAME3", 12, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "STRASSE", 13, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "PLZ", 14, TMapValue(std::string("00000")), true, nullptr, TMapDataKind::Text, 20);
  Add(*m, "ORT", 15, TMapValue(), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "LAND", 16, TMapValue(land), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "POSTFACH", 17, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "TELEFON1", 18, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "TELEFON2", 19, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "MOBILFUNK", 20, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "FAX", 21, TMapValue(), false, nullptr, TMapDataKind::Text, 20);
  Add(*m, "E_MAIL1", 22, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "E_MAIL2", 23, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "BEMERKUNG", 24, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "RE_ANSCHRIFT", 25, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "LI_ANSCHRIFT", 26, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "ZAHL_TEXT", 27, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "SKONTO", 28, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "SKONTO_TAGE", 29, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "TAGE", 30, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "KUERZEL", 31, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "WNAME", 32, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "FAKTOR", 33, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  m = &FieldMap(6);
  Add(*m, "ARTIKELNUMMER_E", 0, TMapValue(), true, nullptr, TMapDataKind::Text, 250);
  Add(*m, "ARTIKELNUMMER_H", 1, TMapValue(), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "WARENGRUPPE", 2, TMapValue(std::string("Import")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "MATCHCODE", 3, TMapValue(), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "KURZTEXT", 4, TMapValue(std::string(" ")), true, nullptr, TMapDataKind::Text, 255);
  Add(*m, "TEXT_STAMM", 5, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "TEXT_VARI", 6, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "TEXT_USER", 7, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "KALK_ART", 8, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "AUFSCHLAGSBASIS", 9, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "PROZ_AUFSCHLAG", 10, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_EK", 11, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_VK", 12, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_LIEFER", 13, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_VERTRAGEN", 14, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_MONTAGE", 15, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_MWST", 16, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_AUFPREIS", 17, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_LISTE", 18, TMapValue(std::string("0")), true, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_LISTE1", 19, TMapValue(std::string("0")), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_ZUSCHLAG", 20, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_EK", 21, TMapValue(std::string("0")), true, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_EK1", 22, TMapValue(std::string("0")), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_VK", 23, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_BRUTTO", 24, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_LIEFER", 25, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_VERTRAGEN", 26, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_MONTAGE", 27, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_MWST", 28, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_ERLOES", 29, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_ERLOES1", 30, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_AUFSCHLAG", 31, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "WAEHRUNGSKUERZEL", 32, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "WAEHRUNGSFAKTOR", 33, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "ANZAHL", 34, TMapValue(std::string("1")), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "BILD", 35, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "INFO1", 36, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO2", 37, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO3", 38, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "M_X", 39, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "M_Y", 40, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "M_Z", 41, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "GEWICHT", 42, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "MENGE", 43, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "MENGENEINHEIT", 44, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "BERECHNUNGSART", 45, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "LAGERFAEHIG", 46, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "GESPERRT", 47, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "SPERRBEMERKUNG", 48, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "SONDERANFERTIGUNG", 49, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  m = &FieldMap(7);
  Add(*m, "ARTIKELNUMMER_E", 0, TMapValue(), true, nullptr, TMapDataKind::Text, 250);
  Add(*m, "MATCHCODE", 0, TMapValue(), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "KURZTEXT", 1, TMapValue(std::string("Kurztext")), true, nullptr, TMapDataKind::Text, 255);
  Add(*m, "TEXT_STAMM", 1, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "PROZ_MWST", 2, TMapValue(), false, &VatCodeWholesaler, TMapDataKind::Number, -1);
  Add(*m, "WARENGRUPPE", 5, TMapValue(std::string("Spicers")), true, nullptr, TMapDataKind::Text, 30);
  Add(*m, "PREIS_VK", 6, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_EK", 7, TMapValue(), true, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_Liste", 7, TMapValue(), true, nullptr, TMapDataKind::Number, -1);
  Add(*m, "MENGE", 9, TMapValue(std::string("1")), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "ARTIKELNUMMER_H", 10, TMapValue(std::string("1")), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "INFO3", 20, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "MENGENEINHEIT", 22, TMapValue(std::string("1")), false, nullptr, TMapDataKind::Text, 50);
  m = &FieldMap(8);
  Add(*m, "ID", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "ARTIKELNUMMER_E", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "ARTIKELNUMMER_H", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "ARTIKELTYP", 0, TMapValue(), false, nullptr, TMapDataKind::Integer, -1);
  Add(*m, "WARENGRUPPE", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "MATCHCODE", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "KURZTEXT", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 255);
  Add(*m, "TEXT_STAMM", 0, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "TEXT_VARI", 0, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "TEXT_USER", 0, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "KALK_ART", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "AUFSCHLAGSBASIS", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "PROZ_AUFSCHLAG", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_EK", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_VK", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_LIEFER", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_VERTRAGEN", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_MONTAGE", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_MWST", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PROZ_AUFPREIS", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_LISTE", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_LISTE1", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_ZUSCHLAG", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_EK", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_EK1", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_VK", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_BRUTTO", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_LIEFER", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_VERTRAGEN", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_MONTAGE", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_MWST", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_ERLOES", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_ERLOES1", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "PREIS_AUFSCHLAG", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "WAEHRUNGSKUERZEL", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "WAEHRUNGSFAKTOR", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "ANZAHL", 0, TMapValue(), false, nullptr, TMapDataKind::Integer, -1);
  Add(*m, "BILD", 0, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "INFO1", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO2", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "INFO3", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 200);
  Add(*m, "M_X", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "M_Y", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "M_Z", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 10);
  Add(*m, "GEWICHT", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "MENGE", 0, TMapValue(), false, nullptr, TMapDataKind::Number, -1);
  Add(*m, "MENGENEINHEIT", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "BERECHNUNGSART", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "LAGERFAEHIG", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "GESPERRT", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "SPERRBEMERKUNG", 0, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "SONDERANFERTIGUNG", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 1);
  Add(*m, "COMQVO_HERST_ID", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 160);
  Add(*m, "COMQVO_SERIE_ID", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 160);
  Add(*m, "COMQVO_BASIS_ART_NR", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "COMQVO_GRAFIK_ART_NR", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 250);
  Add(*m, "COMQVO_ART_VERSION", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "COMQVO_REINIT", 0, TMapValue(), false, nullptr, TMapDataKind::Text, -1);
  Add(*m, "COMQVO_SERIE_TEXT", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 80);
  Add(*m, "LIEFERANT_ID", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  Add(*m, "LIEFERANT_ADRESSNUMMER", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 50);
  Add(*m, "LIEFERANT_MATCHCODE", 0, TMapValue(), false, nullptr, TMapDataKind::Text, 30);
  return maps;
}

}  // namespace

const TMapRecordArray& FieldMap(int n) {
  static const std::vector<TMapRecordArray> maps = MakeMaps();
  if (n < 1 || n > kFieldMapCount) throw std::out_of_range("field map " + std::to_string(n));
  return maps[static_cast<std::size_t>(n - 1)];
}

}  // namespace kelmoria
