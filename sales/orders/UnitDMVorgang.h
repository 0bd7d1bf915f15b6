#pragma once
// TDMVorgang: the heads of sales documents (T_VORGANG) of a project or of
// one document. Lists them, keeps the current head editable, holds its
// opening and closing texts, stamps new heads with their defaults, copies
// customer address and representative into document-owned copies, writes
// the project log and guards a document against concurrent editing by the
// column BEARBEITER.
//
// Transactions (read committed, record version, no wait): the head
// transaction IBT (list, texts, copies, conditions; committed only by
// CloseVorgang), the lock transaction IBTSperre (BEARBEITER, committed at
// once) and the chain transaction IBTFolge (the successor counts).
//
// The editing mark: Edit writes the user's name into BEARBEITER through the
// lock transaction and commits only that; closing (CloseVorgang(true, ..)
// or Freigeben) clears it the same way. Posting the head never touches it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Database.h"
#include "SharedSlots.h"
#include "DelphiTypes.h"
#include "UnitNummernmaske.h"
#include "UnitOrderBy.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

class TDMMain;

// Document kinds (VORGANGSART).
enum TVorgangsart : int {
  vaAngebot = -1,
  vaAuftragsbestaetigung = -2,
  vaBestellungKunde = -3,
  vaLieferschein = -4,
  vaRechnung = -5,
  vaGutschrift = -6,
};

// One listed head with the joined customer columns and calculated fields.
struct TVorgangKopf {
  TUID ID, PROJ_ID, KUNDEN_ID, VERTRETER_ID, BEARBEITER_ID;
  int VORGANGSART = vaAngebot;
  std::string VORGANGSNUMMER, MATCHCODE, TITEL, BESCHREIBUNG;
  TUID VORTEXT, NACHTEXT;
  TDateTime BACKUP_DATUM;
  int BACKUP_STATUS = 0, VORGANGSSTATUS = 1;
  std::string ARCHIV = "N", BEARBEITER;
  std::optional<TDateTime> LIEFERTERMIN;
  TDateTime DATUM;
  // joined
  std::string ADRESSNUMMER, MATCHCODE1;
  std::optional<int> ADR_TYP;
  std::string ANREDE, TITEL1, NAME1, NAME2, NAME3, STRASSE, WOHNORT, TELEFON1, TELEFON2, MOBILFUNK, FAX, E_MAIL1,
      E_MAIL2;
  db::TBytes BMP2D;
  // calculated (lines separated by a carriage return)
  std::string VORGNR_MATCHCODE, TITEL_BESCHREIBUNG, KUNDE, KUNDE1, DATUM_ANZEIGE;
};

// An opening or closing text (T_TXT).
struct TVorgangText {
  TUID ID, KATEGORIE, VORGANG_ID, VORGANGZEILE_ID;
  std::string KURZTEXT, TEXT;
  bool Open = false;
  enum { Browse, Edit, Insert } State = Browse;
};

enum class TKopfState { Browse, Edit, Insert };

// One line offered for conversion (the wizard's line table).
struct TWandelnZeile {
  TUID ID, PARENT, ART_ID;
  std::string WANDELN = "J", POSITION, ARTIKELNUMMER, KURZTEXT;
  int MENGE = 0;
  double PREIS = 0;
  std::int32_t GRAFIK_ID = 0;
};

// What a conversion needs: a new document (kind, number, date) or an
// existing one to append to, and the lines carried over.
struct TWandelnAuswahl {
  bool NeuerVorgang = true;
  int Vorgangsart = 0;  // 0: none chosen
  std::string Vorgangsnummer;
  // The number drawn for the new document (empty: none drawn). While
  // Vorgangsnummer is still that number, a taken number is replaced by the
  // next free one; a number the user typed is refused when taken.
  std::string GezogeneNummer;
  TUID ZielVorgangID;
  bool AlleAuswaehlen = true;
  TDateTime Datum = TDateTime::Date();
  std::vector<TWandelnZeile> Zeilen;
};

