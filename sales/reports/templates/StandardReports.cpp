#include "StandardReports.h"

#include "UmsatzStatistikReports.h"

namespace kelmoria::reports {

namespace {

// The address list: each address with its postal addresses and their
// contacts, the documents and the customer store.
const char* const Adressliste = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Adressliste (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="14">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Adressliste</text>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="11" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="16">
    <field name="Adressnummer" x="0" y="1" w="30" h="5" bold="true" field="ADRESSNUMMER"/>
    <field name="Matchcode" x="32" y="1" w="100" h="5" bold="true" field="MATCHCODE"/>
    <field name="Info1" x="32" y="6" w="70" h="4" size="8" pipeline="Adresskopf_Kunde" field="Infotext 1"/>
    <field name="Waehrung" x="140" y="6" w="40" h="4" size="8" align="right" pipeline="Waehrung_Kunde" field="Waehrung"/>
    <text name="AnschriftenTitel" x="0" y="11" w="60" h="4" size="8" italic="true">Anschriften</text>
    <subreport pipeline="Anschriften">
      <band type="detail" height="11">
        <field name="Name1" x="5" y="0" w="75" h="5" field="Name 1"/>
        <field name="Strasse" x="82" y="0" w="55" h="5" field="Strasse"/>
        <computed name="Ort" x="5" y="5" w="75" h="5">[Postleitzahl] + " " + [Wohnort]</computed>
        <field name="Telefon" x="140" y="0" w="40" h="5" align="right" field="Tel.1"/>
        <field name="EMail" x="82" y="5" w="98" h="5" size="8" field="E-Mail 1"/>
        <subreport pipeline="Kontakte">
          <band type="detail" height="5">
            <computed name="Kontakt" x="10" y="0" w="90" h="5" size="9">[Anrede] + " " + [Titel] + " " + [Name 1] + " " + [Name 2]</computed>
            <field name="KontaktTelefon" x="102" y="0" w="40" h="5" size="9" field="Tel.1"/>
            <field name="KontaktEMail" x="142" y="0" w="38" h="5" size="8" field="E-Mail 1"/>
          </band>
        </subreport>
      </band>
    </subreport>
    <subreport pipeline="Vorgaenge">
      <band type="detail" height="5">
        <field name="Vorgangsart" x="5" y="0" w="40" h="5" size="9" field="Vorgangsart"/>
        <field name="Vorgangsnummer" x="47" y="0" w="40" h="5" size="9" field="Vorgangsnummer"/>
        <field name="Datum" x="90" y="0" w="30" h="5" size="9" field="Datum" format="dd.MM.yyyy"/>
        <field name="VorgangMatchcode" x="122" y="0" w="58" h="5" size="9" field="Matchcode"/>
      </band>
    </subreport>
    <subreport pipeline="Artikel">
      <band type="detail" height="5">
        <field name="Artikelnummer" x="5" y="0" w="40" h="5" size="9" field="Artikelnummer"/>
        <field name="ArtikelMatchcode" x="47" y="0" w="80" h="5" size="9" field="Matchcode"/>
        <field name="Lagermenge" x="130" y="0" w="50" h="5" size="9" align="right" field="Lagermenge (Kundenlager)" format="#,##0.##"/>
      </band>
    </subreport>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

// The article list: each article with its group, its stores and its
// suppliers (each with delivery and invoice address). The section titles
// sit in the article's band, so they print also without stores or suppliers.
const char* const ArtikelListeLager = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Artikelliste mit Lager (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="14">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Artikelliste</text>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="11" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="17">
    <field name="Artikelnummer" x="0" y="1" w="35" h="5" bold="true" pipeline="Artikeldetails" field="Artikelnummer"/>
    <field name="Kurztext" x="37" y="1" w="95" h="5" bold="true" pipeline="Artikeldetails" field="Kurztext"/>
    <field name="Warengruppe" x="134" y="1" w="46" h="5" size="8" align="right" pipeline="Artikeldetails" field="Warengruppe"/>
    <field name="Matchcode" x="37" y="6" w="60" h="4" size="8" pipeline="Artikeldetails" field="Matchcode"/>
    <field name="PreisVK" x="134" y="6" w="46" h="4" size="8" align="right" pipeline="Artikeldetails" field="Preis VK" format="#,##0.00"/>
    <text name="LagerTitel" x="5" y="11" w="80" h="4" size="8" italic="true">Lager und Lieferanten</text>
    <subreport pipeline="Stammlager">
      <band type="detail" height="5">
        <text name="LagerText" x="5" y="0" w="20" h="5" size="9">Lager:</text>
        <field name="Lagername" x="25" y="0" w="70" h="5" size="9" field="Lagername"/>
        <field name="Lagermenge" x="95" y="0" w="25" h="5" size="9" align="right" field="Lagermenge"/>
        <field name="Bestellt" x="120" y="0" w="25" h="5" size="9" align="right" field="bestellte Menge"/>
        <field name="Geliefert" x="145" y="0" w="25" h="5" size="9" align="right" field="gelieferte Menge"/>
      </band>
    </subreport>
    <subreport pipeline="Artikel_Lieferant">
      <band type="detail" height="10">
        <text name="LieferantText" x="5" y="0" w="20" h="5" size="9">Lieferant:</text>
        <field name="LieferantNummer" x="25" y="0" w="25" h="5" size="9" pipeline="Adresskopf_Lieferant" field="Adressnummer"/>
        <field name="LieferantMatchcode" x="50" y="0" w="45" h="5" size="9" pipeline="Adresskopf_Lieferant" field="Matchcode"/>
        <field name="LieferantArtikel" x="95" y="0" w="40" h="5" size="9" field="Artikelnummer"/>
        <field name="LieferantEK" x="135" y="0" w="35" h="5" size="9" align="right" field="EK Preis" format="#,##0.00"/>
        <computed name="Lieferanschrift" x="25" y="5" w="75" h="5" size="8">"Lieferung: " + [Lieferanschrift_Lieferant.Name 1]</computed>
        <computed name="Rechnungsanschrift" x="100" y="5" w="80" h="5" size="8">"Rechnung: " + [Rechnungsanschrift_Lieferant.Name 1]</computed>
      </band>
    </subreport>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

// The project list: each project with its customer, clerk and
// representative and all its documents.
const char* const Projektliste = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Projektliste (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="14">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Projektliste</text>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="11" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="16">
    <field name="Projektnummer" x="0" y="1" w="30" h="5" bold="true" pipeline="Projekt_Detail" field="Projektnummer"/>
    <field name="Matchcode" x="32" y="1" w="60" h="5" bold="true" pipeline="Projekt_Detail" field="Matchcode"/>
    <field name="ProjektTitel" x="94" y="1" w="86" h="5" pipeline="Projekt_Detail" field="Titel"/>
    <field name="Kunde" x="32" y="6" w="60" h="4" size="8" pipeline="Rechnungsanschrift_Kunde" field="Name 1"/>
    <field name="Bearbeiter" x="94" y="6" w="43" h="4" size="8" pipeline="Adresskopf_Bearbeiter" field="Matchcode"/>
    <field name="Vertreter" x="137" y="6" w="43" h="4" size="8" pipeline="Adresskopf_Vertreter" field="Matchcode"/>
    <text name="VorgaengeTitel" x="5" y="11" w="60" h="4" size="8" italic="true">Vorgänge</text>
    <subreport pipeline="Vorgang_Detail">
      <band type="detail" height="5">
        <field name="Vorgangsart" x="5" y="0" w="40" h="5" size="9" field="Vorgangsart"/>
        <field name="Vorgangsnummer" x="47" y="0" w="40" h="5" size="9" field="Vorgangsnummer"/>
        <field name="Datum" x="90" y="0" w="30" h="5" size="9" field="Datum" format="dd.MM.yyyy"/>
        <field name="VorgangMatchcode" x="122" y="0" w="58" h="5" size="9" field="Matchcode"/>
      </band>
    </subreport>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

// The parts both purchase-order layouts share: the column titles at a
// height, the line band (its rate and price fields by name), the totals
// per VAT rate with their sum, and the page footer.
std::string BestellSpalten(const char* y, const char* linie) {
  const std::string at = std::string(" y=\"") + y + "\" ";
  return "    <text name=\"PosKopf\" x=\"0\"" + at + R"(w="15" h="5" size="9" bold="true">Pos.</text>
    <text name="ArtKopf" x="15")" + at + R"(w="35" h="5" size="9" bold="true">Artikel</text>
    <text name="TextKopf" x="50")" + at + R"(w="55" h="5" size="9" bold="true">Kurztext</text>
    <text name="MengeKopf" x="105")" + at + R"(w="15" h="5" size="9" bold="true" align="right">Menge</text>
    <text name="MwStKopf" x="120")" + at + R"(w="12" h="5" size="9" bold="true" align="right">MwSt</text>
    <text name="EKKopf" x="132")" + at + R"(w="18" h="5" size="9" bold="true" align="right">EK</text>
    <text name="GesamtKopf" x="150")" + at + R"(w="20" h="5" size="9" bold="true" align="right">Gesamt</text>
    <line name="KopfLinie" x="0" y=")" + linie + R"(" w="170" h="0" pen="0.3"/>
)";
}

std::string BestellZeilen(const char* mwst, const char* ek) {
  return std::string(R"(        <subreport pipeline="Zeilen">
          <band type="detail" height="5">
            <field name="Position" x="0" y="0" w="15" h="5" size="9" field="Position"/>
            <field name="Artikelnummer" x="15" y="0" w="35" h="5" size="9" field="Artikelnummer Hersteller"/>
            <field name="Kurztext" x="50" y="0" w="55" h="5" size="9" field="Kurztext"/>
            <field name="Menge" x="105" y="0" w="15" h="5" size="9" align="right" field="bestellte Menge"/>
            <field name="MwSt" x="120" y="0" w="12" h="5" size="9" align="right" field=")") +
         mwst + R"(" format="0 %"/>
            <field name="EK" x="132" y="0" w="18" h="5" size="9" align="right" field=")" + ek +
         R"(" format="#,##0.00"/>
            <field name="GesamtEK" x="150" y="0" w="20" h="5" size="9" align="right" field="Gesamt EK" format="#,##0.00 €"/>
          </band>
        </subreport>
)";
}

const char* const BestellSummenUndFuss = R"XML(    <subreport pipeline="Gesamtwert">
      <band type="detail" height="5">
        <text name="NettoText" x="80" y="0" w="30" h="5" size="9">Netto</text>
        <field name="Netto" x="105" y="0" w="20" h="5" size="9" align="right" field="Gesamtnetto" format="#,##0.00 €"/>
        <computed name="MwStText" x="127" y="0" w="23" h="5" size="9" align="right">"MwSt " + [Mehrwertsteuer] + " %"</computed>
        <field name="MwStBetrag" x="150" y="0" w="20" h="5" size="9" align="right" field="MwSt Preis" format="#,##0.00 €"/>
      </band>
    </subreport>
    <subreport pipeline="Gesamtwerte">
      <band type="detail" height="16">
        <line name="SummenLinie" x="80" y="1" w="90" h="0" pen="0.3"/>
        <text name="GesNettoText" x="80" y="2" w="40" h="5" size="9">Gesamtnetto</text>
        <field name="GesNetto" x="150" y="2" w="20" h="5" size="9" align="right" field="Gesamtnetto" format="#,##0.00 €"/>
        <text name="GesBruttoText" x="80" y="7" w="40" h="5" size="9" bold="true">Gesamtbrutto</text>
        <field name="GesBrutto" x="150" y="7" w="20" h="5" size="9" bold="true" align="right" field="Gesamtbrutto" format="#,##0.00 €"/>
      </band>
    </subreport>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="170" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="170" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

// The purchase order to a supplier: the supplier's address, the order's
// head, its lines by the customer document they come from, and the
// totals per VAT rate with the sum of all rates.
std::string Bestellung() {
  return std::string(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Bestellung (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="20" top="15" right="20" bottom="12"/>
  <band type="title" height="62">
    <field name="Firma" x="105" y="0" w="65" h="7" size="14" bold="true" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <field name="Lieferant1" x="0" y="25" w="85" h="5" pipeline="Rechnungsanschrift_Lieferant" field="Name 1"/>
    <field name="Lieferant2" x="0" y="30" w="85" h="5" pipeline="Rechnungsanschrift_Lieferant" field="Name 2"/>
    <field name="LieferantStrasse" x="0" y="35" w="85" h="5" pipeline="Rechnungsanschrift_Lieferant" field="Strasse"/>
    <computed name="LieferantOrt" x="0" y="40" w="85" h="5">[Rechnungsanschrift_Lieferant.Postleitzahl] + " " + [Rechnungsanschrift_Lieferant.Wohnort]</computed>
    <text name="Titel" x="0" y="50" w="60" h="7" size="14" bold="true">Bestellung</text>
    <field name="Bestellnummer" x="40" y="50" w="60" h="7" size="14" bold="true" pipeline="Bestellung_Detail" field="Bestellnummer"/>
    <text name="DatumText" x="120" y="51" w="20" h="5">Datum:</text>
    <field name="Datum" x="140" y="51" w="30" h="5" align="right" pipeline="Bestellung_Detail" field="Datum" format="dd.MM.yyyy"/>
    <text name="BestellerText" x="120" y="56" w="20" h="5">Besteller:</text>
    <field name="Besteller" x="140" y="56" w="30" h="5" align="right" pipeline="Bestellung_Detail" field="Besteller"/>
  </band>
  <band type="detail" height="8">
)XML") + BestellSpalten("2", "7.5") + R"XML(    <subreport pipeline="Vorgang_Gruppe">
      <band type="detail" height="6">
        <computed name="Vorgang" x="0" y="1" w="170" h="5" size="9" italic="true">[Vorgangsart] + " " + [Vorgangsnummer] + "  " + [Rechnungsanschrift_Kunde.Name 1]</computed>
)XML" + BestellZeilen("MwSt", "Einkaufspreis") + R"XML(      </band>
    </subreport>
)XML" + BestellSummenUndFuss;
}

// The invoice journal's list: one line per booking with its totals
// (credit notes negative) and the sums of the list.
const char* const Rechnungsjournal = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Rechnungsjournal (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="12"/>
  <sum name="SummeNetto" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Netto"/>
  <sum name="SummeSteuer" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Steuer"/>
  <sum name="SummeBrutto" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Brutto"/>
  <band type="pageheader" height="16">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Rechnungsausgangsjournal</text>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <text name="DatumKopf" x="0" y="10" w="22" h="5" size="9" bold="true">Datum</text>
    <text name="NummerKopf" x="22" y="10" w="30" h="5" size="9" bold="true">Nummer</text>
    <text name="ArtKopf" x="52" y="10" w="24" h="5" size="9" bold="true">Art</text>
    <text name="KundeKopf" x="76" y="10" w="44" h="5" size="9" bold="true">Kunde</text>
    <text name="NettoKopf" x="120" y="10" w="20" h="5" size="9" bold="true" align="right">Netto</text>
    <text name="SteuerKopf" x="140" y="10" w="20" h="5" size="9" bold="true" align="right">MwSt</text>
    <text name="BruttoKopf" x="160" y="10" w="20" h="5" size="9" bold="true" align="right">Brutto</text>
    <line name="Kopflinie" x="0" y="15" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="0">
    <subreport pipeline="Vorgang_Gesamtwerte">
      <band type="detail" height="5">
        <field name="Datum" x="0" y="0" w="22" h="5" size="9" pipeline="HAUPTDATEN" field="DATUM" format="dd.MM.yyyy"/>
        <field name="Nummer" x="22" y="0" w="30" h="5" size="9" pipeline="HAUPTDATEN" field="VORGANGSNUMMER"/>
        <field name="Art" x="52" y="0" w="24" h="5" size="9" pipeline="HAUPTDATEN" field="VORGANGSART_NAME"/>
        <field name="Kunde" x="76" y="0" w="44" h="5" size="9" pipeline="HAUPTDATEN" field="ADRESSE_KUNDE"/>
        <field name="Netto" x="120" y="0" w="20" h="5" size="9" align="right" field="Gesamtpreis Netto" format="#,##0.00"/>
        <field name="Steuer" x="140" y="0" w="20" h="5" size="9" align="right" field="Gesamtpreis Steuer" format="#,##0.00"/>
        <field name="Brutto" x="160" y="0" w="20" h="5" size="9" align="right" field="Gesamtpreis Brutto" format="#,##0.00"/>
      </band>
    </subreport>
  </band>
  <band type="summary" height="8">
    <line name="Summenlinie" x="110" y="1" w="70" h="0" pen="0.3"/>
    <text name="SummeText" x="76" y="2" w="44" h="5" size="9" bold="true">Summe</text>
    <computed name="Netto" x="120" y="2" w="20" h="5" size="9" bold="true" align="right" format="#,##0.00">SummeNetto</computed>
    <computed name="Steuer" x="140" y="2" w="20" h="5" size="9" bold="true" align="right" format="#,##0.00">SummeSteuer</computed>
    <computed name="Brutto" x="160" y="2" w="20" h="5" size="9" bold="true" align="right" format="#,##0.00">SummeBrutto</computed>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

// A customer document as purchase orders: one section per default
// supplier with its address, its lines and the totals per VAT rate.
std::string BestellungAnLieferant() {
  return std::string(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Bestellung an Lieferant (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="20" top="15" right="20" bottom="12"/>
  <band type="detail" height="72">
    <field name="Firma" x="105" y="0" w="65" h="7" size="14" bold="true" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <field name="Lieferant1" x="0" y="25" w="85" h="5" pipeline="Rechnungsanschrift_Lieferant" field="Name 1"/>
    <field name="LieferantStrasse" x="0" y="30" w="85" h="5" pipeline="Rechnungsanschrift_Lieferant" field="Strasse"/>
    <computed name="LieferantOrt" x="0" y="35" w="85" h="5">[Rechnungsanschrift_Lieferant.Postleitzahl] + " " + [Rechnungsanschrift_Lieferant.Wohnort]</computed>
    <text name="Titel" x="0" y="48" w="50" h="7" size="14" bold="true">Bestellung</text>
    <computed name="Vorgang" x="0" y="56" w="170" h="5" size="9" italic="true">"zu " + [Vorgang_Detail.Vorgangsart] + " " + [Vorgang_Detail.Vorgangsnummer] + "  " + [Vorgang_Detail.Titel]</computed>
)XML") + BestellSpalten("65", "70.5") + BestellZeilen("MWST", "EKPreis") + BestellSummenUndFuss;
}

// The customer documents: a letter after DIN 5008 form B. Address window
// 20 mm from the left and 45 mm from the top edge (the address itself
// from 62.7 mm), the information block at 125 mm, the subject at 98.4 mm;
// the lines with the carried sum at each page end, the VAT per rate, the
// totals and the closing text after the last line. The page starts 2 mm
// from the top with a page header of 14 mm (empty on the first page), so
// the title's positions are the distances from the top edge less 16 mm
// and from the left edge less the 20 mm margin. The delivery note prints
// no prices.
std::string VorgangLayout(const std::string& name, bool preise) {
  std::string x = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name=")XML" + name + R"XML(" pipeline="Vorgangszeilen">
  <page width="210" height="297" left="20" top="2" right="20" bottom="12"/>
)XML";
  if (preise)
    x += R"XML(  <sum name="Uebertrag" field="Summenbetrag"/>
)XML";
  x += R"XML(  <band type="title" height="112">
    <field name="Firma" x="105" y="0" w="65" h="7" size="14" bold="true" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <field name="FirmaStrasse" x="105" y="7" w="65" h="4.5" size="9" pipeline="Rechnungsanschrift_Eigene" field="Strasse"/>
    <computed name="FirmaOrt" x="105" y="11.5" w="65" h="4.5" size="9" pipeline="Rechnungsanschrift_Eigene">[Postleitzahl] + " " + [Wohnort]</computed>
    <text name="FirmaTelefonText" x="105" y="16" w="10" h="4.5" size="9">Tel.</text>
    <field name="FirmaTelefon" x="115" y="16" w="55" h="4.5" size="9" pipeline="Rechnungsanschrift_Eigene" field="Tel.1"/>
    <computed name="Ruecksendeangabe" x="0" y="41" w="85" h="3.5" size="7" pipeline="Rechnungsanschrift_Eigene">[Name 1] + " · " + [Strasse] + " · " + [Postleitzahl] + " " + [Wohnort]</computed>
    <field name="Anrede" x="0" y="46.7" w="85" h="4.3" pipeline="Rechnungsanschrift_Kunde" field="Anrede"/>
    <field name="Name1" x="0" y="51" w="85" h="4.3" pipeline="Rechnungsanschrift_Kunde" field="Name 1"/>
    <field name="Name2" x="0" y="55.3" w="85" h="4.3" pipeline="Rechnungsanschrift_Kunde" field="Name 2"/>
    <field name="Strasse" x="0" y="59.6" w="85" h="4.3" pipeline="Rechnungsanschrift_Kunde" field="Strasse"/>
    <computed name="Ort" x="0" y="63.9" w="85" h="4.3" pipeline="Rechnungsanschrift_Kunde">[Postleitzahl] + " " + [Wohnort]</computed>
    <text name="DatumText" x="105" y="34" w="25" h="4.5" size="9">Datum:</text>
    <field name="Datum" x="130" y="34" w="40" h="4.5" size="9" align="right" pipeline="Vorgang_Detail" field="Datum" format="dd.MM.yyyy"/>
    <text name="NummerText" x="105" y="38.5" w="25" h="4.5" size="9">Nummer:</text>
    <field name="Nummer" x="130" y="38.5" w="40" h="4.5" size="9" align="right" pipeline="Vorgang_Detail" field="Vorgangsnummer"/>
    <text name="KundenNrText" x="105" y="43" w="25" h="4.5" size="9">Kunden-Nr.:</text>
    <field name="KundenNr" x="130" y="43" w="40" h="4.5" size="9" align="right" pipeline="Adresskopf_Kunde" field="Adressnummer"/>
    <text name="BearbeiterText" x="105" y="47.5" w="25" h="4.5" size="9">Bearbeiter:</text>
    <computed name="Bearbeiter" x="130" y="47.5" w="40" h="4.5" size="9" align="right" pipeline="Rechnungsanschrift_Bearbeiter">[Name 1]</computed>
    <computed name="Betreff" x="5" y="82.4" w="165" h="6" size="12" bold="true" pipeline="Vorgang_Detail">[Vorgangsart] + " " + [Vorgangsnummer]</computed>
    <field name="Titel" x="5" y="88.4" w="165" h="5" pipeline="Vorgang_Detail" field="Titel"/>
    <richtext name="Vortext" x="5" y="94" w="165" h="10" size="9" pipeline="Vorgang_Detail" field="Vortext"/>
    <text name="KopfPos" x="5" y="106" w="12" h="5" size="9" bold="true">Pos.</text>
    <text name="KopfArtikel" x="17" y="106" w="28" h="5" size="9" bold="true">Artikel-Nr.</text>
    <text name="KopfText" x="46" y="106" w="68" h="5" size="9" bold="true">Bezeichnung</text>
    <text name="KopfMenge" x="110" y="106" w="18" h="5" size="9" bold="true" align="right">Menge</text>
)XML";
  if (preise)
    x += R"XML(    <text name="KopfEinzel" x="128" y="106" w="20" h="5" size="9" bold="true" align="right">Einzelpreis</text>
    <text name="KopfGesamt" x="148" y="106" w="22" h="5" size="9" bold="true" align="right">Gesamtpreis</text>
)XML";
  x += R"XML(    <line name="KopfLinie" x="5" y="111" w="165" h="0" pen="0.3"/>
  </band>
  <band type="pageheader" height="14">
    <computed name="Folgekopf" x="5" y="8" w="110" h="5" size="8" pages="notfirst" pipeline="Vorgang_Detail">[Vorgangsart] + " " + [Vorgangsnummer]</computed>
)XML";
  if (preise)
    x += R"XML(    <text name="UebertragKopfText" x="110" y="8" w="38" h="5" size="9" align="right" pages="notfirst">Übertrag:</text>
    <computed name="UebertragKopf" x="148" y="8" w="22" h="5" size="9" align="right" format="#,##0.00 €" pages="notfirst">Uebertrag</computed>
)XML";
  x += R"XML(  </band>
  <band type="detail" height="12">
    <field name="Position" x="5" y="0.5" w="12" h="4.5" size="9" field="Position"/>
    <field name="Artikelnummer" x="17" y="0.5" w="28" h="4.5" size="8" field="Artikelnummer"/>
    <field name="Kurztext" x="46" y="0.5" w="64" h="4.5" size="9" bold="true" field="Kurztext"/>
    <field name="Langtext" x="46" y="5" w="64" h="7" size="7.5" field="Beschreibung_Plain_Text"/>
    <image name="Bild" x="17" y="4.5" w="12" h="7" field="Bild"/>
    <field name="Hinweis" x="110" y="5" w="60" h="4" size="7.5" italic="true" align="right" field="Zeilenhinweis"/>
    <computed name="Menge" x="110" y="0.5" w="18" h="4.5" size="9" align="right">[Menge] + " " + [Mengeneinheit]</computed>
)XML";
  if (preise)
    x += R"XML(    <field name="Einzelpreis" x="128" y="0.5" w="20" h="4.5" size="9" align="right" field="VK Preis" format="#,##0.00 €"/>
    <field name="Gesamtpreis" x="148" y="0.5" w="22" h="4.5" size="9" align="right" field="Gesamtpreis" format="#,##0.00 €"/>
)XML";
  x += R"XML(  </band>
)XML";
  if (preise)
    x += R"XML(  <band type="summary" height="2">
    <line name="SummenLinie" x="85" y="1" w="85" h="0" pen="0.3"/>
    <subreport pipeline="Vorgang_Gesamtwerte">
      <band type="detail" height="6">
        <text name="NettoText" x="85" y="0.5" w="55" h="5" size="9">Summe netto</text>
        <field name="Netto" x="140" y="0.5" w="30" h="5" size="9" align="right" field="Gesamtpreis Netto" format="#,##0.00 €"/>
      </band>
    </subreport>
    <subreport pipeline="Vorgang_Gesamtpreise">
      <band type="detail" height="5">
        <field name="MwstSatz" x="85" y="0" w="39" h="5" size="9" field="Mehrwertsteuer" format="zzgl. #,##0.00 % MwSt."/>
        <field name="MwstBasis" x="124" y="0" w="24" h="5" size="9" align="right" field="Gesamtpreis Netto Rabatt" format="auf #,##0.00 €"/>
        <field name="MwstBetrag" x="148" y="0" w="22" h="5" size="9" align="right" field="MwSt Preis" format="#,##0.00 €"/>
      </band>
    </subreport>
    <subreport pipeline="Vorgang_Gesamtwerte">
      <band type="detail" height="24">
        <line name="BruttoLinie" x="85" y="1" w="85" h="0" pen="0.3"/>
        <text name="BruttoText" x="85" y="2" w="55" h="5.5" size="10" bold="true">Gesamtbetrag</text>
        <field name="Brutto" x="140" y="2" w="30" h="5.5" size="10" bold="true" align="right" field="Gesamtpreis Brutto" format="#,##0.00 €"/>
        <line name="BruttoLinie2" x="85" y="8" w="85" h="0" pen="0.6"/>
        <richtext name="Nachtext" x="5" y="12" w="165" h="12" size="9" pipeline="Vorgang_Detail" field="Nachtext"/>
      </band>
    </subreport>
  </band>
)XML";
  else
    x += R"XML(  <band type="summary" height="16">
    <line name="SummenLinie" x="5" y="1" w="165" h="0" pen="0.3"/>
    <richtext name="Nachtext" x="5" y="3" w="165" h="12" size="9" pipeline="Vorgang_Detail" field="Nachtext"/>
  </band>
)XML";
  x += R"XML(  <band type="pagefooter" height="12">
)XML";
  if (preise)
    x += R"XML(    <text name="UebertragText" x="110" y="0" w="38" h="5" size="9" align="right" pages="notlast">Übertrag:</text>
    <computed name="UebertragFuss" x="148" y="0" w="22" h="5" size="9" align="right" format="#,##0.00 €" pages="notlast">Uebertrag</computed>
)XML";
  x += R"XML(    <line name="Fusslinie" x="5" y="6" w="165" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="5" y="7" w="165" h="4.5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";
  return x;
}

}  // namespace

