#pragma once
// The order exchange module: writes one quote with every row it refers to
// into an order exchange file, chosen order lines into a transfer document,
// and reads a quote back into the tenant (head, conditions, article groups,
// texts and text categories here; addresses, contacts, lines and the
// quote's own rows through the table importers of TVorgangTabellenImport).
// One instance serves one operation. No windows: questions go through
// TVorgangExportDialogs.

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitConfig.h"
#include "UnitVorgangExportFormat.h"
#include "UnitVorgangTypes.h"  // TVZGrafikIDArray

namespace kelmoria {

// The questions of export and import. The defaults show nothing and answer
// No, Abort or cancel, so a run without a window imports nothing.
class TVorgangExportDialogs {
 public:
  enum class TAntwort { Ja, Nein, Abbrechen };
  struct TNeuerVorgang {
    TUID VorgangID, ProjID;
  };
  virtual ~TVorgangExportDialogs() = default;
  virtual void Error(const std::string& text) {}
  virtual void Warning(const std::string& text) {}
  virtual void Information(const std::string& text) {}
  virtual bool Confirm(const std::string& text) { return false; }                      // Yes / No
  virtual TAntwort ConfirmYesNoAbort(const std::string& text) { return TAntwort::Abbrechen; }
  // TFormProjektauswahl: the chosen project's key.
  virtual std::optional<TUID> ProjektAuswahl() { return std::nullopt; }
  // TFormVorgangAnlegenWizzard with no project: the order it created.
  virtual std::optional<TNeuerVorgang> VorgangAnlegen() { return std::nullopt; }
  // The progress bar of the importing caller (InitProgress and position).
  virtual void InitProgress(int minimum, int maximum, const std::string& caption) {}
  virtual void SetProgress(int position) {}
};

class TDMVorgangExport;

// The table importers of addresses and contacts, order lines with their
// articles, and the quote's conditions, notes, plannings and VAT discounts.
// An empty slot is an importer not built into this program: a file that
// needs it is refused as a whole.
struct TVorgangTabellenImport {
  // T_ADR (customer as an order copy): its key.
  std::function<TUID(TDMVorgangExport&, pugi::xml_node adr, const TUID& projID, const TUID& vorgangID, bool newKeys)>
      Adresse;
  // T_ADR_KONTAKT; empty postal-address key: the contact's own counts.
  std::function<TUID(TDMVorgangExport&, pugi::xml_node kontakt, const TUID& anschriftID, bool newKeys)> Kontakt;
  // T_VORGANGSZEILEN; an empty order key keeps the line's own VORGANG_ID.
  std::function<void(TDMVorgangExport&, pugi::xml_node zeile, const TUID& vorgangID, bool newKeys)> Vorgangszeile;
  std::function<void(TDMVorgangExport&, pugi::xml_node, const TUID& vorgangID)> VorgangKondition;
  std::function<void(TDMVorgangExport&, pugi::xml_node)> Notiz;
  std::function<void(TDMVorgangExport&, pugi::xml_node, const TUID& vorgangID)> Planung;
  std::function<void(TDMVorgangExport&, pugi::xml_node, const TUID& vorgangID)> VorgangMwSt;

  // Every importer present: a quote import can take any file.
  bool Vollstaendig() const {
    return Adresse && Kontakt && Vorgangszeile && VorgangKondition && Notiz && Planung && VorgangMwSt;
  }
};
// The program's importers, filled at start; a module takes them at creation.
TVorgangTabellenImport& VorgangTabellenImport();
// Fills them with this module's table importers, and SharedSlots().Export
// with the line writer and reader the document editor copies, pastes and
// undoes through.
void RegisterVorgangTabellenImport();

// The planning-only mode's single project.
inline constexpr const char* SalesLightProjektID = "000000000000000000000000000000";

class TDMVorgangExport {
 public:
  struct TWarengruppe {
    TUID ID;         // the key the file names
    TUID RowID;      // the key of the row in this database
    std::string NAME, PARENT, READONLY;
  };
  struct TAdr {
    TUID ID;
    std::string FOS;  // upper-cased; empty FOS: identified by the key
  };

  explicit TDMVorgangExport(TVorgangExportDialogs* dialogs = nullptr);
  ~TDMVorgangExport();
  TDMVorgangExport(const TDMVorgangExport&) = delete;
  TDMVorgangExport& operator=(const TDMVorgangExport&) = delete;

  int DateiVersion = VorgangExportDateiVersion;
  // The planning-only mode (TqvoConfig.ForceSalesLight) at creation.
  bool SalesLight = false;
  // The logged-in user's contact (TDMMain.GetBenutzerKontaktID).
  std::function<TUID()> BenutzerKontaktID;
  TVorgangTabellenImport Importer;

