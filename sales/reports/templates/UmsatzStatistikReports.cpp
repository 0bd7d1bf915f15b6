#include "UmsatzStatistikReports.h"

#include "UnitUmsatzStatistik.h"

namespace kelmoria::reports {

namespace {

const char* const AdressUmsatz = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Adressumsatz (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="16">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Umsatzliste pro Adresse</text>
    <field name="Zeitraum" x="0" y="8" w="120" h="5" size="9" pipeline="Zeitraum" field="Zeitraum"/>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="14" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="6">
    <field name="Datum" x="0" y="0.5" w="20" h="5" size="9" field="RE_DATUM" format="dd.MM.yyyy"/>
    <field name="Nummer" x="21" y="0.5" w="22" h="5" size="9" pipeline="Vorgang_Detail" field="Vorgangsnummer"/>
    <field name="Netto" x="68" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Netto" format="#,##0.00"/>
    <field name="Brutto" x="96" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Brutto" format="#,##0.00"/>
    <field name="Steuer" x="124" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Steuer" format="#,##0.00"/>
    <field name="Erloes" x="152" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtroherloes" format="#,##0.00"/>
    <field name="Kunde" x="44" y="0.5" w="24" h="5" size="9" pipeline="Rechnungsanschrift_Kunde" field="Name 1"/>
  </band>
  <band type="summary" height="10">
    <line name="SummenLinie" x="0" y="1" w="180" h="0" pen="0.3"/>
    <text name="SummeText" x="0" y="2.5" w="40" h="5" size="9" bold="true">Summe</text>
    <field name="Summe0" x="68" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtNetto" format="#,##0.00"/>
    <field name="Summe1" x="96" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtBrutto" format="#,##0.00"/>
    <field name="Summe2" x="124" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtSteuer" format="#,##0.00"/>
    <field name="Summe3" x="152" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtErloes" format="#,##0.00"/>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

const char* const ProjektUmsatz = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Projektumsatz (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="16">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Umsatzliste pro Projekt</text>
    <field name="Zeitraum" x="0" y="8" w="120" h="5" size="9" pipeline="Zeitraum" field="Zeitraum"/>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="14" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="6">
    <field name="Datum" x="0" y="0.5" w="20" h="5" size="9" field="RE_DATUM" format="dd.MM.yyyy"/>
    <field name="Nummer" x="21" y="0.5" w="22" h="5" size="9" pipeline="Vorgang_Detail" field="Vorgangsnummer"/>
    <field name="Netto" x="68" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Netto" format="#,##0.00"/>
    <field name="Brutto" x="96" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Brutto" format="#,##0.00"/>
    <field name="Steuer" x="124" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Steuer" format="#,##0.00"/>
    <field name="Erloes" x="152" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtroherloes" format="#,##0.00"/>
    <field name="Projekt" x="44" y="0.5" w="24" h="5" size="9" pipeline="Projekt_Detail" field="Projektnummer"/>
  </band>
  <band type="summary" height="10">
    <line name="SummenLinie" x="0" y="1" w="180" h="0" pen="0.3"/>
    <text name="SummeText" x="0" y="2.5" w="40" h="5" size="9" bold="true">Summe</text>
    <field name="Summe0" x="68" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Gesamtwerte" field="GesamtNetto" format="#,##0.00"/>
    <field name="Summe1" x="96" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Gesamtwerte" field="GesamtBrutto" format="#,##0.00"/>
    <field name="Summe2" x="124" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Gesamtwerte" field="GesamtSteuer" format="#,##0.00"/>
    <field name="Summe3" x="152" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Gesamtwerte" field="GesamtErloes" format="#,##0.00"/>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

const char* const VertreterUmsatz = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Vertreterumsatz (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="16">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Umsatzliste pro Vertreter</text>
    <field name="Zeitraum" x="0" y="8" w="120" h="5" size="9" pipeline="Zeitraum" field="Zeitraum"/>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="14" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="6">
    <field name="Datum" x="0" y="0.5" w="20" h="5" size="9" field="RE_DATUM" format="dd.MM.yyyy"/>
    <field name="Nummer" x="21" y="0.5" w="22" h="5" size="9" pipeline="Vorgang_Detail" field="Vorgangsnummer"/>
    <field name="Netto" x="68" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Netto" format="#,##0.00"/>
    <field name="Brutto" x="96" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Brutto" format="#,##0.00"/>
    <field name="Steuer" x="124" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtpreis Steuer" format="#,##0.00"/>
    <field name="Erloes" x="152" y="0.5" w="28" h="5" size="9" align="right" pipeline="Vorgang_Gesamtwerte" field="Gesamtroherloes" format="#,##0.00"/>
    <field name="Vertreter" x="44" y="0.5" w="24" h="5" size="9" field="Name 1"/>
    <subreport pipeline="Vertreter">
      <band type="detail" height="5">
        <field name="ProvArt" x="44" y="0" w="30" h="5" size="8" field="ProvisionArt"/>
        <field name="ProvProz" x="96" y="0" w="28" h="5" size="8" align="right" field="ProvisionProzent" format="#,##0.00 %"/>
        <field name="Provision" x="152" y="0" w="28" h="5" size="8" align="right" field="Provision" format="#,##0.00"/>
      </band>
    </subreport>
  </band>
  <band type="summary" height="15">
    <line name="SummenLinie" x="0" y="1" w="180" h="0" pen="0.3"/>
    <text name="SummeText" x="0" y="2.5" w="40" h="5" size="9" bold="true">Summe</text>
    <field name="Summe0" x="68" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtNetto" format="#,##0.00"/>
    <field name="Summe1" x="96" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtBrutto" format="#,##0.00"/>
    <field name="Summe2" x="124" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtSteuer" format="#,##0.00"/>
    <field name="Summe3" x="152" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtErloes" format="#,##0.00"/>
    <text name="ProvText" x="0" y="8" w="60" h="5" size="9" bold="true">Provision</text>
    <field name="ProvSumme" x="152" y="8" w="28" h="5" size="9" align="right" bold="true" pipeline="ProvisionSumme" field="Summe" format="#,##0.00"/>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

const char* const ArtikelUmsatz = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Artikelumsatz (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="16">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Umsatzliste pro Artikel</text>
    <field name="Zeitraum" x="0" y="8" w="120" h="5" size="9" pipeline="Zeitraum" field="Zeitraum"/>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="14" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="6">
    <field name="Nummer" x="0" y="0.5" w="30" h="5" size="9" field="ARTIKELNUMMER_E"/>
    <field name="Bezeichnung" x="31" y="0.5" w="25" h="5" size="9" field="MATCHCODE"/>
    <field name="Menge" x="56" y="0.5" w="11" h="5" size="9" align="right" field="MENGE"/>
    <field name="Wert0" x="68" y="0.5" w="28" h="5" size="9" align="right" field="GesamtEK" format="#,##0.00"/>
    <field name="Wert1" x="96" y="0.5" w="28" h="5" size="9" align="right" field="GesamtVKnetto" format="#,##0.00"/>
    <field name="Wert2" x="124" y="0.5" w="28" h="5" size="9" align="right" field="GeamtVKbrutto" format="#,##0.00"/>
    <field name="Wert3" x="152" y="0.5" w="28" h="5" size="9" align="right" field="GesamtErloes" format="#,##0.00"/>
  </band>
  <band type="summary" height="10">
    <line name="SummenLinie" x="0" y="1" w="180" h="0" pen="0.3"/>
    <field name="SummeMenge" x="56" y="2.5" w="11" h="5" size="9" align="right" bold="true" pipeline="Summen" field="MENGE"/>
    <text name="SummeText" x="0" y="2.5" w="40" h="5" size="9" bold="true">Summe</text>
    <field name="Summe0" x="68" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtEK" format="#,##0.00"/>
    <field name="Summe1" x="96" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtVKnetto" format="#,##0.00"/>
    <field name="Summe2" x="124" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GeamtVKbrutto" format="#,##0.00"/>
    <field name="Summe3" x="152" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="Summen" field="GesamtErloes" format="#,##0.00"/>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

const char* const WarengruppeUmsatz = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Warengruppenumsatz (qvo)" pipeline="HAUPTDATEN">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="16">
    <text name="Titel" x="0" y="0" w="120" h="7" size="14" bold="true">Umsatzliste pro Warengruppe</text>
    <field name="Zeitraum" x="0" y="8" w="120" h="5" size="9" pipeline="Zeitraum" field="Zeitraum"/>
    <field name="EigenerName" x="100" y="0" w="80" h="5" size="8" align="right" pipeline="Rechnungsanschrift_Eigene" field="Name 1"/>
    <line name="Kopflinie" x="0" y="14" w="180" h="0" pen="0.3"/>
  </band>
  <band type="detail" height="6">
    <field name="Nummer" x="0" y="0.5" w="30" h="5" size="9" field="NAME"/>
    <field name="Menge" x="56" y="0.5" w="11" h="5" size="9" align="right" pipeline="Summen" field="Menge"/>
    <field name="Wert0" x="68" y="0.5" w="28" h="5" size="9" align="right" pipeline="Summen" field="GesamtEK" format="#,##0.00"/>
    <field name="Wert1" x="96" y="0.5" w="28" h="5" size="9" align="right" pipeline="Summen" field="GesamtVKnetto" format="#,##0.00"/>
    <field name="Wert2" x="124" y="0.5" w="28" h="5" size="9" align="right" pipeline="Summen" field="GeamtVKbrutto" format="#,##0.00"/>
    <field name="Wert3" x="152" y="0.5" w="28" h="5" size="9" align="right" pipeline="Summen" field="GesamtErloes" format="#,##0.00"/>
  </band>
  <band type="summary" height="10">
    <line name="SummenLinie" x="0" y="1" w="180" h="0" pen="0.3"/>
    <field name="SummeMenge" x="56" y="2.5" w="11" h="5" size="9" align="right" bold="true" pipeline="GesamtSummen" field="Menge"/>
    <text name="SummeText" x="0" y="2.5" w="40" h="5" size="9" bold="true">Summe</text>
    <field name="Summe0" x="68" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="GesamtSummen" field="GesamtEK" format="#,##0.00"/>
    <field name="Summe1" x="96" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="GesamtSummen" field="GesamtVKnetto" format="#,##0.00"/>
    <field name="Summe2" x="124" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="GesamtSummen" field="GeamtVKbrutto" format="#,##0.00"/>
    <field name="Summe3" x="152" y="2.5" w="28" h="5" size="9" align="right" bold="true" pipeline="GesamtSummen" field="GesamtErloes" format="#,##0.00"/>
  </band>
  <band type="pagefooter" height="8">
    <line name="Fusslinie" x="0" y="1" w="180" h="0" pen="0.2"/>
    <computed name="Seitenzahl" x="0" y="2" w="180" h="5" size="8" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)XML";

}  // namespace

const std::vector<TStandardReport>& UmsatzStatistikReports() {
  static const std::vector<TStandardReport> all{
      {"20050125120000.000000000009000", "TFormReportAdressUmsatz", kFormularAdressUmsatz, "Auswertung", std::nullopt,
       "Adressumsatz (qvo)", AdressUmsatz},
      {"20050125120000.000000000009001", "TFormReportArtikelUmsatz", kFormularArtikelUmsatz, "Auswertung",
       std::nullopt, "Artikelumsatz (qvo)", ArtikelUmsatz},
      {"20050125120000.000000000009002", "TFormReportProjektUmsatz", kFormularProjektUmsatz, "Auswertung",
       std::nullopt, "Projektumsatz (qvo)", ProjektUmsatz},
      {"20050125120000.000000000009003", "TFormReportWarengruppeUmsatz", kFormularWarengruppeUmsatz, "Auswertung",
       std::nullopt, "Warengruppenumsatz (qvo)", WarengruppeUmsatz},
      {"20050125120000.000000000009004", "TFormReportVertreterUmsatz", kFormularVertreterUmsatz, "Auswertung",
       std::nullopt, "Vertreterumsatz (qvo)", VertreterUmsatz},
  };
  return all;
}

}  // namespace kelmoria::reports
