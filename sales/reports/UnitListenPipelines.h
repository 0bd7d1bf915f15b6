#pragma once
// The statements of the article list report's pipelines: the article, its
// master stores, its suppliers with their head and addresses. Each reads the
// rows of one key, bound to every "?".

#include <string>

namespace kelmoria {

inline std::string ListenAnschriftSql(const char* flag) {
  return std::string(
             "select a.ANREDE as \"Anrede\", a.TITEL as \"Titel\", a.NAME1 as \"Name 1\", a.NAME2 as \"Name 2\", "
             "a.NAME3 as \"Name 3\", a.STRASSE as \"Strasse\", o.PLZ as \"Postleitzahl\", o.ORT as \"Wohnort\", "
             "o.LAND as \"Land\", a.POSTFACH as \"Postfach\", a.TELEFON1 as \"Tel.1\", a.TELEFON2 as \"Tel.2\", "
             "a.MOBILFUNK as \"Mobilfunk\", a.FAX as \"Fax\", a.E_MAIL1 as \"E-Mail 1\", a.E_MAIL2 as \"E-Mail 2\", "
             "a.BEMERKUNG as \"Bemerkung\" from T_ADR_ANSCHRIFTEN a join T_ADR_ORT o on a.LAND_PLZ_ORT = o.ID "
             "where a.ADR_ID = ? and a.") +
         flag + " = 'J' order by a.ID";
}

inline constexpr const char* kListenArtikelSql =
    "select a.ID as \"Artikel ID\", a.ARTIKELNUMMER_E as \"Artikelnummer\", a.ARTIKELNUMMER_H as "
    "\"Lieferantenartikelnummer\", a.ARTIKELTYP as \"Artikeltyp\", w.NAME as \"Warengruppe\", a.MATCHCODE as "
    "\"Matchcode\", a.KURZTEXT as \"Kurztext\", a.TEXT_STAMM as \"Artikeltext\", a.TEXT_VARI as \"Variantentext\", "
    "a.TEXT_USER as \"Benutzertext\", a.KALK_ART as \"Kalkulationsart\", a.AUFSCHLAGSBASIS as \"Aufschlagsbasis\", "
    "a.PROZ_AUFSCHLAG as \"proz. Aufschlag\", a.PROZ_EK as \"proz. EK Preis\", a.PROZ_VK as \"proz. VK Preis\", "
    "a.PROZ_LIEFER as \"proz. Lieferaufschlag\", a.PROZ_MONTAGE as \"proz. Montageaufpreis\", a.PROZ_VERTRAGEN as "
    "\"proz. Vertrageaufschlag\", a.PROZ_MWST as \"proz. MwSt\", a.PROZ_AUFPREIS as \"proz. Aufpreis\", "
    "a.PREIS_LISTE as \"Listenpreis EUR\", a.PREIS_LISTE1 as \"Listenpreis\", a.PREIS_ZUSCHLAG as \"Preis Zuschlag\", "
    "a.PREIS_EK as \"Preis EK EUR\", a.PREIS_EK1 as \"Preis EK\", a.PREIS_VK as \"Preis VK\", a.PREIS_BRUTTO as "
    "\"Preis Brutto\", a.PREIS_LIEFER as \"Preis Lieferung\", a.PREIS_VERTRAGEN as \"Preis Vertragen\", "
    "a.PREIS_MONTAGE as \"Preis Montage\", a.PREIS_MWST as \"Preis MwSt\", a.PREIS_ERLOES as \"Preis Erloes\", "
    "a.PREIS_ERLOES1 as \"Preis Erloes 1\", a.PREIS_AUFSCHLAG as \"Preis Aufschlag\", a.WAEHRUNGSKUERZEL as "
    "\"Waehrung\", a.WAEHRUNGSFAKTOR as \"Waehrungsfaktor\", a.ANZAHL as \"Anzahl\", a.BILD as \"Bild\", a.INFO1 as "
    "\"Infotext 1\", a.INFO2 as \"Infotext 2\", a.INFO3 as \"Infotext 3\", a.M_X as \"Mass X\", a.M_Y as \"Mass Y\", "
    "a.M_Z as \"Mass Z\", a.GEWICHT as \"Gewicht\", a.MENGE as \"Menge\", a.MENGENEINHEIT as \"Mengeneinheit\", "
    "a.BERECHNUNGSART as \"Berechnungsart\", a.LAGERFAEHIG as \"Lagerfaehig\", a.GESPERRT as \"Gesperrt\", "
    "a.SPERRBEMERKUNG as \"Sperrbemerkung\" from T_ART a left join T_ART_WARENGRUPPE w on a.WARENGRUPPE = w.ID "
    "where a.ID = ?";

// ZBM and ZLM share one caption; the second is told apart by a suffix, so
// templates that name the caption read the first.
inline constexpr const char* kListenLagerSql =
    "select bl.ID as \"Lager ID\", bl.ZBM as \"zu liefernde Menge\", bl.BEM as \"bestellte Menge\", bl.GEM as "
    "\"gelieferte Menge\", bl.ZLM as ZLM, bl.LAM as \"Lagermenge\", l.NAME as \"Lagername\" from T_BESTELL_LAGER bl "
    "join T_ART_LAGER l on bl.LAGER_ID = l.ID where bl.ART_ID = ? order by l.NAME, bl.ID";

// a supplier row whose condition row is missing is listed all the same
inline constexpr const char* kListenLieferantSql =
    "select ak.ADR_ID as \"Adresse ID Lieferant\", ak.ARTIKELNUMMER as \"Artikelnummer\", k.AUFSCHLAGBASIS as "
    "\"Aufschlagsbasis\", ak.DEFAULTL as \"Default Lieferant\", k.KALKART as \"Kalkulationsart\", ak.PREIS_EK as "
    "\"EK Preis\", ak.PREIS_LISTE as \"Listenpreis\", k.PROZ_AUFPREIS as \"proz. Aufpreis\", k.PROZ_AUFSCHLAG as "
    "\"proz. Aufschlag\", k.PROZ_EK as \"proz. EK PReis\", k.PROZ_LIEFER as \"proz. Lieferaufschlag\", "
    "k.PROZ_MONTAGE as \"proz. Montageaufpreis\", k.PROZ_VERTRAGEN as \"proz. Vertrageaufschlag\" from "
    "T_ART_KONDITIONEN ak left join T_KONDITIONEN k on ak.KONDITION_ID = k.ID where ak.ART_ID = ? order by "
    "ak.DEFAULTL, ak.ID";  // the default supplier ('J') first

// its field names come from the caption table (AdresskopfCaptions)
inline constexpr const char* kListenAdresskopfSql =
    "select ID, ADRESSNUMMER, MATCHCODE, INFO1, INFO2, INFO3 from T_ADR where ID = ?";

}  // namespace kelmoria
