#pragma once
// The sales program's common user texts, translated once at start so the
// same words appear everywhere. Code shows a table entry instead of its own
// literal. Until BuildMessageTable runs the entries hold the German source,
// so code works without a catalogue. Entries containing "%s" are format
// templates the caller fills.

#include <string>
#include <vector>

namespace kelmoria {

// One name per entry, in table order; the value is the entry's number.
enum class TMsg : int {
  VorgaengeTrenner = 1,  // "Vorgänge - " (caption prefix)
  Projekte,
  Vorgaenge,
  Projekt,
  Vorgang,
  TrennerBearbeiten,  // " - bearbeiten"
  TrennerNeu,         // " - neu"
  ArchivZusatz,       // " (Archiv)"
  Neu,                // "NEU", never translated
  FehlerDatenbankVerbindung,  // 10
  VersionskonfliktProgrammBeendet,
  EingabeLeer,
  PasswortUngleich,
  KeinDatensatz,
  DatensatzGesperrt,  // %s = editing user
  DatensatzEntsperrenFrage,
  DatensatzEntsperrt,
  AdresseLoeschenFrage,
  EigeneAdresseNichtLoeschbar,
  LieferantArtikelReferenziert,  // 20
  KundennummerLieferantLeer,
  LieferantBereitsHinzugefuegt,
  LieferantEntfernenFrage,
  LieferantInVorgaengenVerwendet,
  AdresseInProjektVerwendet,
  LieferantInVorgangszeilenVerwendet,
  ArtikelgrundpreisEingeben,
  ArtikelLoeschenFrage,
  ArtikelkopieInVorgangVerwendet,
  MehrereLieferanschriften,  // 30
  MehrereRechnungsanschriften,
  KeineLieferanschrift,
  KeineRechnungsanschrift,
  AnschriftNichtLoeschbar,
  AdressnummerVorhanden,
  StammdatenadresseVerwendet,
  KalkulationswerteUebernehmen,
  NeueWarengruppe,
  NeueKategorie,
  ProjektnummerLeer,  // 40
  ProjektLoeschenFrage,
  ProjektHatVorgaenge,
  FehlerBeimArchivieren,
  VorgangArchivierenFrage,
  VorgangBereitsGewandelt,
  VorgangStornierenFrage,
  VorgangszeileLoeschenFrage,
  FehlerVerschiebenZeile,  // 48..55 end in "\r"
  FehlerEinfuegenTextbaustein,
  FehlerEinfuegenArtikel,  // 50
  FehlerEinfuegenZwischensumme,
  FehlerEinfuegenTitel,
  FehlerAendernTitel,
  FehlerAendernZwischensumme,
  FehlerAendernText,
  ArtikelBeimLieferantenBestellt,
  LagerbuchungenZurueck,
  MengeAbbuchen,
  MengeZubuchen,
  DatenbankVerbinden,  // 60
  FehlerMandantenauswahl,
  FehlerDatenbankpfad,
  DatenbankVerbunden,
  VersionskonfliktUpdate,
  DatenbankWirdAktualisiert,
  DatensicherungFrage,
  DatensicherungDurchfuehren,
  UpdateErfolgreich,
  FehlerDatenbankupdate,
  VorgangsnummerLeer,  // 70
  FehlerStornoJournal,
  Versionsvergleich,
  VersionsvergleichErfolgreich,
  VersionsvergleichFehlgeschlagen,
  StammdatenartikelAngelegt,
  FehlerKopierenStammdatenartikel,
  FehlerBeimKopieren,
  FehlerBeimUmbenennen,
  StandardformularNichtAenderbar,
  StandardformularOeffnenFrage,  // 80
  NeuerReport,
  ReportnamenEingeben,
  NeuerReportname,
  ReportLoeschenFrage,  // %s = report name
  PositionVerschieben,
  ArtikelEinfuegen,
  ManuellenArtikelEinfuegen,
  TextbausteinEinfuegen,
  MemoEinfuegen,
  ZwischensummeEinfuegen,  // 90
  ZwischensummeTextEingeben,
  TitelEinfuegen,
  TitelTextEingeben,
  ArtikelBearbeiten,
  TitelBearbeiten,
  ZwischensummeAendern,
  MemoBearbeiten,
  PositionAlternativ,
  PositionOptional,
  PositionSonderanfertigung,  // 100
  FakturaAbtrennen,
  FakturaZuweisen,
  Kalkulation,
  FolgevorgaengeVorhanden,
  RechnungArchivierenFrage,
  GutschriftArchivierenFrage,
  VorgangKopieren,
  NeueVorgangsnummer,
  FehlerSicherungsdatei,
  PlanungVorhandenFrage,  // 110, %s = planning name
  FehlerLadenQvoDatei,
  LagermengenAngepasst,
  BenutzerNichtInProjekt,
  ObjektNichtInitialisiert,
  DMVorgangszeilenNichtInitialisiert,
  DMVorgaengeNichtInitialisiert,
  FehlerDatenbankpfadRegistry,
  FehlerLieferantZuArtikel,
  FehlerLieferantZuProjekt,
  ArtikelOhneLieferant,  // 120
  FehlerBeimStornieren,
  TransactionNichtUebergeben,
  TransactionNichtAktiv,
  FehlerProjektLoeschen,
  Grundpreis,
  Kundenlager,
  Lagerumbuchung,
  Alle,
  Musterhausen,
  Unbekannt,  // 130
  Fehler,
  Gewandelt,
  Gedruckt,
  Listenpreis,
  Gesamtpreis,
  VKPreis,
  Gesamterloes,
  Zuschlagspreis,
  PreisSpalten,   // "~"-separated column captions, %s = currency
  ErloesSpalten,  // 140, likewise
  Zwischensumme,
  Titel,
};

inline constexpr int MessageCount = 142;

const std::string& Msg(TMsg id);
// By entry number 1..MessageCount; throws std::out_of_range otherwise.
const std::string& Msg(int number);

// Fills every entry and the coded-column texts in the language translation
// was switched on with (translation of the German source, then the fixed
// prefix or suffix). Call after InitTranslation; calling again rebuilds.
void BuildMessageTable();
// Empties every entry and text (process end).
void ReleaseMessageTable();

// Coded database columns: stored codes (never translated) and their display
// texts, pairwise in the same order.
extern const std::vector<std::string> AufschlagbasisWerte;  // AUFSCHLAGBASIS
extern const std::vector<std::string>& AufschlagbasisTexte;
extern const std::vector<std::string> KalkArtWerte;  // KALKART
extern const std::vector<std::string>& KalkArtTexte;
extern const std::vector<std::string> ProvArtWerte;  // PROV_ART
extern const std::vector<std::string>& ProvArtTexte;
extern const std::vector<std::string> ArtikeltypWerte;  // ARTIKELTYP
extern const std::vector<std::string>& ArtikeltypTexte;
extern const std::vector<std::string> BerechnungsartWerte;  // BERECHNUNGSART
extern const std::vector<std::string>& BerechnungsartTexte;

// Display text of a document line's order status 0..19 (column STATUS);
// 0, 9, 11 and 19 are empty.
extern const std::vector<std::string>& BestellStatusTexte;

}  // namespace kelmoria
