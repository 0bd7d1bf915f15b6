#include "StandardReports.h"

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

}  // namespace

const std::vector<TStandardReport>& StandardReports() {
  static const std::vector<TStandardReport> all{
      {AdresslisteKey, AdressenOwnerClass, AdressenOwnerNumber, "Adressen", std::nullopt, "Adressliste (qvo)", Adressliste},
  };
  return all;
}

}  // namespace kelmoria::reports
