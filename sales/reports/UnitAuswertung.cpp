/*
 * Builds the SQL, the texts and the columns of the fixed evaluation lists and works out the period
 * a list starts with. Statements over single documents are put together from shared fragments,
 * which fit only where the table aliases of kVorgangFrom are in reach. AuswertungDefinition
 * creates the whole table on its first call and hands out references into it. Lists with Zeitraum
 * set carry the parameters :VON and :BIS, for which DefaultZeitraum gives inclusive bounds.
 */
#include "UnitAuswertung.h"

#include <map>

namespace kelmoria {

namespace {

// The documents with kind, customer and its invoice address; the totals of each.
const std::string kVorgangFrom =
    " from T_VORGANG v join T_VORGANG_ARTEN va on v.VORGANGSART = va.ID join T_ADR a on a.ID = v.KUNDEN_ID "
    "join T_ADR_ANSCHRIFTEN an on an.ADR_ID = v.KUNDEN_ID and an.RE_ANSCHRIFT = 'J' "
    "left join T_ADR_KONTAKT k on k.ID = v.VERTRETER_ID ";
// With a matchcode the number reads like AN-1 (Dach), without one just AN-1. The result takes the
// name of the table's own column, so sorting by the bare number needs v.VORGANGSNUMMER or the VNR
// of Wochenliste.
const std::string kNummer =
    "v.VORGANGSNUMMER || iif(coalesce(v.MATCHCODE, '') <> '', ' (' || v.MATCHCODE || ')', '') as VORGANGSNUMMER";
const std::string kDatum = "cast(v.DATUM as date) as VORGANGDATUM";
const std::string kLiefertermin = "cast(v.LIEFERTERMIN as date) as LIEFERTERMIN";
// In SQL a null makes the whole concatenation null, so every part is coalesced. NAME2 brings its
// own blank and adds nothing when empty.
const std::string kKunde =
    "coalesce(an.ANREDE, '') || ' ' || coalesce(an.NAME1, '') || iif(coalesce(an.NAME2, '') <> '', ' ' || an.NAME2, "
    "'') as KUNDE";
const std::string kVertreter =
    "iif(k.ID is null, null, iif(coalesce(k.VORNAME, '') <> '', coalesce(k.ANREDE, '') || ' ' || k.VORNAME || ' ' || "
    "coalesce(k.NAME1, ''), coalesce(k.ANREDE, '') || ' ' || coalesce(k.NAME1, ''))) as VERTRETER";
// A scalar subquery on the totals procedure for the document of the current row. Each total asked
// for is a call of its own, so a list selects only those it shows. Both arguments go into the
// statement as they are.
std::string Wert(const char* output, const char* as) {
  return std::string("(select ") + output + " from P_SELECT_GESAMTWERTE(v.ID)) as " + as;
}
const std::string kNetto = Wert("GESAMTPREIS_NETTO", "GESAMTNETTO");
const std::string kBrutto = Wert("GESAMTPREIS_BRUTTO", "GESAMTBRUTTO");
const std::string kSteuer = Wert("GESAMTPREIS_STEUER", "GESAMTSTEUER");
const std::string kErloes = Wert("GESAMTPREIS_ERLOES", "GESAMTERLOES");
const std::string kEK = Wert("GESAMTPREIS_EK", "GESAMTEK");

// Weekly figures and open quotes: the same columns over other kinds.
std::string Wochenliste(const std::string& where, bool erweitert) {
  // VNR keeps the bare number, because VORGANGSNUMMER is taken by the form with the matchcode; the
  // outer select sorts by it and does not return it.
  std::string inner = "select v.VORGANGSNUMMER as VNR, " + kNummer + ", " + kDatum + ", a.ADRESSNUMMER, " + kKunde +
                      ", " + kVertreter + ", " + kNetto + ", " + kErloes + ", " + kEK;
  if (erweitert) inner += ", " + kBrutto + ", " + kSteuer;
  // The period is appended with "and", which binds tighter than "or": a condition containing "or"
  // needs its own parentheses. Both bounds belong to the period.
  inner += kVorgangFrom + "where " + where + " and v.DATUM between :VON and :BIS";
  std::string outer = "select x.VORGANGSNUMMER, x.VORGANGDATUM, x.ADRESSNUMMER, x.KUNDE, x.VERTRETER, x.GESAMTNETTO, "
                      "x.GESAMTERLOES, x.GESAMTEK";
  // The percentage needs the totals under their aliases, which is why it stands in the outer
  // select. A yield of 25 on a net of 200 gives 25 * 100 / 200 = 12.50; a net of zero or null
  // gives null instead of a division by zero.
  if (erweitert)
    outer += ", x.GESAMTBRUTTO, x.GESAMTSTEUER, iif(coalesce(x.GESAMTNETTO, 0) = 0, null, "
             "cast(x.GESAMTERLOES * 100 / x.GESAMTNETTO as numeric(15, 2))) as GESAMTERLOES_PROZENT";
  return outer + " from (" + inner + ") x order by x.VNR";
}

const std::vector<TAuswertungSpalte> kWochenSpalten = {
    {"VORGANGSNUMMER", 25, "Vorgangsnummer"}, {"VORGANGDATUM", 10, "Datum"},
    {"ADRESSNUMMER", 10, "Kundennummer"},     {"KUNDE", 30, "Kundenanschrift"},
    {"VERTRETER", 15, "Vertreter"},           {"GESAMTEK", 12, "Einkaufspreis"},
    {"GESAMTNETTO", 12, "Verkaufspreis (Netto)"}, {"GESAMTERLOES", 12, "Erlös"}};

std::map<TAuswertungsListe, TAuswertung> Definitionen() {
  std::map<TAuswertungsListe, TAuswertung> d;
  d[TAuswertungsListe::Vorlaufliste] = {
      "Vorlaufliste",
      "Liste zeigt alle Vorgänge an, die \"höherwertig\" dem Angebot sind und noch nicht berechnet wurden.",
      false,
      "select va.VORGANGSART, a.ADRESSNUMMER, " + kNummer + ", v.TITEL, " + kDatum + ", " + kLiefertermin + ", " + kKunde +
          ", " + kNetto + ", " + kBrutto + ", " + kErloes + kVorgangFrom +
          "where v.ARCHIV = 'N' and (v.VORGANGSART in (-2, -3, -4) or (v.VORGANGSART = -5 and v.VORGANGSSTATUS < 3)) "
          "order by v.VORGANGSNUMMER",
      {{"VORGANGSART", 15, "Vorgangsart"},
       {"VORGANGSNUMMER", 25, "Vorgangsnummer"},
       {"VORGANGDATUM", 10, "Datum"},
       {"LIEFERTERMIN", 10, "Liefertermin"},
       {"ADRESSNUMMER", 10, "Kundennummer"},
       {"KUNDE", 30, "Kundenanschrift"},
       {"GESAMTNETTO", 12, "Netto"},
       {"GESAMTBRUTTO", 12, "Brutto"},
       {"GESAMTERLOES", 12, "Erlös"}}};
  d[TAuswertungsListe::Wochenzahlen] = {"Wochenzahlen",
                                        "Liste zeigt alle Auftragsbestätigungen des gewählten Zeitraums an. Es werden "
                                        "auch archivierte Aufträge mit ausgewertet!",
                                        true, Wochenliste("v.VORGANGSART = -2", false), kWochenSpalten};
  // A copy, so the shorter lists keep their eight columns. Index 7 is GESAMTERLOES; after the
  // insert, gross and tax follow the net, and the percentage comes last.
  auto erweitert = kWochenSpalten;
  erweitert.insert(erweitert.begin() + 7, {{"GESAMTBRUTTO", 12, "Verkaufspreis (Brutto)"}, {"GESAMTSTEUER", 12, "MwSt"}});
  erweitert.push_back({"GESAMTERLOES_PROZENT", 12, "Erlös (%)"});
  d[TAuswertungsListe::ErweiterteWochenzahlen] = {
      "erweiterte Wochenzahlen",
      "Liste zeigt alle Auftragsbestätigungen, Bestellungen und Lieferscheine des gewählten Zeitraums an. ", true,
      Wochenliste("v.VORGANGSART in (-2, -3, -4)", true), erweitert};
  // The period is that of the journal's RE_DATUM, not the document's DATUM, and an invoice without
  // a journal row is left out. The sums rely on one journal row and one invoice address per
  // document, as a second match would add the totals again. "order by 3" means the net sum, so a
  // column put in front of it changes the sorting.
  d[TAuswertungsListe::Kundenumsatzliste] = {
      "Kundenumsatzliste",
      "Gesamtumsatz über alle Kunden, für den eingegebenen Zeitraum nach Umsatz sortiert. Hinweis: Gutschriften "
      "werden nicht mit beachtet!",
      true,
      "select a.ADRESSNUMMER, a.MATCHCODE, sum(g.GESAMTPREIS_NETTO) as GESAMTPREIS_NETTO, sum(g.GESAMTPREIS_BRUTTO) "
      "as GESAMTPREIS_BRUTTO, sum(g.GESAMTPREIS_ERLOES) as GESAMTPREIS_ERLOES from T_VORGANG v "
      "join T_ADR a on a.ID = v.KUNDEN_ID join T_ADR_ANSCHRIFTEN an on an.ADR_ID = a.ID and an.RE_ANSCHRIFT = 'J' "
      "join T_RE_JOURNAL j on j.VORGANG_ID = v.ID left join P_SELECT_GESAMTWERTE(v.ID) g on 1 = 1 "
      "where v.VORGANGSART = -5 and j.RE_DATUM between :VON and :BIS "
      "group by a.ADRESSNUMMER, a.MATCHCODE order by 3 desc",
      {{"ADRESSNUMMER", 10, "Kundennummer"},
       {"MATCHCODE", 30, "Kunde"},
       {"GESAMTPREIS_NETTO", 12, "Netto"},
       {"GESAMTPREIS_BRUTTO", 12, "Brutto"},
       {"GESAMTPREIS_ERLOES", 12, "Erlös"}}};
  d[TAuswertungsListe::OffeneAngebote] = {
      "offene Angebote",
      "Liste zeigt alle Angebote des gewählten Zeitraums an die weder gewandelt noch archiviert sind. Teilweise "
      "gewandelte Angebote werden ebenfalls nicht gelistet.",
      true, Wochenliste("v.VORGANGSART = -1 and v.ARCHIV = 'N' and v.VORGANGSSTATUS in (0, 1, 3)", false),
      kWochenSpalten};
  // Left joins keep an address that has no postal address, contact or payment terms; several
  // contacts give one row each. Names such as ANREDE and NAME1 come twice, from the postal address
  // and from the contact, so only the position tells them apart.
  d[TAuswertungsListe::AdressenAnsprechpartner] = {
      "Adressen + Ansprechpartner",
      "Liste zeigt alle Adressen inkl. aller Ansprechpartner an.",
      false,
      "select adr.ADRESSNUMMER, adr.MATCHCODE, t.TYP, adr.INFO1, adr.INFO2, adr.INFO3, adr.GESPERRT, an.ANREDE, "
      "an.TITEL, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, o.PLZ, o.ORT, o.LAND, an.POSTFACH, an.TELEFON1, "
      "an.TELEFON2, an.MOBILFUNK, an.FAX, an.E_MAIL1, an.E_MAIL2, an.RE_ANSCHRIFT, an.LI_ANSCHRIFT, z.ZAHL_TEXT, "
      "z.SKONTO, z.SKONTO_TAGE, z.TAGE, w.KUERZEL, w.NAME, w.FAKTOR, k.ANREDE, k.TITEL, k.NAME1, k.NAME2, "
      "k.VORNAME, k.TELEFON, k.MOBILFUNK, k.E_MAIL from T_ADR adr join T_ADR_TYP t on adr.ADR_TYP = t.ID "
      "left join T_ADR_ANSCHRIFTEN an on an.ADR_ID = adr.ID left join T_ADR_ORT o on an.LAND_PLZ_ORT = o.ID "
      "left join T_ADR_ZAHLBED z on z.ADR_ID = adr.ID left join T_ADR_WAEHRUNG w on w.ADR_ID = adr.ID "
      "left join T_ADR_KONTAKT k on k.ANSCHRIFT_ID = an.ID and k.PROJ_ID is null and k.VORGANG_ID is null "
      "where adr.PROJ_ID is null and adr.VORGANG_ID is null",
      {}};
  d[TAuswertungsListe::ArtikelLagermengen] = {
      "Artikel - Lagermengen",
      "Liste zeigt alle Stammdatenartikel inkl. Lagermengen (aller Lager).",
      false,
      "select a.ARTIKELNUMMER_E, a.MATCHCODE, a.KURZTEXT, sum(bl.LAM) as LAGERMENGE from T_ART a "
      "join T_BESTELL_LAGER bl on bl.ART_ID = a.ID where a.VORGANGZEILE_ID is null and bl.LAGER_ID is not null "
      "group by a.ARTIKELNUMMER_E, a.MATCHCODE, a.KURZTEXT order by a.ARTIKELNUMMER_E",
      {{"ARTIKELNUMMER_E", 30, "Artikelnummer"},
       {"MATCHCODE", 20, "Matchcode"},
       {"KURZTEXT", 40, "Kurztext"},
       {"LAGERMENGE", 10, "Lagermenge"}}};
  return d;
}

}  // namespace

// The references stay valid until the program ends. A list without an entry in Definitionen makes
// at() throw std::out_of_range.
const TAuswertung& AuswertungDefinition(TAuswertungsListe liste) {
  static const auto all = Definitionen();
  return all.at(liste);
}

void DefaultZeitraum(TAuswertungsListe liste, TDateTime heute, TDateTime& von, TDateTime& bis) {
  int y = 0, m = 0, d = 0;
  heute.DecodeDate(y, m, d);
  // Cuts off the time of day: 45000.75 becomes 45000.
  const double tag = double(static_cast<long long>(heute.Value()));
  const double endOfDay = (86400.0 - 1) / 86400.0;  // 23:59:59
  switch (liste) {
    case TAuswertungsListe::Wochenzahlen:
    case TAuswertungsListe::ErweiterteWochenzahlen: {
      // Monday to Sunday; day 0 (30 Dec 1899) was a Saturday
      const int wochentag = int((static_cast<long long>(tag) + 5) % 7);  // 0 = Monday
      // Day 45000 gives (45000 + 5) % 7 = 2, a Wednesday: the week runs from 44998 to 45004 at
      // 23:59:59.
      von = TDateTime(tag - wochentag);
      bis = TDateTime(tag - wochentag + 6 + endOfDay);
      break;
    }
    case TAuswertungsListe::Kundenumsatzliste:
      von = TDateTime(y, 1, 1);
      bis = TDateTime(TDateTime(y, 12, 31).Value() + endOfDay);
      break;
    case TAuswertungsListe::OffeneAngebote:
      von = TDateTime(y, 1, 1);
      bis = TDateTime(tag + endOfDay);
      break;
    // Lists without a period: their statements have no parameters, but both variables still get a
    // defined value.
    default:
      von = bis = TDateTime(tag);
  }
}

}  // namespace kelmoria
