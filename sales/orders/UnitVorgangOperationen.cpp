/*
 * Carries out the operations on whole documents: copy, backup, archive, cancel, planning file
 * export and import, and archiving or converting many at once. Copies go through one stored
 * procedure, a cancellation follows a step list chosen by document kind, and both bulk operations
 * share one worker. Copy, backup and single archive use the module's head transaction, which may
 * already be open, cancelling uses IBTStorno, and the bulk run and the import's clean-up open
 * their own. Errors roll back the transaction before they are passed on or shown.
 */
#include "UnitVorgangOperationen.h"

#include <QString>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "SharedSlots.h"
#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitDMLager.h"
#include "UnitDMBL.h"
#include "UnitDMMain.h"

namespace kelmoria {

namespace {

// Works byte by byte; the cast is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Fills the first "%s" only, so a text with two placeholders needs two nested calls, the inner one
// for the first placeholder. A text without one comes back unchanged.
std::string Ersetze(std::string t, const std::string& wert) {
  const auto p = t.find("%s");
  if (p != std::string::npos) t.replace(p, 2, wert);
  return t;
}

// Only the test trims: text that is not blank is passed on with its outer spaces.
db::TValue KeyOrNull(const std::string& s) {
  return blanks::Trim(s).empty() ? db::TValue() : db::TValue(s);
}

// Binds by position, so the statement must have exactly one "?" and it must stand for the ID.
void Exec(db::TTransaction& t, const std::string& sql, const std::string& id) {
  db::TStatement st(&t, sql);
  st.Param(0).SetString(id);
  st.Execute();
}

// The line triggers' recalculation of VAT rows and positions held back in
// the transaction (on) or done again after every change (off).
void Ruhe(db::TTransaction& t, bool an) {
  // The flag is a Firebird context variable of the transaction: it ends with a commit or rollback,
  // so a failed cancellation cannot leave it set for later work. Setting it to null removes it.
  // The variable d only takes up the function's result.
  db::TStatement st(&t, std::string("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', "
                                    "'VZ_RUHE', ") +
                            (an ? "'1'" : "null") + "); end");
  st.Execute();
}

// Both codes mean that another transaction holds or has changed the row. Ausfuehren turns them
// into a message naming the document and lets other database errors through.
bool IstSperre(const db::EDatabaseError& e) {
  return e.GdsCode() == db::gds::LockConflict || e.GdsCode() == db::gds::UpdateConflict;
}

// The module's list reopened on id, errors of that left to the caller's error.
void NeuLaden(TDMVorgang& v, const std::string& id) {
  // Called inside a catch block just before its rethrow. An exception escaping from here would
  // replace the original error, so it is dropped.
  try {
    v.Refresh(id);
  } catch (...) {
  }
}

}  // namespace

// All three conditions must hold: (true, true, false) gives Komplett, but one line already carried
// over, (true, true, true), gives KopfUndZeilen.
TKopierWeg WaehleKopierWeg(bool neuerVorgang, bool alleAuswaehlen, bool hatFolgezeilen) {
  return neuerVorgang && alleAuswaehlen && !hatFolgezeilen ? TKopierWeg::Komplett : TKopierWeg::KopfUndZeilen;
}

// The order matters. The check for supplier orders comes before any change, and the predecessors
// are reopened while the lines that lead to them still exist. Every list ends with ZeilenLoeschen
// and KopfLoeschen, because the first holds the recalculation back and the second releases it. A
// kind without a case of its own gets no stock reversal.
std::vector<TStornoSchritt> StornoSchritte(int art) {
  using S = TStornoSchritt;
  switch (art) {
    case vaGutschrift:
      return {S::VorgaengerOeffnen, S::GutschriftStorno, S::ZeilenLoeschen, S::KopfLoeschen};
    case vaRechnung:
      return {S::VorgaengerOeffnen, S::RechnungStorno, S::ZeilenLoeschen, S::KopfLoeschen};
    case vaLieferschein:
      return {S::VorgaengerOeffnen, S::LieferscheinStorno, S::ZeilenLoeschen, S::KopfLoeschen};
    case vaBestellungKunde:
      return {S::BestellungPruefen, S::VorgaengerOeffnen, S::BestellungStorno, S::ZeilenLoeschen, S::KopfLoeschen};
    default:
      return {S::VorgaengerOeffnen, S::ZeilenLoeschen, S::KopfLoeschen};
  }
}

// "plan.QVO" becomes "plan.qvos"; "plan.qvos" has another extension and stays as it is.
std::string PlanungsdateiName(const std::string& fileName) {
  std::filesystem::path p(fileName);
  if (Upper(p.extension().string()) == ".QVO") p.replace_extension(".qvos");
  return p.string();
}

bool PlanungsdateiSichern(const std::string& fileName) {
  std::error_code ec;
  // A missing file and a failed test both give false here; the error code tells them apart.
  // Missing means there is nothing to keep and counts as success, a failed test does not.
  if (!std::filesystem::exists(fileName, ec)) return !ec;
  std::filesystem::path sicherung(fileName);
  // "plan.qvos" is kept as "plan.$qvos". Removing an older backup that does not exist is no error,
  // so the first save with a backup gets through as well.
  sicherung.replace_extension(".$qvos");
  std::filesystem::remove(sicherung, ec);
  if (ec) return false;
  std::filesystem::rename(fileName, sicherung, ec);
  return !ec;
}

// Runs in the caller's transaction and leaves the commit to the caller. Kind 0 and a blank project
// or number are handed to the procedure as null. Kopieren and BackupAnlegen take an empty result
// as a sign that the source document is gone.
TUID TVorgangOperationen::CopyVorgangKomplett(db::TTransaction& t, const std::string& projID,
                                              const std::string& vorgangID, int vorgangsart,
                                              const std::string& nummer, bool backup, bool kopiereLager,
                                              bool zeilenfolge) {
  db::TStatement st(&t,
                    "execute procedure P_COPY_VORGANG_KOMPLETT(:PROJ_ID, :VORGANG_ID, :VORGANGSART, :VORGANGSNUMMER, "
                    ":BACKUP, :KOPIERE_LAGER_ID, :ZEILENFOLGE)");
  st.Param("PROJ_ID").SetValue(KeyOrNull(projID));
  st.Param("VORGANG_ID").SetString(vorgangID);
  if (vorgangsart == 0)
    st.Param("VORGANGSART").SetNull();
  else
    st.Param("VORGANGSART").SetInt32(vorgangsart);
  st.Param("VORGANGSNUMMER").SetValue(KeyOrNull(nummer));
  st.Param("BACKUP").SetString(backup ? "J" : "N");
  st.Param("KOPIERE_LAGER_ID").SetString(kopiereLager ? "J" : "N");
  st.Param("ZEILENFOLGE").SetString(zeilenfolge ? "J" : "N");
  st.Execute();
  return TUID(FeldText(st.Field("NEU_VORGANG_ID")));
}

// ------------------------------------------------------------ one document

bool TVorgangOperationen::KopierenErlaubt() const {
  const TVorgangKopf* k = v_.Current();
  return k && k->ARCHIV != "J" && k->VORGANGSART == vaAngebot;
}

TUID TVorgangOperationen::Kopieren() {
  if (!KopierenErlaubt()) return {};
  // Copied by value, because the ID and the project are still needed after the list has been
  // reopened.
  const TVorgangKopf quelle = *v_.Current();
  // Only a suggestion: the dialog changes it in place, and the trimmed result is what the copy
  // gets.
  std::string nummer = dm_.GetNextVorgangsnummer(vaAngebot);
  if (!v_.Dialogs().InputQuery(_("Vorgang kopieren..."), _("Geben Sie hier die neue Vorgangsnummer ein:"), nummer))
    return {};
  nummer = blanks::Trim(nummer);
  if (nummer.empty()) throw std::runtime_error(_("Die Eingabe darf nicht leer sein!"));
  TWaitCursor wait(v_.Dialogs());
  try {
    // The head transaction may already be running. Whatever it holds then is committed or rolled
    // back together with the copy.
    if (!v_.IBT.Active()) v_.IBT.Start();
    const TUID neu = CopyVorgangKomplett(v_.IBT, "", quelle.ID.str(), vaAngebot, nummer, false, false, false);
    if (neu.empty()) throw std::runtime_error(_("Der Vorgang ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."));
    v_.IBT.Commit();
    // The copy is committed by now. A failing log entry is dropped here, since the outer handler
    // would report the whole copy as failed.
    try {
      dm_.InsertProjektLog(2, quelle.PROJ_ID, neu);
    } catch (...) {
    }
    v_.Refresh(neu.str());
    return neu;
  } catch (...) {
    if (v_.IBT.Active()) v_.IBT.Rollback();
    NeuLaden(v_, quelle.ID.str());
    throw;
  }
}

TUID TVorgangOperationen::BackupAnlegen() {
  if (!v_.HatDatensatz() || !v_.CheckBearbeiter()) return {};
  const TVorgangKopf quelle = *v_.Current();
  TWaitCursor wait(v_.Dialogs());
  try {
    if (!v_.IBT.Active()) v_.IBT.Start();
    // Unlike Kopieren this passes neither kind nor number (0 and blank become null) and sets all
    // three flags. The list is then reopened on the source, not on the backup.
    const TUID neu = CopyVorgangKomplett(v_.IBT, "", quelle.ID.str(), 0, "", true, true, true);
    if (neu.empty()) throw std::runtime_error(_("Der Vorgang ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."));
    v_.IBT.Commit();
    v_.Refresh(quelle.ID.str());
    return neu;
  } catch (...) {
    if (v_.IBT.Active()) v_.IBT.Rollback();
    NeuLaden(v_, quelle.ID.str());
    throw;
  }
}

bool TVorgangOperationen::Archivieren() {
  const TVorgangKopf* k = v_.Current();
  if (!k) return false;
  if (v_.IstRechnung() && !v_.IstGedruckt()) {
    v_.Dialogs().Error(_("Rechnung wurde noch nicht gedruckt. Archivieren ist nicht möglich. Bitte die Rechnung über "
                         "die Vorgangsliste ausdrucken."));
    return false;
  }
  if (!v_.CheckBearbeiter()) return false;
  if (!v_.Dialogs().Confirm(_("Sind Sie sicher, dass Sie den aktuellen Vorgang archivieren wollen? Archivierte Vorgänge "
                              "können nicht mehr bearbeitet werden! Vorgang archivieren?")))
    return false;
  // Taken before the refresh, so that neither the reopening nor the error path depends on the
  // pointer k.
  const TUID id = k->ID;
  try {
    if (!v_.IBT.Active()) v_.IBT.Start();
    db::TStatement st(&v_.IBT, "update T_VORGANG set ARCHIV='J' where ID=:ID");
    st.Param("ID").SetString(id.str());
    st.Execute();
    // No row hit means the document was deleted in the meantime. Throwing leads to the rollback
    // and a reopened list instead of a commit that archived nothing.
    if (st.RowsAffected() == 0)
      throw std::runtime_error(_("Der Vorgang ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."));
    v_.IBT.Commit();
    v_.Refresh(id.str());
    return true;
  } catch (...) {
    if (v_.IBT.Active()) v_.IBT.Rollback();
    NeuLaden(v_, id.str());
    throw;
  }
}

bool TVorgangOperationen::StornierenAktuell() {
  const TVorgangKopf* k = v_.Current();
  if (!k) return false;
  // Stornieren takes its texts by reference, so they come from a copy that does not depend on the
  // module's current row.
  const TVorgangKopf kopf = *k;
  const bool ok = Stornieren(kopf.ID.str(), kopf.PROJ_ID.str(), kopf.TITEL, kopf.MATCHCODE, kopf.VORGANGSNUMMER,
                             kopf.VORGANGSART);
  // The document is gone, so there is no ID to go back to.
  if (ok) v_.Refresh("");
  return ok;
}

bool TVorgangOperationen::Stornieren(const std::string& vorgangID, const std::string& projID,
                                     const std::string& titel, const std::string& matchcode,
                                     const std::string& nummer, int art) {
  // A document whose lines were carried over must stay while its successor exists, so the chain is
  // cancelled from its end backwards.
  if (v_.HatFolgezeilen(vorgangID)) {
    v_.Dialogs().Error(_("Es gibt noch Folgevorgänge! Der aktuelle Vorgang kann nicht storniert werden, da er bereits "
                         "in einen anderen Vorgang gewandelt wurde. Stornieren Sie zuerst diesen Vorgang!"));
    return false;
  }
  if (!v_.CheckBearbeiter()) return false;
  if (!v_.Dialogs().Confirm(_("Möchten Sie den Vorgang wirklich stornieren?"))) return false;
  db::TTransaction& t = v_.IBTStorno;
  TWaitCursor wait(v_.Dialogs());
  try {
    t.Start();
    {
      // The deletes below would simply hit no row for a missing document, and the journal would
      // still record a cancellation.
      db::TStatement st(&t, "select 1 from T_VORGANG where ID=:ID");
      st.Param("ID").SetString(vorgangID);
      if (!st.Open())
        throw std::runtime_error(_("Der Vorgang ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."));
    }
    for (TStornoSchritt s : StornoSchritte(art)) {
      switch (s) {
        case TStornoSchritt::BestellungPruefen: {
          TDMBL bl(dm_);
          // A refusal is no error: the transaction is rolled back here and the method returns, so
          // the message about a failed cancellation does not appear. As the first step of its list
          // it has nothing to undo.
          if (bl.HatBestellungen(&t, vorgangID)) {
            t.Rollback();
            v_.Dialogs().Error(_("Mindestens ein Artikel aus dem Vorgang ist beim Lieferanten bestellt. Stornieren Sie "
                                 "erst die Bestellung beim Lieferanten."));
            return false;
          }
          break;
        }
        case TStornoSchritt::VorgaengerOeffnen:
        {
          // Reopens the document itself and those its lines came from. A line's ZEILENFOLGE holds
          // the ID of its source line: if a line of this document has ZEILENFOLGE 'A1', line 'A1'
          // is found as q and its document set back to 'N'. After ZeilenLoeschen the join would
          // find nothing.
          db::TStatement st(&t,
                            "update T_VORGANG set ARCHIV='N' where ARCHIV <> 'N' and (ID = ? or ID in (select "
                            "q.VORGANG_ID from T_VORGANGSZEILEN q join T_VORGANGSZEILEN z on z.ZEILENFOLGE = q.ID "
                            "where z.VORGANG_ID = ?))");
          st.Param(0).SetString(vorgangID);
          st.Param(1).SetString(vorgangID);
          st.Execute();
          break;
        }
        case TStornoSchritt::GutschriftStorno:
          TDMLager(dm_).GutschriftStornieren(&t, vorgangID);
          break;
        case TStornoSchritt::RechnungStorno:
          TDMLager(dm_).RechnungStornieren(&t, vorgangID);
          break;
        case TStornoSchritt::LieferscheinStorno:
          TDMLager(dm_).LieferscheinStornieren(&t, vorgangID);
          break;
        case TStornoSchritt::BestellungStorno: {
          TDMBL bl(dm_);
          bl.LagerStornieren(&t, vorgangID, v_.IstEigeneAdresse(&t, vorgangID));
          v_.Dialogs().Information(_("Artikel die bereits auf das Kundenlager gebucht worden sind, sowie gelieferte "
                                     "Mengen (Wareneingang) wurden zurück auf das Stammlager gebucht."));
          break;
        }
        case TStornoSchritt::ZeilenLoeschen:
          // the head goes too: nothing to recalculate for each line
          Ruhe(t, true);
          Exec(t, "delete from T_VORGANGSZEILEN where VORGANG_ID=?", vorgangID);
          break;
        case TStornoSchritt::KopfLoeschen:
          Exec(t, "delete from T_VORGANG_MWST where VORGANG_ID=?", vorgangID);
          Exec(t, "delete from T_VORGANG where ID=?", vorgangID);
          // the document's own copies of its customer and contacts go with it
          Exec(t, "delete from T_ADR where VORGANG_ID=?", vorgangID);
          // Released only here, so the hold that ZeilenLoeschen set also covers the removal of the
          // head.
          Ruhe(t, false);
          break;
      }
    }
    // Written in the same transaction, so the journal entry exists only if the removal is
    // committed. The project log follows after the commit, and its failure is ignored.
    dm_.InsertStornoJournal(nummer, matchcode, titel, &t);
    t.Commit();
    try {
      dm_.InsertProjektLog(4, projID, vorgangID);
    } catch (...) {
    }
    return true;
  } catch (...) {
    if (t.Active()) t.Rollback();
    v_.Dialogs().Error(_("Fehler beim stornieren!"));
    throw;
  }
}

std::string TVorgangOperationen::ExportToFile(const std::string& fileName, const TDokumentSchreiber& schreiben) {
  const TVorgangKopf* k = v_.Current();
  if (!k || !schreiben || fileName.empty()) return {};
  const std::string name = PlanungsdateiName(fileName);
  const std::filesystem::path ordner = std::filesystem::path(name).parent_path();
  std::error_code ec;
  // A bare file name has no folder part and skips this test. The test comes before the backup, so
  // a wrong folder is reported as such.
  if (!ordner.empty() && !std::filesystem::is_directory(ordner, ec))
    throw std::runtime_error(Ersetze(_("Die Planungsdatei %s kann nicht geschrieben werden."), name));
  // A failed backup only informs the user; the writer runs all the same.
  if (!PlanungsdateiSichern(name))
    v_.Dialogs().Information(_("Fehler beim Erstellen der Sicherungsdatei. Es wird trotzdem versucht die Originaldatei "
                               "zu speichern."));
  TWaitCursor wait(v_.Dialogs());
  // the writer reads in a transaction of its own: what this module holds
  // uncommitted is not in the file
  return schreiben(k->ID, name) ? name : std::string();
}

bool IstPlanungsdatei(const std::string& fileName) {
  return QString::fromStdString(std::filesystem::path(fileName).extension().string()).toUpper() == ".QVO";
}

TUID ImportPlanungsdatei(TDMMain& dm, TVorgangDialogs& dialogs, const std::string& fileName,
                         const std::function<TUID()>& neuerVorgang, const std::function<TUID()>& planungsVorgang,
                         const qvo::TqvoPlanungFactory& planung) {
  // Without a configuration the import counts as the sales mode and uses the wizard.
  const bool nurPlanung = qvoConfig && qvoConfig->ForceSalesLight;
  const std::function<TUID()>& anlegen = nurPlanung ? planungsVorgang : neuerVorgang;
  if (fileName.empty() || !anlegen) return {};
  const std::string name = std::filesystem::path(fileName).filename().string();
  int vorhanden = 0;
  {
    db::TTransaction t(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false, 0, true});
    t.Start();
    db::TStatement st(&t, "select count(ID) from T_VORGANG where MATCHCODE=:MATCHCODE");
    // Compared by the first 30 characters, so two files whose names differ only after that count
    // as the same. Cutting the QString rather than the byte string keeps an umlaut from being
    // split.
    st.Param("MATCHCODE").SetString(QString::fromStdString(name).left(30).toStdString());
    if (st.Open()) vorhanden = st.Field(0).AsInt32();
    t.Commit();
  }
  // Asked after the counting transaction has ended and before a document is created, so a refusal
  // leaves nothing to remove.
  if (vorhanden > 0 &&
      !dialogs.ConfirmYesNoAbort(Ersetze(_("Eine Planung mit der Bezeichnung %s ist bereits vorhanden. Möchten Sie die "
                                           "Planung "
                                 "dennoch importieren?"),
                               name)))
    return {};
  TUID vorgangID = anlegen();
  if (blanks::Trim(vorgangID.str()).empty()) return {};
  TWaitCursor wait(dialogs);
  try {
    TDMImportqvo import(dm, planung ? planung() : nullptr);
    import.ImportDatei(fileName, vorgangID);
  } catch (const std::exception& e) {
    // nothing of the file stays: the new document goes again. The main
    // module removes the working document of the planning-only mode, but
    // quietly and only there; what it left (or the wizard's document in the
    // sales mode) goes here, and a failure of that is shown.
    if (nurPlanung) dm.DeleteVorgang(vorgangID.str());
    // Runs in both modes. Where DeleteVorgang has already removed the rows, the deletes simply hit
    // none.
    db::TTransaction t(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false});
    try {
      t.Start();
      // the head first: its lines follow by the cascade without a recalculation
      // per line; then its own copy of the customer and contacts
      for (const char* sql : {"delete from T_VORGANG_MWST where VORGANG_ID=:ID",
                              "delete from T_VORGANG_KONDITIONEN where VORGANG_ID=:ID", "delete from T_VORGANG where ID=:ID",
                              "delete from T_ADR where VORGANG_ID=:ID"}) {
        db::TStatement st(&t, sql);
        st.Param("ID").SetString(vorgangID.str());
        st.Execute();
      }
      t.Commit();
    } catch (const std::exception& d) {
      // The clean-up itself failed, so parts of the new document may remain. The user sees both
      // messages, the import's first and then this one.
      if (t.Active()) t.Rollback();
      dialogs.Error(_("Fehler beim Laden der qvo-Datei.") + "\n\r" + e.what() + "\n\r" + d.what());
      return {};
    }
    dialogs.Error(_("Fehler beim Laden der qvo-Datei.") + "\n\r" + e.what());
    return {};
  }
  return vorgangID;
}

