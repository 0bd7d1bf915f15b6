#pragma once
// What the document list and the editor do with a whole document: copy a
// quote, back it up, archive it, cancel it, write it as a planning file,
// and archive or convert several documents in one transaction. Every
// operation acts on the current head of the given document module, runs in
// its head transaction (cancelling: in its own) and ends with a commit or a
// rollback; the module's list is reopened afterwards.

#include <functional>
#include <string>
#include <vector>

#include "UnitDMImportqvo.h"
#include "UnitDMVorgang.h"

namespace kelmoria {

class TDMMain;

// How a converted document is copied: the whole document at once, or the
// head alone followed by the chosen lines one by one.
enum class TKopierWeg { Komplett, KopfUndZeilen };
// Whole-document copy only for a new document with every line chosen while
// no line has been carried over yet.
TKopierWeg WaehleKopierWeg(bool neuerVorgang, bool alleAuswaehlen, bool hatFolgezeilen);

// The steps a cancellation runs, in order.
enum class TStornoSchritt {
  BestellungPruefen,  // refused while supplier orders exist
  VorgaengerOeffnen,
  GutschriftStorno,
  RechnungStorno,
  LieferscheinStorno,
  BestellungStorno,  // stock reversal of the purchasing module
  ZeilenLoeschen,
  KopfLoeschen,
};
std::vector<TStornoSchritt> StornoSchritte(int vorgangsart);

// The name a planning file is written under: ".QVO" (any case) becomes ".qvos".
std::string PlanungsdateiName(const std::string& fileName);
// An existing file of that name is kept as ".$qvos" (an older one replaced);
// false when that failed.
bool PlanungsdateiSichern(const std::string& fileName);

// An older planning file: its extension is ".qvo" in any case.
bool IstPlanungsdatei(const std::string& fileName);
// The older planning file read into a new document, after the question
// when a document named like the file exists. The new document comes from
// planungsVorgang in the planning-only mode (the account's new working
// document), else from neuerVorgang (the creation wizard); either gives
// an empty ID when cancelled. The new document's ID, empty when nothing was
// imported; a failed import removes the new document again and shows why.
TUID ImportPlanungsdatei(TDMMain& dm, TVorgangDialogs& dialogs, const std::string& fileName,
                         const std::function<TUID()>& neuerVorgang, const std::function<TUID()>& planungsVorgang,
                         const qvo::TqvoPlanungFactory& planung);

// One document offered by the archive-all and convert-all dialogs.
struct TMultiZeile {
  bool Selected = true;
  int VORGANGSART = 0;
  std::string NUMMER, MATCHCODE, KUNDENNUMMER, KUNDENMATCHCODE;
  TDateTime DATUM;
  TUID ID, PROJ_ID;
};

class TVorgangOperationen {
 public:
  TVorgangOperationen(TDMMain& dm, TDMVorgang& vorgang) : dm_(dm), v_(vorgang) {}

  // The quote copied under a number the user confirms; the copy's ID, empty
  // when not offered or cancelled.
  bool KopierenErlaubt() const;
  TUID Kopieren();
  // A backup copy of the current document (lock test first).
  TUID BackupAnlegen();
  // After the question; invoices only when printed. True when archived.
  bool Archivieren();
  // Cancels (removes) the document; true when done.
  bool Stornieren(const std::string& vorgangID, const std::string& projID, const std::string& titel,
                  const std::string& matchcode, const std::string& nummer, int vorgangsart);
  bool StornierenAktuell();
  // The current document as a planning file: ".qvo" becomes ".qvos", an
  // existing file is kept as ".$qvos", then the writer (the order
  // exchange's document export, which reports its own failures) writes the
  // whole document. The file name written, empty when nothing was written.
  using TDokumentSchreiber = std::function<bool(const TUID& vorgangID, const std::string& fileName)>;
  std::string ExportToFile(const std::string& fileName, const TDokumentSchreiber& schreiben);

  // ---- several documents
  // Offered for archiving: not archived, and an invoice only when printed.
  static bool ArchivierenZulaessig(const TVorgangKopf& k);
  // Offered for converting: not archived, no stock order, no line carried
  // over yet, and no invoice (an invoice goes into a credit note alone).
  bool WandelnZulaessig(const TVorgangKopf& k);
  // The module's documents as listed, those the dialog offers.
  std::vector<TMultiZeile> FillFromVorgangsliste(bool wandeln);
  // Every selected row archived (or converted into zielArt and archived with
  // status 4) in one transaction. A document held by another user, missing
  // or no longer admitted stops the whole run: everything is rolled back
  // and the German message thrown. Returns the new documents' IDs.
  std::vector<TUID> AlleArchivieren(const std::vector<TMultiZeile>& zeilen);
  std::vector<TUID> AlleWandeln(const std::vector<TMultiZeile>& zeilen, int zielArt);

  // The procedure wrapper (ZEILENFOLGE, KOPIERE_LAGER_ID, BACKUP as flags).
  static TUID CopyVorgangKomplett(db::TTransaction& t, const std::string& projID, const std::string& vorgangID,
                                  int vorgangsart, const std::string& nummer, bool backup, bool kopiereLager,
                                  bool zeilenfolge);

 private:
  std::vector<TUID> Ausfuehren(const std::vector<TMultiZeile>& zeilen, int zielArt, bool wandeln);
  TDMMain& dm_;
  TDMVorgang& v_;
};

}  // namespace kelmoria
