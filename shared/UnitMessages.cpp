#include "UnitMessages.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "Translation.h"

namespace kelmoria {
namespace {

// Prefix and suffix stay outside the catalogue key.
struct TEntrySource {
  std::string_view Prefix;
  std::string_view Text;
  std::string_view Suffix;
  bool Translated = true;
};

constexpr TEntrySource T(std::string_view text) { return {{}, text, {}, true}; }

constexpr std::array<TEntrySource, MessageCount> kEntries = {{
    {{}, MarkForTranslation("Vorgänge"), " - "},
    T(MarkForTranslation("Projekte")),
    T(MarkForTranslation("Vorgänge")),
    T(MarkForTranslation("Projekt")),
    T(MarkForTranslation("Vorgang")),
    {" - ", MarkForTranslation("bearbeiten"), {}},
    {" - ", MarkForTranslation("neu"), {}},
    {" ", MarkForTranslation("(Archiv)"), {}},
    {{}, "NEU", {}, false},
    T(MarkForTranslation("Fehler beim Verbinden mit der Datenbank. Wenden Sie sich an Ihren Systemadministrator!")),
    T(MarkForTranslation("Versionskonflikt zwischen Programm und Datenbank! Programm wird beendet.")),
    T(MarkForTranslation("Die Eingabe darf nicht leer sein!")),
    T(MarkForTranslation("Passwort und Passwortbestätigung sind ungleich!")),
    T(MarkForTranslation("Kein Datensatz ausgewählt!")),
    T(MarkForTranslation("Der aktuelle Datensatz wird bereits von einem anderen Benutzer bearbeitet und ist deshalb "
                         "gesperrt. Bearbeiter:\"%s\". Um den Datensatz zu entsperren drücken Sie auf \"Ja\".")),
    T(MarkForTranslation("Sind Sie sicher, dass Sie den Datensatz entsperren wollen? Eventuelle Änderungen können "
                         "unwirksam sein! Sind Sie sicher?")),
    T(MarkForTranslation("Datensatz erfolgreich entsperrt!")),
    T(MarkForTranslation("Sind Sie sicher, dass Sie die ausgewählte Adresse löschen wollen? Dabei gehen auch alle "
                         "Kontakte und Anschriften zu dieser Adresse verloren!")),
    T(MarkForTranslation("Die eigene Adresse kann nicht gelöscht werden!")),
    T(MarkForTranslation("Lieferant kann nicht gelöscht werden, da er von mind. einem Artikel referenziert wird.")),
    T(MarkForTranslation("Das Feld Kundennummer in Lieferanteninformationen muss einen Wert haben!")),
    T(MarkForTranslation("Lieferant bereits hinzugefügt!")),
    T(MarkForTranslation("Möchten Sie den Lieferanten wirklich entfernen?")),
    T(MarkForTranslation("Löschen nicht möglich! Lieferant wird in den Vorgängen des Projektes verwendet.")),
    T(MarkForTranslation("Löschen nicht möglich! Adresse wird in mind. einem Projekt/Vorgang verwendet.")),
    T(MarkForTranslation("Löschen nicht möglich! Lieferant wird in den Vorgangszeilen verwendet.")),
    T(MarkForTranslation("Geben Sie den Artikelgrundpreis für den aktuellen Hersteller ein:")),
    T(MarkForTranslation("Sind Sie sicher, dass Sie den ausgewählten Artikel löschen wollen?")),
    T(MarkForTranslation("Eine Kopie dieses Artikels wird in mindestens einem Vorgang verwendet! Möchten Sie den "
                         "Artikel trotzdem löschen?")),
    T(MarkForTranslation("Achtung es sind mind. 2 Adressen als Lieferanschrift markiert!")),
    T(MarkForTranslation("Achtung es sind mind. 2 Adressen als Rechnungsanschrift markiert!")),
    T(MarkForTranslation("Achtung es ist keine Adresse als Lieferanschrift markiert!")),
    T(MarkForTranslation("Achtung es ist keine Adresse als Rechnungsanschrift markiert!")),
    T(MarkForTranslation("Adresse kann nicht gelöscht werden! Es müssen mind. 2 Adressen vorhanden sein, um eine zu "
                         "löschen.")),
    T(MarkForTranslation("Adressnummer schon vorhanden! Es wurde eine neue Nummer generiert. Klicken Sie erneut auf "
                         "Speichern!")),
    T(MarkForTranslation("Die von Ihnen geänderte Stammdatenadresse wird in mind. 1 Projekt/Vorgang verwendet. Diese "
                         "wurde nicht geändert!")),
    T(MarkForTranslation("Möchten Sie die Kalkulationswerte des Default-Lieferanten in den Artikel übernehmen?")),
    T(MarkForTranslation("Geben Sie den Namen der neuen Warengruppe ein:")),
    T(MarkForTranslation("Geben Sie den Namen der neuen Kategorie ein:")),
    T(MarkForTranslation("Projektnummer muss einen Wert haben.")),
    T(MarkForTranslation("Möchten Sie das aktuelle Projekt wirklich löschen?")),
    T(MarkForTranslation("Löschen nicht möglich! Dem Projekt sind noch Vorgänge zugeordnet!")),
    T(MarkForTranslation("Fehler beim Archivieren des Projektes!")),
    T(MarkForTranslation("Sind Sie sicher, dass Sie den aktuellen Vorgang archivieren wollen? Archivierte Vorgänge "
                         "können nicht mehr bearbeitet werden! Vorgang archivieren?")),
    T(MarkForTranslation("Dieser Vorgang wurde bereits in einen anderen Vorgang gewandelt. Sie müssen diesen zuerst "
                         "stornieren, um den aktuellen Vorgang erneut wandeln zu können.")),
    T(MarkForTranslation("Möchten Sie den Vorgang wirklich stornieren?")),
    T(MarkForTranslation("Möchten Sie die Vorgangszeile wirklich löschen?")),
    {{}, MarkForTranslation("Fehler beim Verschieben der Vorgangszeile!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Einfügen eines Textbausteins!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Einfügen eines Artikels!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Einfügen einer Zwischensumme!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Einfügen eines Titels!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Ändern des Titels!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Ändern der Zwischensumme!"), "\r"},
    {{}, MarkForTranslation("Fehler beim Ändern des Textes!"), "\r"},
    T(MarkForTranslation("Mindestens ein Artikel aus dem Vorgang ist beim Lieferanten bestellt. Stornieren Sie erst "
                         "die Bestellung beim Lieferanten.")),
    T(MarkForTranslation("Artikel die bereits auf das Kundenlager gebucht worden sind, sowie gelieferte Mengen "
                         "(Wareneingang) wurden zurück auf das Stammlager gebucht.")),
    T(MarkForTranslation("Menge die abgebucht werden soll:")),
    T(MarkForTranslation("Menge die zugebucht werden soll:")),
    T(MarkForTranslation("Verbindung mit Datenbank herstellen...")),
    T(MarkForTranslation("Fehler bei Mandantenauswahl!")),
    T(MarkForTranslation("Fehler beim Lesen des Datenbankpfades!")),
    T(MarkForTranslation("Verbindung zur Datenbank hergestellt.")),
    T(MarkForTranslation("Versionskonflikt zwischen Datenbank und Programm. Kelmoria sales wird nun Ihre Datenbank "
                         "aktualisieren.")),
    T(MarkForTranslation("Datenbank wird aktualisiert.")),
    T(MarkForTranslation("Haben Sie eine Datensicherung durchgeführt? (Sicherung des Kelmoria Verzeichnisses bzw. der "
                         "Datenbank/des Servers)")),
    T(MarkForTranslation("Bitte führen Sie eine Datensicherung durch! Das Programm wird beendet.")),
    T(MarkForTranslation("Update erfolgreich durchgeführt.")),
    T(MarkForTranslation("Fehler bei Datenbankupdate! Bitte wenden Sie sich an Ihren Systemadministrator. Das "
                         "Programm wird beendet.")),
    T(MarkForTranslation("Vorgangsnummer muss einen Wert haben.")),
    T(MarkForTranslation("Fehler beim Schreiben des \"Storno-Journals\"!")),
    T(MarkForTranslation("Versionsvergleich...")),
    T(MarkForTranslation("Versionsvergleich erfolgreich. Versionen stimmen überein.")),
    T(MarkForTranslation("Versionsvergleich fehlgeschlagen!")),
    T(MarkForTranslation("Stammdatenartikel angelegt.")),
    T(MarkForTranslation("Fehler beim Kopieren des Artikels in einen Stammdatenartikel.")),
    T(MarkForTranslation("Fehler beim Kopieren.")),
    T(MarkForTranslation("Fehler beim Umbenennen.")),
    T(MarkForTranslation("Kelmoria Standardformulare können nicht geändert werden! Um ein Formular über den Report "
                         "Designer bearbeiten zu können, muss das Standardlayout kopiert werden. ")),
    T(MarkForTranslation("Möchten Sie das Standardformular trotzdem öffnen?")),
    T(MarkForTranslation("Neuer Report")),
    T(MarkForTranslation("Reportnamen eingeben:")),
    T(MarkForTranslation("Eingabe des neuen Reportnamen:")),
    T(MarkForTranslation("Möchten Sie den Report \"%s\" wirklich löschen?")),
    T(MarkForTranslation("Position verschieben")),
    T(MarkForTranslation("Artikel einfügen")),
    T(MarkForTranslation("manuellen Artikel einfügen")),
    T(MarkForTranslation("Textbaustein einfügen")),
    T(MarkForTranslation("Memo einfügen")),
    T(MarkForTranslation("Zwischensumme einfügen")),
    T(MarkForTranslation("Geben Sie den Text für die Zwischensumme ein:")),
    T(MarkForTranslation("Titel einfügen")),
    T(MarkForTranslation("Geben Sie den Text für den Titel ein:")),
    T(MarkForTranslation("Artikel bearbeiten")),
    T(MarkForTranslation("Titel bearbeiten")),
    T(MarkForTranslation("Zwischensumme ändern")),
    T(MarkForTranslation("Memo bearbeiten")),
    T(MarkForTranslation("Position Alternativ")),
    T(MarkForTranslation("Position Optional")),
    T(MarkForTranslation("Position Sonderanfertigung")),
    T(MarkForTranslation("Faktura abtrennen")),
    T(MarkForTranslation("Faktura zuweisen")),
    T(MarkForTranslation("Kalkulation")),
    T(MarkForTranslation("Es gibt noch Folgevorgänge! Der aktuelle Vorgang kann nicht storniert werden, da er bereits "
                         "in einen anderen Vorgang gewandelt wurde. Stornieren Sie zuerst diesen Vorgang!")),
    T(MarkForTranslation("Möchten Sie die gedruckte Rechnung archivieren?")),
    T(MarkForTranslation("Möchten Sie die gedruckte Gutschrift archivieren?")),
    T(MarkForTranslation("Vorgang kopieren...")),
    T(MarkForTranslation("Geben Sie hier die neue Vorgangsnummer ein:")),
    T(MarkForTranslation("Fehler beim Erstellen der Sicherungsdatei. Es wird trotzdem versucht die Originaldatei zu "
                         "speichern.")),
    T(MarkForTranslation("Eine Planung mit der Bezeichnung %s ist bereits vorhanden. Möchten Sie die Planung dennoch "
                         "importieren?")),
    T(MarkForTranslation("Fehler beim Laden der qvo-Datei.")),
    T(MarkForTranslation("Lagermengen der Stammdatenartikel angepasst. Bitte beachten Sie, das Kommissionsartikel nicht "
                         "automatisch als Stammdatenartikel mit einem Lagerbestand erstellt werden!")),
    T(MarkForTranslation("Kann angemeldeten Benutzer nicht ins Projekt schreiben!")),
    T(MarkForTranslation("Übergebenes Objekt nicht initialisiert!")),
    T(MarkForTranslation("Datenmodul für Vorgangszeilen wurde nicht initialisiert!")),
    T(MarkForTranslation("Datenmodul für Vorgänge wurde nicht initialisiert!")),
    T(MarkForTranslation("Fehler beim Lesen des Datenbankpfades aus der Windows-Registry! Möglicherweise ist das "
                         "Programm nicht korrekt installiert. Installieren Sie das Programm neu oder wenden Sie sich an "
                         "Ihren Systemadministrator.")),
    T(MarkForTranslation("Fehler beim hinzufügen eines Lieferanten zu einem Artikel! Evtl. ist der gewählte Lieferant "
                         "schon zugeordnet!")),
    T(MarkForTranslation("Fehler beim hinzufügen eines Lieferanten zu einem Projekt! Evtl. ist der gewählte Lieferant "
                         "schon zugeordnet!")),
    T(MarkForTranslation("Speichern nicht möglich, da mind. einem Artikel kein Lieferant zugewiesen wurde. Folgender "
                         "Artikel besitzt keinen Lieferanten:")),
    T(MarkForTranslation("Fehler beim stornieren!")),
    T(MarkForTranslation("Transaction nicht übergeben.")),
    T(MarkForTranslation("Transaction nicht aktiv.")),
    T(MarkForTranslation("Fehler beim Löschen des Projektes.")),
    T(MarkForTranslation("Grundpreis")),
    T(MarkForTranslation("Kundenlager")),
    T(MarkForTranslation("Lagerumbuchung")),
    T(MarkForTranslation("Alle")),
    T(MarkForTranslation("Musterhausen")),
    T(MarkForTranslation("Unbekannt")),
    T(MarkForTranslation("Fehler")),
    T(MarkForTranslation("gewandelt")),
    T(MarkForTranslation("gedruckt")),
    T(MarkForTranslation("Listenpreis")),
    T(MarkForTranslation("Gesamtpreis")),
    T(MarkForTranslation("VK Preis")),
    T(MarkForTranslation("Gesamterloes")),
    T(MarkForTranslation("Zuschlagspreis")),
    T(MarkForTranslation("Listenpreis (%s)~VK Rabatt~VK Preis (%s)")),
    T(MarkForTranslation("Zeilengesamtpreis (%s)~Zeilenerlös (%s)~")),
    T(MarkForTranslation("Zwischensumme")),
    T(MarkForTranslation("Titel")),
}};
static_assert(static_cast<int>(TMsg::Titel) == MessageCount, "one name per entry");
// a missing initialiser would leave an empty entry at the end
static_assert(std::ranges::none_of(kEntries, [](const TEntrySource& e) { return e.Text.empty(); }));

struct TTextSource {
  std::string_view Text;
  bool Translated = true;
};

constexpr TTextSource kAufschlagbasis[] = {
    {MarkForTranslation("Einkaufspreis")},
    {MarkForTranslation("Listenpreis Hersteller")},
    {MarkForTranslation("Listenpreis nach Aufschlag/Abschlag")},
};
constexpr TTextSource kKalkArt[] = {{MarkForTranslation("Liste")}, {MarkForTranslation("Aufpreis")}};
constexpr TTextSource kProvArt[] = {{MarkForTranslation("nach Umsatz")}, {MarkForTranslation("nach Roherlös")}};
constexpr TTextSource kArtikeltyp[] = {
    {MarkForTranslation("FOS Artikel")},
    {MarkForTranslation("eigene Artikel")},
    {MarkForTranslation("Stücklistenartikel")},
    {"OFML 2.1", false},  // a format name
};
constexpr TTextSource kBerechnungsart[] = {{MarkForTranslation("manuell")}, {MarkForTranslation("automatisch")}};
// Statuses 1-8 are those of an article line, 10-18 those of a parts list.
constexpr TTextSource kBestellStatus[] = {
    {""},
    {MarkForTranslation("Artikel nicht lagerfähig")},
    {MarkForTranslation("nicht an Bestellwesen übergeben")},
    {MarkForTranslation("Teilweise an Bestellwesen übergeben")},
    {MarkForTranslation("Komplett an Bestellwesen übergeben")},
    {MarkForTranslation("beim Lieferanten bestellt")},
    {MarkForTranslation("Ware erhalten (Wareneingang)")},
    {MarkForTranslation("Ware ausgeliefert (Lieferschein)")},
    {MarkForTranslation("Ware berechnet (Rechnung)")},
    {""},
    {MarkForTranslation("Stücklistenartikel")},
    {""},
    {MarkForTranslation("mind.1 Artikel der Stückliste ist nicht ans Bestellwesen übergeben")},
    {MarkForTranslation("mind.1 Artikel der Stückliste ist nur teilweise ans Bestellwesen übergeben")},
    {MarkForTranslation("mind.1 Artikel der Stückliste ist nicht bestellt")},
    {MarkForTranslation("Stückliste beim Lieferanten bestellt")},
    {MarkForTranslation("mind.1 Artikel der Stückliste erhalten")},
    {MarkForTranslation("mind.1 Artikel der Stückliste geliefert")},
    {MarkForTranslation("Stückliste komplett berechnet")},
    {""},
};
static_assert(std::size(kBestellStatus) == 20);

std::string Fill(const TEntrySource& e, bool translate) {
  std::string s(e.Prefix);
  s += (translate && e.Translated) ? Translate(e.Text) : std::string(e.Text);
  s += e.Suffix;
  return s;
}

template <std::size_t N>
std::vector<std::string> Texts(const TTextSource (&src)[N], bool translate) {
  std::vector<std::string> r;
  r.reserve(N);
  for (const auto& t : src) r.push_back((translate && t.Translated) ? Translate(t.Text) : std::string(t.Text));
  return r;
}

// Function-local, so entries hold their German source even when read from
// another unit's static initialisation.
std::array<std::string, MessageCount>& Table() {
  static std::array<std::string, MessageCount> table = [] {
    std::array<std::string, MessageCount> t;
    for (int i = 0; i < MessageCount; ++i) t[i] = Fill(kEntries[i], false);
    return t;
  }();
  return table;
}

std::vector<std::string> g_aufschlagbasisTexte = Texts(kAufschlagbasis, false);
std::vector<std::string> g_kalkArtTexte = Texts(kKalkArt, false);
std::vector<std::string> g_provArtTexte = Texts(kProvArt, false);
std::vector<std::string> g_artikeltypTexte = Texts(kArtikeltyp, false);
std::vector<std::string> g_berechnungsartTexte = Texts(kBerechnungsart, false);
std::vector<std::string> g_bestellStatusTexte = Texts(kBestellStatus, false);

void FillGroups(bool translate) {
  g_aufschlagbasisTexte = Texts(kAufschlagbasis, translate);
  g_kalkArtTexte = Texts(kKalkArt, translate);
  g_provArtTexte = Texts(kProvArt, translate);
  g_artikeltypTexte = Texts(kArtikeltyp, translate);
  g_berechnungsartTexte = Texts(kBerechnungsart, translate);
  g_bestellStatusTexte = Texts(kBestellStatus, translate);
}

}  // namespace

const std::vector<std::string> AufschlagbasisWerte = {"EK_PREIS", "LISTEN_PREIS", "ZUSCHLAG_PREIS"};
const std::vector<std::string>& AufschlagbasisTexte = g_aufschlagbasisTexte;
const std::vector<std::string> KalkArtWerte = {"L", "A"};
const std::vector<std::string>& KalkArtTexte = g_kalkArtTexte;
const std::vector<std::string> ProvArtWerte = {"U", "R"};
const std::vector<std::string>& ProvArtTexte = g_provArtTexte;
const std::vector<std::string> ArtikeltypWerte = {"0", "1", "2", "3"};
const std::vector<std::string>& ArtikeltypTexte = g_artikeltypTexte;
const std::vector<std::string> BerechnungsartWerte = {"M", "A"};
const std::vector<std::string>& BerechnungsartTexte = g_berechnungsartTexte;
const std::vector<std::string>& BestellStatusTexte = g_bestellStatusTexte;

const std::string& Msg(TMsg id) { return Msg(static_cast<int>(id)); }

const std::string& Msg(int number) {
  if (number < 1 || number > MessageCount)
    throw std::out_of_range("message table has no entry " + std::to_string(number));
  return Table()[number - 1];
}

void BuildMessageTable() {
  auto& table = Table();
  for (int i = 0; i < MessageCount; ++i) table[i] = Fill(kEntries[i], true);
  FillGroups(true);
}

void ReleaseMessageTable() {
  for (auto& s : Table()) s.clear();
  // keep the sizes: a late reader indexing by code must not run off the end
  for (auto* v : {&g_aufschlagbasisTexte, &g_kalkArtTexte, &g_provArtTexte, &g_artikeltypTexte,
                  &g_berechnungsartTexte, &g_bestellStatusTexte})
    for (auto& s : *v) s.clear();
}

}  // namespace kelmoria