// The mark of row i passed to its parent and siblings (component) or to its
// components (parent).
void WandelnMarkeAbgleichen(std::vector<TWandelnZeile>& zeilen, std::size_t i);

// ---- the steps of a conversion, apart from the database

// What the check needs to know about the database: the source's customer is
// the own address (a stock order), all its lines are carried over already,
// and the chosen existing target (found: not archived).
struct TWandelnLage {
  bool EigeneAdresse = false;
  bool KomplettGewandelt = false;
  bool ZielGefunden = false;
  int ZielArt = 0;
  TUID ZielProjID;
};
// The target of a conversion: its kind and project.
struct TWandelnZiel {
  int Art = 0;
  TUID ProjID;
};
// The target of converting quelle as chosen; a refusal throws with its
// German text.
TWandelnZiel WandelnPruefen(const TVorgangKopf& quelle, const TWandelnAuswahl& a, const TWandelnLage& lage);

// The lines a conversion copies and the graphics that go with them.
struct TWandelnPlan {
  std::vector<TUID> Kopieren;  // top-level lines, in the wizard's order
  std::vector<std::int32_t> Grafiken;
  // per graphic: the index in Kopieren of the line it belongs to (the last
  // top-level line copied before it; -1: none yet)
  std::vector<int> GrafikZeile;
};
// The marked lines; components come with their parent. A top-level line
// that is not the source's own (eigene) or already carried over
// (gewandelt) refuses the whole conversion.
TWandelnPlan WandelnZeilenWaehlen(const std::vector<TWandelnZeile>& zeilen, const std::set<std::string>& eigene,
                                  const std::set<std::string>& gewandelt);

// One line of the target whose graphic changes after the planning copied
// the graphics: to neu (0: none), only where it still shows alt when given.
struct TWandelnGrafikAenderung {
  TUID VZID;
  std::optional<std::int32_t> Alt;
  std::int32_t Neu = 0;
};
// The changes for the graphic IDs the planning gave back (neu, in the order
// of alt; empty: nothing copied, the lines lose their graphics). Lists of
// different length cannot be paired and throw.
std::vector<TWandelnGrafikAenderung> WandelnGrafikAenderungen(const TVZGrafikIDArray& paare,
                                                              const std::vector<std::int32_t>& alt,
                                                              const std::vector<std::int32_t>& neu);

// A line row whose first columns are ID, PARENT, ART_ID, POSITION,
// ARTIKELNUMMER_H, KURZTEXT, MENGE, GESAMTPREIS and GRAFIK_ID.
TWandelnZeile WandelnZeileAus(const db::TStatement& st);

class TDMVorgang {
 public:
  // dialogs may be null (every question answered No).
  explicit TDMVorgang(TDMMain& dm, TVorgangDialogs* dialogs = nullptr);
  // Cancels pending text edits, CloseVorgang(true, false), rolls back the rest.
  ~TDMVorgang();
  TDMVorgang(const TDMVorgang&) = delete;
  TDMVorgang& operator=(const TDMVorgang&) = delete;

  // ---- set-up and list
  void Init(const std::string& projID, const std::string& vorgangID, const std::string& backUpVorgang,
            int formularID);
  void CheckInitialisiert() const;  // "Datenmodul für Vorgänge wurde nicht initialisiert!"
  void Open(const std::string& extraWhere);
  // The same with values for the "?" of the extra condition, in order
  // (text the user typed never goes into the statement itself).
  void Open(const std::string& extraWhere, std::vector<db::TValue> extraParams);
  void Refresh(const std::string& locateID);
  // The list statement of the current filters (pieces in their fixed
  // order) and the values bound to its parameters, in order.
  std::string ListSQL(std::vector<std::string>& params) const;
  // The rows read so far: all of them, or with SeitenGroesse the first
  // pages (MehrLaden reads the next one, AllesLaden the rest).
  const std::vector<TVorgangKopf>& Liste() const { return liste_; }
  int SeitenGroesse = 0;  // 0: the whole list at once
  bool AlleGeladen() const { return alleGeladen_; }
  bool MehrLaden();
  void AllesLaden();
  bool Locate(const std::string& id);
  const TVorgangKopf* Current() const;  // the edit buffer while editing
  TKopfState State() const { return state_; }
  TUID GetVorgangID() const;
  TUID GetProjID() const;
  std::string GetMatchcode() const;
  bool HatDatensatz() const { return Current() != nullptr; }
  bool IstGedruckt() const;
  bool IstRechnung() const;
  bool IstEigeneAdresse(db::TTransaction* transaction, const std::string& vorgangID);
  TOrderBy& OrderBy() { return *orderBy_; }