// ------------------------------------------------------------ several documents

bool TVorgangOperationen::ArchivierenZulaessig(const TVorgangKopf& k) {
  if (k.ARCHIV != "N" || k.BACKUP_STATUS != 0) return false;
  // Only invoices depend on the status: one with status 2 is refused, a quote with status 2 is
  // accepted. Status 4 is also what Ausfuehren gives a converted document.
  return k.VORGANGSART != vaRechnung || k.VORGANGSSTATUS == 3 || k.VORGANGSSTATUS == 4;
}

bool TVorgangOperationen::WandelnZulaessig(const TVorgangKopf& k) {
  if (k.ARCHIV != "N" || k.BACKUP_STATUS != 0) return false;
  // Only an address type of 0 excludes the document; one without a type is admitted.
  if (k.ADR_TYP && *k.ADR_TYP == 0) return false;
  return !v_.HatFolgezeilen(k.ID.str());
}

std::vector<TMultiZeile> TVorgangOperationen::FillFromVorgangsliste(bool wandeln) {
  std::vector<TMultiZeile> rows;
  v_.AllesLaden();  // every shown document, not only the first screen
  for (const auto& k : v_.Liste()) {
    if (!(wandeln ? WandelnZulaessig(k) : ArchivierenZulaessig(k))) continue;
    // Selected keeps its default of true, so each offered row starts out chosen.
    TMultiZeile z;
    z.VORGANGSART = k.VORGANGSART;
    z.NUMMER = k.VORGANGSNUMMER;
    z.MATCHCODE = k.MATCHCODE;
    z.KUNDENNUMMER = k.ADRESSNUMMER;
    z.KUNDENMATCHCODE = k.MATCHCODE1;
    z.DATUM = k.DATUM;
    z.ID = k.ID;
    z.PROJ_ID = k.PROJ_ID;
    rows.push_back(std::move(z));
  }
  return rows;
}