  // ---- export
  // Writes the order exchange file of one quote, bzip2-compressed or plain.
  // Reports every failure itself ("Fehler beim Export des Vorgangs! ");
  // true when the file was written. The file appears complete or not at all.
  bool ExportVorgang(db::TAttachment& database, const TUID& vorgangID, bool compressed, const std::string& fileName);
  // The transfer document of the lines (and the block stream) into xml.
  void ExportVorgangszeilenToStream(db::TTransaction& transaction, db::TBytes& xml, const db::TBytes* block,
                                    const TUIDArray& vzIDs, const std::string& vorgangID);
  // The same, bzip2-compressed into a file.
  void ExportVorgangszeilenToFile(db::TTransaction& transaction, const std::string& fileName,
                                  const db::TBytes* block, const TUIDArray& vzIDs, const std::string& vorgangID);

  // ---- import
  // Reads the file and imports its quote; reports failures itself ("Fehler
  // beim Import!") and returns an empty key. A file that cannot be opened
  // raises its error.
  TUID ImportVorgangFromFile(db::TAttachment& database, const std::string& fileName, bool compressed);
  // Transaction and confirmation; failures are raised after the rollback.
  TUID ImportVorgang(db::TAttachment& database, const std::string& data, bool compressed);
  bool ImportVorgangXML(pugi::xml_node root, TUID& vorgangID);
  void InsertVorgangskopf(pugi::xml_node vorgang, TUID& vorgangID);
  void DeleteVorhandenenVorgang(const TUID& vorgangID);

  // Makes the caller's running transaction the one the table importers
  // write in (the import of transferred lines runs in the editor's).
  void UseTransaction(db::TTransaction& transaction) { current_ = &transaction; }

  // Table importers of conditions, article groups, texts, text categories.
  void ImportKondition(pugi::xml_node element, bool newKeys, TUID& id, const TUID& givenID);
  TUID ImportWarengruppe(pugi::xml_node element);
  void ImportText(pugi::xml_node element, const TUID& vorgangID, TUID& id, bool newKeys, const TUID& vzID);
  TUID ImportTextKategorie(pugi::xml_node element);

  // Table importers of addresses and contacts. A project or order key
  // makes the address an order copy; neither: a master address.
  TUID ImportAdresse(pugi::xml_node element, const TUID& projID, bool newKeys, const TUID& vorgangID);
  TUID FindLieferantAdresse(pugi::xml_node adrFos);
  TUID ImportAdrFOS(pugi::xml_node element);
  void ImportAnschrift(pugi::xml_node element, const TUID& adrID, bool newKeys);
  TUID ImportOrt(pugi::xml_node element);
  // Empty: the contact was skipped (its employee is not in this database).
  TUID ImportKontakt(pugi::xml_node element, const TUID& anschriftID, bool newKeys);
  void ImportProvision(pugi::xml_node element, const TUID& kontaktID);
  void ImportZahlbed(pugi::xml_node element, const TUID& adrID, bool newKeys);
  void ImportWaehrung(pugi::xml_node element, const TUID& adrID, bool newKeys);
  void ImportAdrKondition(pugi::xml_node element, const TUID& adrID, bool newKeys);
  void ImportAdrVK(pugi::xml_node element, const TUID& adrID, bool newKeys);
  void ImportZusVertreter(pugi::xml_node element, const TUID& adrID);

  // Order lines with their articles; an empty order key keeps the line's
  // own VORGANG_ID. A line not stored yet switches to new keys beneath it.
  TUID ImportVorgangszeile(pugi::xml_node element, const TUID& vorgangID, bool newKeys);
  bool VorgangszeileExists(const TUID& vzID);
  TUID ImportArtikel(pugi::xml_node element, const TUID& vzID, bool newKeys);
  void ImportArtKondition(pugi::xml_node element, const TUID& artID, bool newKeys);

  // The quote's own rows.
  void ImportVorgangKondition(pugi::xml_node element, const TUID& vorgangID);
  void ImportNotiz(pugi::xml_node element);
  TUID ImportPlanung(pugi::xml_node element, const TUID& vorgangID);
  void ImportVorgangMwst(pugi::xml_node element, const TUID& vorgangID);

  // Transferred lines (paste, undo) in the caller's transaction; nothing is
  // committed. The block stream of the document, or empty.
  db::TBytes ImportVorgangszeilen(db::TTransaction& transaction, bool newKeys, TVZGrafikIDArray& grafikIDs,
                                  std::string_view xml, const TUID& vorgangID);
  // The same from a file, bzip2-compressed or plain (told by its magic).
  db::TBytes ImportVorgangszeilenFromFile(db::TTransaction& transaction, bool newKeys, TVZGrafikIDArray& grafikIDs,
                                          const std::string& fileName, const TUID& vorgangID);
  // The next free address number of a type in the current transaction
  // (TDMMain.GetNextAdressnummer); empty: none can be drawn.
  std::function<std::string(TDMVorgangExport&, int adrTyp)> NextAdressnummer;