  // ---- editing the current head
  void Append();  // a new head with its defaults
  // Edit mode; writes the editing mark. Refuses with the lock message
  // when another user holds the document.
  void Edit();
  TVorgangKopf& EditBuffer();
  void SetFeld(const std::string& field, const std::string& value);
  void PostVorgang(bool& save);
  void CloseVorgang(bool final, bool save);
  void PostTexte(bool save);
  void OpenTexte(const std::string& vortextID, const std::string& nachtextID);
  TVorgangText& Vortext() { return vortext_; }
  TVorgangText& Nachtext() { return nachtext_; }
  // A new text row for the current head (key into VORTEXT or NACHTEXT).
  void NewText(bool vortext);
  // "Vortext von Vorlage laden" / "Nachtext von Vorlage laden": the chosen
  // text module copied for this document replaces the head's text.
  void A_VortextVonVorlageExecute() { TextVonVorlage(true); }
  void A_NachtextVonVorlageExecute() { TextVonVorlage(false); }
  void SetNaechsteVorgangsnummer(int vorgangsart);
  static int NeuerVorgangsstatus(int alt, int neu);
  void SetVorgangsstatus(int alt, int neu);
  void ProjektAdressenUebernehmen(const std::string& projID);
  TUID GetProjektKunde(const std::string& projID);
  void SetVertreter(const std::string& kontaktID);
  void RemoveVertreter();

  // ---- conversion
  // The document's lines not yet carried into another document, in their order.
  std::vector<TWandelnZeile> WandelnZeilen(const std::string& vorgangID);
  // The target kinds a document of the kind may be converted into.
  static bool WandelnErlaubt(int quellArt, int zielArt);
  // The current document converted as chosen, committed; the target's ID.
  // Refusals and errors roll everything back and throw with the German text.
  TUID WandelnAusfuehren(const TWandelnAuswahl& a);
  // Its steps, all in the head transaction, nothing committed:
  // the facts the check needs,
  TWandelnLage WandelnLageLesen(const TVorgangKopf& quelle, const TWandelnAuswahl& a);
  // the new target head with copies of address, contact, texts and
  // conditions (a drawn number taken meanwhile: the next free one),
  TUID WandelnKopfAnlegen(const TVorgangKopf& quelle, const TWandelnAuswahl& a, int zielArt);
  // The whole document at once (P_COPY_VORGANG_KOMPLETT with stock records and
  // line succession), dated as chosen; its lines keep their graphics.
  TUID WandelnKomplett(const TVorgangKopf& quelle, const TWandelnAuswahl& a, int zielArt);
  // the lines to copy (the source's lines read once),
  TWandelnPlan WandelnPlan(const TVorgangKopf& quelle, const TWandelnAuswahl& a);
  // the lines copied into the target with its VAT rows and order; the new
  // line IDs in the plan's order,
  std::vector<TUID> WandelnZeilenKopieren(const TWandelnPlan& plan, const TUID& ziel);
  // and the graphics copied into the target's planning.
  void WandelnGrafikenKopieren(const TVorgangKopf& quelle, const TWandelnZiel& zielDaten, const TUID& ziel,
                               const TWandelnPlan& plan, const std::vector<TUID>& neueZeilen);