const std::vector<TStandardReport>& StandardReports() {
  static std::vector<TStandardReport> all{
      {AdresslisteKey, AdressenOwnerClass, AdressenOwnerNumber, "Adressen", std::nullopt, "Adressliste (qvo)", Adressliste},
      {VorgangReportKey(-1), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -1, "Angebot (qvo)",
       VorgangLayout("Angebot (qvo)", true)},
      {VorgangReportKey(-2), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -2, "Auftragsbestätigung (qvo)",
       VorgangLayout("Auftragsbestätigung (qvo)", true)},
      {VorgangReportKey(-3), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -3, "Bestellung vom Kunden (qvo)",
       VorgangLayout("Bestellung vom Kunden (qvo)", true)},
      {VorgangReportKey(-4), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -4, "Lieferschein (qvo)",
       VorgangLayout("Lieferschein (qvo)", false)},
      {VorgangReportKey(-5), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -5, "Rechnung (qvo)",
       VorgangLayout("Rechnung (qvo)", true)},
      {VorgangReportKey(-6), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -6, "Gutschrift (qvo)",
       VorgangLayout("Gutschrift (qvo)", true)},
      {BestellungKey, BestellungOwnerClass, BestellungOwnerNumber, "Bestellwesen", std::nullopt, "Bestellung (qvo)",
       Bestellung()},
      {ReJournalKey, ReJournalOwnerClass, ReJournalOwnerNumber, "Rechnungsjournal", std::nullopt,
       "Rechnungsjournal (qvo)", Rechnungsjournal},
      {BestellungAnLieferantKey, BestellungAnLieferantOwnerClass, BestellungAnLieferantOwnerNumber, "Bestellwesen",
       std::nullopt, "Bestellung an Lieferant (qvo)", BestellungAnLieferant()},
      {ArtikellisteKey, ArtikellisteOwnerClass, ArtikellisteOwnerNumber, "Artikel", std::nullopt,
       "Artikelliste mit Lager (qvo)", ArtikelListeLager},
      {ProjektlisteKey, ProjektlisteOwnerClass, ProjektlisteOwnerNumber, "Projekte", std::nullopt,
       "Projektliste (qvo)", Projektliste},
  };
  static const bool withStatistics = [] {
    all.insert(all.end(), UmsatzStatistikReports().begin(), UmsatzStatistikReports().end());
    return true;
  }();
  (void)withStatistics;
  return all;
}

}  // namespace kelmoria::reports
