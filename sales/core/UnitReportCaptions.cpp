/*
 * Holds the German captions of the report fields in one table that is built on first use, and
 * hands out either the whole table or a picked selection. A caption is identified by its
 * zero-based position alone, because several texts occur more than once. Both functions work on
 * the same table, which nothing changes after it is built.
 */
#include "UnitReportCaptions.h"

#include "Translation.h"

namespace kelmoria {

// The function-local static is initialised once, even when several threads make the first call
// together. If building it throws, nothing is kept and the next call tries again.
const std::vector<std::string>& ReportFieldCaptions() {
  // filled once, on first use; the texts stay untranslated here
  static const std::vector<std::string> captions = [] {
    // The order is the contract: position 0 is "Adresse ID" and position 2 the "Matchcode" of the
    // address, while the same word comes again further down for the project, the document and the
    // article. Inserting, removing or moving a text shifts every position after it, so callers
    // that pass numbers would silently get other captions. Searching by text finds only the first
    // of several equal entries.
    const char* const texts[] = {
      "Adresse ID", "Adressnummer", "Matchcode", "Infotext 1", "Infotext 2 ", "Infotext 3", "Fibu-Kontonummer",
      "Anschrift ID", "Anrede", "Titel", "Name 1", "Name 2", "Name 3", "Strasse", "Postfach", "Tel.1", "Tel.2",
      "Mobilfunk", "Fax", "E-Mail 1", "E-Mail 2", "Bemerkung", "Postleitzahl", "Wohnort", "Land", "Anrede", "Titel",
      "Name 1", "Name 2", "Tel.1", "Mobilfunk", "E-Mail 1", "Bemerkung", "Waehrungsfaktor", "Waehrungskuerzel",
      "Waehrung", "Skonto", "Skonto-Tage", "Tage", "Text", "Kunden ID", "Bearbeiter ID", "Vertreter ID",
      "Projektnummer", "Matchcode", "Titel", "Beschreibung", "Archiv", "Vorgang ID", "Projekt ID", "Kunden ID",
      "Vertreter ID", "Bearbeiter ID", "Vorgangsart", "Vorgangsnummer", "Matchcode", "Titel", "Beschreibung",
      "Vortext", "Nachtext", "Backup Datum", "Backupstatus", "Vorgangsstatus", "Datum", "Archiv",
      "zu bestellende Menge", "bestellte Menge", "gelieferte Menge", "zu liefernde Menge", "Lagermenge (Kundenlager)",
      "Lager ID", "zu liefernde Menge", "bestellte Menge", "gelieferte Menge", "zu liefernde Menge", "Lagermenge",
      "Lagername", "Warengruppe", "Artikel ID", "Artikelnummer", "Lieferantenartikelnummer", "Artikeltyp",
      "Matchcode", "Kurztext", "Artikeltext", "Variantentext", "Benutzertext", "Kalkulationsart", "Aufschlagsbasis",
      "proz. Aufschlag", "proz. EK Preis", "proz. VK Preis", "proz. Lieferaufschlag", "proz. Montageaufpreis",
      "proz. Vertrageaufschlag", "proz. MwSt", "proz. Aufpreis", "Listenpreis EUR", "Listenpreis", "Preis Zuschlag",
      "Preis EK EUR", "Preis EK", "Preis VK", "Preis Brutto", "Preis Lieferung", "Preis Vertragen", "Preis Montage",
      "Preis MwSt", "Preis Erloes", "Preis Erloes 1", "Preis Aufschlag", "Waehrung", "Waehrungsfaktor", "Anzahl",
      "Bild", "Infotext 1", "Infotext 2", "Infotext 3", "Mass X", "Mass Y", "Mass Z", "Gewicht", "Menge",
      "Mengeneinheit", "Berechnungsart", "Lagerfaehig", "Gesperrt", "Sperrbemerkung", "LieferantAdressnummer",
      "LieferantMatchcode", "LieferantInfotext1", "LieferantInfotext2", "LieferantInfotext3", "LieferantAnrede",
      "LieferantTitel", "LieferantName1", "LieferantName2", "LieferantName3", "Adresse ID Lieferant", "Artikelnummer",
      "EK Preis", "Listenpreis", "Default Lieferant", "Summe EK", "Summe VK", "Summe Erloes", "Summe Erloes1",
      "Summe Liefer", "Summe Vertragen", "Summe Montage", "Summe Aufschlag", "Summe Erloes2", "Aufschlagsbasis",
      "Kalkulationsart", "proz. Aufpreis", "proz. Aufschlag", "proz. EK PReis", "proz. EK", "proz. Lieferaufschlag",
      "proz. Montageaufpreis", "proz. Montageaufschlag", "proz. Vertrageaufschlag", "FOS Kuerzel", "KundenNr",
      "GesamtNetto", "GesamtBrutto", "GesamtSteuer", "GesamtErloes", "Gesamtpreis Netto", "Gesamtpreis Netto Rabatt",
      "Rabatt", "Mehrwertsteuer", "Gesamtpreis Brutto", "Gesamtpreis Brutto Rabatt", "MwSt Preis",
      "Gesamtpreis Netto", "Gesamtpreis Brutto", "Gesamtpreis Steuer", "Gesamtroherloes", "Gesamt Lieferaufschlag",
      "Gesamt Vertrageaufschlag", "Gesamt Montageaufschlag", "Gesamt Aufschlag", "Gesamt EK", "Gesamt Erloes1",
      "GesamtEK", "GesamtVKnetto", "GeamtVKbrutto", "GesamtErloes", "Menge", "Bestell ID", "Bestellnummer", "Datum",
      "Lieferant ID", "Vortext", "Nachtext", "Besteller", "Gesamtbrutto", "Gesamtnetto", "Mehrwertsteuer",
      "Bestellzeilen ID", "Vorgangszeilen ID", "bestellte Menge", "Einkaufspreis", "Gesamt EK", "Position",
      "Vorgangszeilentyp", "Artikelnummer", "Artikelnummer Hersteller", "Kurztext", "Beschreibung",
      "Eigene Beschreibung", "Menge", "Mengeneinheit", "Menge_A", "Listenpreis", "VK Preis", "Zuschlagspreis",
      "Gesamtpreis", "Gesamterloes", "Rabatt", "Bild", "Alternativ", "Optional", "FOS - Kuerzel", "Status",
      "Variantentext", "Sonderanfertigung", "ReInit", "Vorgangszeile ID", "LieferscheinMenge", "EKPreis", "Gebaeude",
      "Etage", "Raum", "InventarNr", "bestellte Menge", "MWST", "EK Rabatt", "Artikelnummer_X", "Kurztext_Artikel",
      "Serien_ID", "Artikelnummer_G", "EK Prozent", "Herstellergrundpreis", "Artikelnummer_X", "Serien_ID", "MwSt",
      "Artikelnummer_G", "EK Prozent", "Kurztext_Artikel",
    };
    // The literals are copied into strings, so callers get std::string elements and not pointers
    // into the local array.
    std::vector<std::string> v;
    // The size comes from the array itself, so the vector follows the list without a number to
    // maintain here.
    v.reserve(std::size(texts));
    for (const char* t : texts) v.emplace_back(MarkForTranslation(t));
    return v;
  }();
  // Callers share this one vector by reference; it stays valid until the statics are destroyed at
  // program end.
  return captions;
}

// Returns copies in the order asked for, and a position given twice yields its caption twice. For
// example {2, 0} gives "Matchcode", "Adresse ID"; an empty list gives an empty vector.
std::vector<std::string> ReportFieldCaptionsAt(std::initializer_list<int> positions) {
  const auto& captions = ReportFieldCaptions();
  std::vector<std::string> out;
  out.reserve(positions.size());
  // A negative position becomes a huge unsigned index in the cast, so at() throws
  // std::out_of_range for it just as for one past the end. No partial list reaches the caller
  // then.
  for (int at : positions) out.push_back(captions.at(static_cast<std::size_t>(at)));
  return out;
}

}  // namespace kelmoria