std::vector<TUID> TVorgangOperationen::AlleArchivieren(const std::vector<TMultiZeile>& zeilen) {
  // The target kind 0 is a filler that Ausfuehren does not use when archiving.
  return Ausfuehren(zeilen, 0, false);
}

std::vector<TUID> TVorgangOperationen::AlleWandeln(const std::vector<TMultiZeile>& zeilen, int zielArt) {
  // The kinds are numbered from vaGutschrift up to vaAngebot; a number outside that range counts
  // as no choice.
  if (zielArt > vaAngebot || zielArt < vaGutschrift) throw std::runtime_error(_("Bitte wählen Sie eine Vorgangsart."));
  return Ausfuehren(zeilen, zielArt, true);
}

// All or nothing: each selected row is read again, checked and changed in one transaction, and the
// first failure takes back the rows before it. The result lists the new documents in row order and
// stays empty when archiving.
std::vector<TUID> TVorgangOperationen::Ausfuehren(const std::vector<TMultiZeile>& zeilen, int zielArt, bool wandeln) {
  std::vector<TUID> neu;
  db::TTransactionParams p;
  // A snapshot: the whole run sees the data as of its start. Without waiting, a row locked by
  // someone else raises a conflict at once instead of blocking the program.
  p.Isolation = db::TIsolation::Concurrency;
  p.Wait = false;
  db::TTransaction t(&dm_.IBDatabase1, p);
  TWaitCursor wait(v_.Dialogs());
  const std::string ich = qvoConfig ? std::string(qvoConfig->AktUser) : std::string();
  t.Start();
  try {
    for (const auto& z : zeilen) {
      if (!z.Selected) continue;
      // the state as it is now, not as listed: the same rules as for one document
      TVorgangKopf k;
      std::string bearbeiter;
      {
        // The left join keeps a document whose customer address is missing; its ADR_TYP is then
        // null and stays unset in k. Only the fields that the checks below read are filled.
        db::TStatement st(&t,
                          "select v.VORGANGSART, v.VORGANGSSTATUS, v.ARCHIV, v.BACKUP_STATUS, v.BEARBEITER, "
                          "a.ADR_TYP from T_VORGANG v left join T_ADR a on a.ID = v.KUNDEN_ID where v.ID = :ID");
        st.Param("ID").SetString(z.ID.str());
        if (!st.Open())
          throw std::runtime_error(Ersetze(
              _("Der Vorgang %s ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."), z.NUMMER));
        k.ID = z.ID;
        k.VORGANGSART = st.Field(0).AsInt32();
        k.VORGANGSSTATUS = st.Field(1).AsInt32();
        k.ARCHIV = FeldText(st.Field(2));
        k.BACKUP_STATUS = st.Field(3).AsInt32();
        bearbeiter = FeldText(st.Field(4));
        if (!st.Field(5).IsNull()) k.ADR_TYP = st.Field(5).AsInt32();
      }
      // Being registered as the editor oneself is no obstacle. Without a configuration the own
      // name is empty, and a document with an editor is refused.
      if (!bearbeiter.empty() && bearbeiter != ich)
        throw std::runtime_error(Ersetze(Ersetze(_("Der Vorgang %s wird von einem anderen Benutzer bearbeitet "
                                                   "(Bearbeiter: \"%s\"). Es wurde nichts geändert."),
                                                 z.NUMMER),
                                         bearbeiter));
      const bool zulaessig = wandeln ? WandelnZulaessig(k) : ArchivierenZulaessig(k);
      if (!zulaessig)
        throw std::runtime_error(Ersetze(
            _("Der Vorgang %s kann nicht mehr bearbeitet werden. Bitte aktualisieren Sie die Liste."), z.NUMMER));
      // Tested for each row, since the selected documents can be of different kinds while the
      // target is the same for all.
      if (wandeln && !TDMVorgang::WandelnErlaubt(k.VORGANGSART, zielArt))
        throw std::runtime_error(_("Eine Rechnung kann nur in eine Gutschrift gewandelt werden."));
      try {
        if (wandeln) {
          const std::string nummer = dm_.GetNextVorgangsnummerInTransaction(zielArt, &t);
          // The copy, the source's new status and the log entries all go through t, so a failure
          // in a later row undoes them too.
          const TUID id = CopyVorgangKomplett(t, z.PROJ_ID.str(), z.ID.str(), zielArt, nummer, false, true, true);
          db::TStatement st(&t, "update T_VORGANG set ARCHIV='J', VORGANGSSTATUS=:VORGANGSSTATUS where ID=:ID");
          st.Param("VORGANGSSTATUS").SetInt32(4);
          st.Param("ID").SetString(z.ID.str());
          st.Execute();
          // Entry 5 is logged on the source and entry 2 on the new document, the same number
          // Kopieren uses for its copy.
          dm_.InsertProjektLogInTransaction(5, z.PROJ_ID, z.ID, &t);
          dm_.InsertProjektLogInTransaction(2, z.PROJ_ID, id, &t);
          neu.push_back(id);
        } else {
          Exec(t, "update T_VORGANG set ARCHIV = 'J' where ID = ?", z.ID.str());
          dm_.InsertProjektLogInTransaction(3, z.PROJ_ID, z.ID, &t);
        }
      } catch (const db::EDatabaseError& e) {
        // Only conflicts with other users get the friendlier text. Either way the exception
        // reaches the outer handler, which rolls back the whole run.
        if (!IstSperre(e)) throw;
        throw std::runtime_error(Ersetze(
            _("Der Vorgang %s wird gerade von einem anderen Benutzer geändert. Es wurde nichts geändert."), z.NUMMER));
      }
    }
    t.Commit();
  } catch (...) {
    if (t.Active()) t.Rollback();
    throw;
  }
  return neu;
}

}  // namespace kelmoria