  // ---- shared routines (the table importers use them)
  std::unique_ptr<db::TStatement> OpenQuery(const std::string& sql, const std::vector<std::pair<std::string, db::TValue>>& params,
                                            bool open);
  bool RowExists(const std::string& sql, const std::vector<std::pair<std::string, db::TValue>>& params);
  void Exec(const std::string& sql, const std::vector<std::pair<std::string, db::TValue>>& params);
  TUID NewUID();
  int NextPosOrder(const TUID& vorgangID);
  TUID GetProjectOfOrder(const TUID& vorgangID);
  bool FindWarengruppe(const TUID& id, int& index) const;
  void AddWarengruppe(const TUID& id, const std::string& name, const std::string& readOnly, const std::string& parent,
                      const TUID& rowID);
  // Empty FOS: found by the address key, so suppliers without a code stay apart.
  bool FindLieferantFOS(const std::string& fos, const TUID& adrID, int& index) const;
  void AddLieferantFOS(const TUID& adrID, const std::string& fos);
  db::TTransaction& CurrentTransaction() { return *current_; }
  const TUID& ZielProjID() const { return zielProjID_; }
  const TUID& ZielVorgangID() const { return zielVorgangID_; }
  pugi::xml_document& XML() { return xml_; }
  TVorgangExportDialogs& Dialogs() { return *dialogs_; }

  // Value rules of the import: the child element of a row element, which
  // must be there; plain text (empty: NULL), F, D and B values.
  static pugi::xml_node Column(pugi::xml_node row, const char* name);
  static db::TValue PlainValue(pugi::xml_node row, const char* name);
  static db::TValue FloatValue(pugi::xml_node row, const char* name);
  static db::TValue DateValue(pugi::xml_node row, const char* name);
  static db::TValue BlobValue(pugi::xml_node row, const char* name);

 public:
  struct TTable;  // one table of the format (columns, sub-tables)

 private:
  void WriteRows(const TTable& table, pugi::xml_node parent, const char* byColumn, const std::string& key);
  void WriteReference(pugi::xml_node parent, const char* column, const char* table, const std::string& key);
  void WriteVorgang(pugi::xml_node root, const TUID& vorgangID);
  void ImportKinder(pugi::xml_node vorgang, const TUID& vorgangID, const TUID& zeilenVorgangID, bool notizen,
                    bool progress);
  // The writer's statements, prepared once per module: a quote of 2,000
  // lines runs each of them thousands of times.
  db::TStatement& Cached(const std::string& sql);
  // The rows of a table whose byColumn matches; where: the condition on
  // byColumn with the parameter K (one key or a sub-select of keys).
  struct TFetchedRow;
  std::vector<TFetchedRow> FetchRows(const TTable& table, const char* byColumn, const std::string& where,
                                     const std::string& key, const std::string& tail);
  // The lines' articles, their conditions and texts in one query each.
  void PrefetchLines(const std::string& linesWhere, const std::string& key);
  TUID ImportWarengruppeRow(pugi::xml_node element, int depth);
  TUID ImportTextKategorieRow(pugi::xml_node element, int depth);
  TUID ImportArtikelRow(pugi::xml_node element, const TUID& vzID, bool newKeys, int depth);
  TUID LieferantAusDatei(pugi::xml_node adrRef);
  // A currency of this database (a master currency row), asked once per code.
  bool WaehrungBekannt(const std::string& kuerzel);
  // Lines written with the order's VAT rows and positions held back, and
  // both brought up to date once at the end.
  class TZeilenRuhe;
  void ImportKinderRuhig(pugi::xml_node vorgang, const TUID& vorgangID, const TUID& zeilenVorgangID, bool notizen,
                         bool progress);
  // The row with key in the given columns: update when it exists, else insert.
  void Upsert(const char* table, const TUID& id, const std::vector<std::pair<std::string, db::TValue>>& columns,
              bool insertOnly);

  TVorgangExportDialogs* dialogs_;
  std::unique_ptr<TVorgangExportDialogs> ownDialogs_;
  db::TTransaction IBT;
  db::TTransaction* current_;
  pugi::xml_document xml_;
  TUID zielProjID_, zielVorgangID_;
  std::vector<TWarengruppe> warengruppen_;
  std::vector<TAdr> lieferanten_;
  // rows being written per table, against cycles in PARENT and URSPRUNG
  std::set<std::pair<std::string, std::string>> writing_;
  std::map<std::string, std::unique_ptr<db::TStatement>> statements_;
  struct TPrefetched;
  std::map<std::string, std::shared_ptr<TPrefetched>> prefetched_;  // by "table|column"
  std::map<std::string, int> posOrder_;  // the next P_POS_ORDER per order
  int savepoints_ = 0;
  std::map<std::string, std::string> anschriften_;  // postal addresses written under a new key
  std::set<std::string> waehrungen_;  // currency codes found here
  std::set<std::string> touched_;      // orders that received lines
  std::set<std::string> mwstAktuell_;  // orders whose VAT rows are recalculated
};

}  // namespace kelmoria