  // ---- lock and chain
  bool CheckBearbeiter();
  // The stored name (empty when free); false when the document is missing.
  bool GetBearbeiter(const std::string& vorgangID, std::string& name);
  bool Entsperren(const std::string& vorgangID);
  // Clears the own editing mark (when this module set it).
  void Freigeben();
  bool HatFolgezeilen(const std::string& vorgangID);
  // Every line of the document has at least one successor line in another
  // document; a document without lines counts as completely converted.
  bool IstKomplettGewandelt(const std::string& vorgangID);
  // "number\tmatchcode" entries and numbers of the documents before
  // (after) a document; a document is not entered again on its own path.
  void GetVorgaengerListe(const std::string& vorgangID, std::vector<std::string>* nummern,
                          std::vector<std::string>* eintraege);
  void GetNachfolgerListe(const std::string& vorgangID, std::vector<std::string>* nummern,
                          std::vector<std::string>* eintraege);

  // ---- state
  bool NurLesen = false;
  std::string BackUpVorgang;
  IVorgangKondition* Kondition = nullptr;  // not owned; null: no conditions
  TDataChangeEvent OnDataChange;
  int FormularID() const { return formularID_; }
  TVorgangDialogs& Dialogs() { return dialogs_ ? *dialogs_ : defaultDialogs_; }

  db::TTransaction IBT;
  db::TTransaction IBTSperre;
  db::TTransaction IBTFolge;
  db::TTransaction IBTStorno;

 private:
  void CalcFields(TVorgangKopf& k) const;
  void BeforePost(TVorgangKopf& k);
  void WriteHead(const TVorgangKopf& k, bool insert);
  void Chain(const std::string& vorgangID, bool vorgaenger, std::vector<std::string>& nummern,
             std::vector<std::string>& eintraege, std::vector<std::string>& pfad);
  void PostText(TVorgangText& t, bool save);
  void TextVonVorlage(bool vortext);
  void LoadText(TVorgangText& t, const std::string& id);
  void EnsureStarted();
  void WriteArchivJ(const std::string& vorgangID);
  // The head's supplier conditions into another head, each with its own copy of the values.
  void CopyKonditionen(const std::string& vonID, const std::string& nachID);

  TDMMain& dm_;
  TVorgangDialogs* dialogs_;
  TVorgangDialogs defaultDialogs_;
  std::string projFilter_ = "-1", vorgangFilter_, extraWhere_;
  std::vector<db::TValue> extraParams_;
  bool alleGeladen_ = true;
  void Laden(int anzahl);
  int formularID_ = 0;
  int logCode_ = 0;
  std::unique_ptr<TOrderBy> orderBy_;
  std::vector<TVorgangKopf> liste_;
  int cur_ = -1;
  TKopfState state_ = TKopfState::Browse;
  TVorgangKopf edit_;
  TUID gesperrt_;  // the document whose editing mark this module holds
  // The number drawn for the new head and its kind; not typed by the user.
  std::string gezogeneNummer_;
  int gezogeneArt_ = 0;
  // held from storing a new head with a drawn number until its transaction ends
  std::unique_ptr<TNummernSperre> nummernSperre_;
  void WriteNewOrChanged(TVorgangKopf& k, bool insert);
  // Stores a new head of the kind whose number was drawn for it: under the
  // number lock, and a number taken meanwhile gives way to the next free
  // one (bounded tries). store writes the head with the given number and
  // leaves nothing behind when it throws. Gives the stored number.
  std::string MitGezogenerNummerSpeichern(int art, const std::string& gezogen,
                                          const std::function<void(const std::string&)>& store);
  void WandelnMitNummerSpeichern(int zielArt, const TWandelnAuswahl& a,
                                 const std::function<void(const std::string&)>& store);
  TVorgangText vortext_, nachtext_;
};

}  // namespace kelmoria
