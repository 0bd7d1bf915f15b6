/*
 * Copies master and document records through stored procedures, writes project log and
 * cancellation journal rows, and searches the chain of preceding documents. The free functions do
 * the work; the TDMMain methods at the end only forward to them. They share dm.IBTransaction1, and
 * who ends it differs: the plain copies and InsertProjektLog commit even after a failure, the
 * predecessor lookups roll back, and the article copies with a follow-up step commit only once
 * that step has succeeded. InsertProjektLogInTransaction, InsertStornoJournal and FindVorgaenger
 * leave the transaction to their caller.
 */
#include "UnitDMKopien.h"

#include "UnitBlanks.h"
#include <chrono>

#include "UnitDMMain.h"
#include "Translation.h"
#include "UnitMessages.h"

namespace kelmoria {

namespace {

// Lets optional keys travel as plain strings: an empty one becomes a default TValue instead of an
// empty text.
db::TValue KeyOrNull(const std::string& key) { return key.empty() ? db::TValue{} : db::TValue{key}; }

using blanks::TrimRight;

// One copy procedure; an active IBTransaction1 is committed at the end, also after a failure.
TUID Copy(TDMMain& dm, const char* procedure, const char* output, const std::vector<db::TValue>& inputs,
          db::TTransaction* transaction) {
  TUID result;
  try {
    // Without a caller's transaction the copy runs in IBTransaction1, started here. A caller that
    // passes IBTransaction1 itself must expect it to be committed on return.
    db::TTransaction* t = transaction;
    if (!t) {
      t = &dm.IBTransaction1;
      TDMMain::StartTransaction(t);
    }
    // sp lives only inside the try block, so it is gone before the commit below.
    auto sp = dm.ExecStoredProc(t, procedure, inputs);
    result = TrimRight(sp->Field(output).AsString());
  } catch (...) {
    if (dm.IBTransaction1.Active()) dm.IBTransaction1.Commit();
    throw;
  }
  // Tested first because with a transaction of the caller's own IBTransaction1 may not be running;
  // the caller's transaction stays open.
  if (dm.IBTransaction1.Active()) dm.IBTransaction1.Commit();
  return result;
}

}  // namespace

// A date value of 0 counts as "no date" and comes back as nullopt; the two getters for the
// delivery date follow the same rule.
std::optional<TDateTime> TVorgangBase::GetDatumAsVariant() const {
  return Datum.Value() == 0 ? std::nullopt : std::optional<TDateTime>(Datum);
}
std::optional<TDateTime> TVorgangBase::GetLieferterminAsVariant() const {
  return Liefertermin.Value() == 0 ? std::nullopt : std::optional<TDateTime>(Liefertermin);
}
std::optional<int> TVorgangBase::GetLieferwocheAsVariant() const {
  return Liefertermin.Value() == 0 ? std::nullopt : std::optional<int>(IsoWeekOf(Liefertermin));
}

// ISO 8601 week number, 1 to 53. Friday 2021-01-01 has its Thursday on 2020-12-31, 365 days after
// 1 January 2020; 365 / 7 + 1 gives week 53. Monday 2024-12-30 has its Thursday on 2025-01-02, one
// day after 1 January, so it is week 1.
int IsoWeekOf(TDateTime date) {
  using namespace std::chrono;
  sys_days d = date.ToSysDays();
  // The week belongs to the year of its Thursday.
  unsigned wd = weekday(d).iso_encoding();  // Monday 1 .. Sunday 7
  // The cast keeps the offset signed: it runs from +3 on Monday to -3 on Sunday, and unsigned
  // arithmetic would wrap from Friday on.
  sys_days thursday = d + days(4 - static_cast<int>(wd));
  year y = year_month_day(thursday).year();
  sys_days jan1 = sys_days(y / January / 1);
  return static_cast<int>((thursday - jan1).count() / 7 + 1);
}

// The inputs carry no names, so their order in the list matters. The key of the source goes in
// unchanged, while the optional keys pass through KeyOrNull; the other three copies are built the
// same way.
TUID CopyArtikel(TDMMain& dm, const std::string& artikelID, const std::string& neuParent, db::TTransaction* t) {
  return Copy(dm, "P_COPY_ART_KOMPLETT", "NEU_ART_ID", {artikelID, KeyOrNull(neuParent)}, t);
}
TUID CopyAdresse(TDMMain& dm, const std::string& adresseID, const std::string& projektID, const std::string& vorgangID,
                 db::TTransaction* t) {
  return Copy(dm, "P_COPY_ADRESSEN", "NEU_ADR_ID", {adresseID, KeyOrNull(projektID), KeyOrNull(vorgangID)}, t);
}
TUID CopyKontakt(TDMMain& dm, const std::string& kontaktID, const std::string& projektID, const std::string& vorgangID,
                 db::TTransaction* t) {
  return Copy(dm, "P_COPY_ADR_KONTAKT1", "NEU_KONTAKT_ID", {kontaktID, KeyOrNull(projektID), KeyOrNull(vorgangID)}, t);
}
TUID CopyText(TDMMain& dm, const std::string& textID, const std::string& vorgangID, const std::string& zeileID,
              db::TTransaction* t) {
  return Copy(dm, "P_COPY_TXT", "NEU_TXT_ID", {textID, KeyOrNull(vorgangID), KeyOrNull(zeileID)}, t);
}

namespace {

// A missing configuration counts as "off", so the article copies below then go ahead.
bool Planungsmodus() { return qvoConfig && qvoConfig->ForceSalesLight; }

// A copy through P_COPY_ART_KOMPLETT or P_COPY_ART_VZ_TO_STAMM (key, no parent) in IBTransaction1.
TUID CopyToStamm(TDMMain& dm, const char* procedure, const std::string& artikelID) {
  // Unlike Copy, this neither starts nor commits the transaction: the caller has to start it and
  // can still check or change the new row before anything becomes permanent.
  auto sp = dm.ExecStoredProc(&dm.IBTransaction1, procedure, {artikelID, db::TValue{}});
  return TUID(TrimRight(sp->Field("NEU_ART_ID").AsString()));
}

// A copy of a missing article would answer a key without a row: refused.
void Update(TDMMain& dm, const char* sql, const std::string& id, const db::TBytes* blob = nullptr) {
  // The SQL must contain :ID, and :ARTIKEL_BIN exactly when a blob is passed. Anything but one
  // affected row throws, which sends the calling copy into its failure path before its commit.
  db::TStatement s(&dm.IBTransaction1, sql);
  if (blob) s.Param("ARTIKEL_BIN").SetBytes(*blob);
  s.Param("ID").SetString(id);
  s.Execute();
  if (s.RowsAffected() != 1) throw db::EDatabaseError("Der kopierte Artikel fehlt.");
}

}  // namespace

// Answers an empty key for an empty input, in planning mode and after a failure, without throwing
// in the last case; callers have to test the result.
TUID CopyArtikelAlsKopie(TDMMain& dm, const std::string& artikelID) {
  if (artikelID.empty() || Planungsmodus()) return {};
  try {
    TDMMain::StartTransaction(&dm.IBTransaction1);
    TUID neu = CopyToStamm(dm, "P_COPY_ART_KOMPLETT", artikelID);
    // Runs in the same transaction as the copy, so the new article never gets committed without
    // its changed short text and cleared URSPRUNG.
    Update(dm, "update T_ART set URSPRUNG=NULL, KURZTEXT=KURZTEXT || ' KOPIE' where ID=:ID", neu.str());
    dm.IBTransaction1.Commit();
    return neu;
  } catch (...) {
    // Ending the transaction can throw as well; that is swallowed so the caller still receives the
    // empty key.
    try {
      TDMMain::EndTransaction(&dm.IBTransaction1, false);
    } catch (...) {
    }
    return {};
  }
}

void CopyArtikelVZToStamm(TDMMain& dm, const std::string& artikelID, const db::TBytes& grafik) {
  if (Planungsmodus()) return;
  try {
    TDMMain::StartTransaction(&dm.IBTransaction1);
    TUID neu = CopyToStamm(dm, "P_COPY_ART_VZ_TO_STAMM", artikelID);
    // Both branches prove that the copied row exists: with a graphic through the affected row
    // count of the update, without one through a select. An empty grafik therefore leaves
    // ARTIKEL_BIN as the procedure set it.
    if (!grafik.empty()) {
      Update(dm, "update T_ART set ARTIKEL_BIN=:ARTIKEL_BIN where ID=:ID", neu.str(), &grafik);
    } else {
      db::TStatement s(&dm.IBTransaction1, "select 1 from T_ART where ID=:ID");
      s.Param("ID").SetString(neu.str());
      if (!s.Open()) throw db::EDatabaseError("Der kopierte Artikel fehlt.");
    }
    dm.IBTransaction1.Commit();
  } catch (...) {
    try {
      TDMMain::EndTransaction(&dm.IBTransaction1, false);
    } catch (...) {
    }
    dm.UI().ShowError(_("Fehler beim Kopieren des Artikels in einen Stammdatenartikel."));
    return;
  }
  // Placed after the try block, so the success message appears only after the commit and a problem
  // in showing it cannot lead to the error path.
  dm.UI().ShowInformation(_("Stammdatenartikel angelegt."));
}

void BestellwesenBereinigen(TDMMain& dm) {
  auto& t = dm.IBTransaction1;
  // Started outside the try block: if the start itself fails, the exception leaves directly and
  // EndTransaction is not called.
  TDMMain::StartTransaction(&t);
  try {
    // There is no where clause, so all rows of T_BESTELL_LAGER are set. The update shares its
    // transaction with the log row below, and both become permanent with the one commit.
    t.Database()->ExecuteImmediate("update T_BESTELL_LAGER set BEM=ZBM, GEM=ZBM, ZLM=ZBM, LAM=0", &t);
    InsertStornoJournal(dm, "BESTELLWESEN", "", "Bestellwesen wurde bereinigt", &t);
    db::TStatement s(&t, "insert into T_PROJ_LOG (AKTION, BENUTZER, ZEITPUNKT) values (:AKTION, :BENUTZER, :ZEITPUNKT)");
    s.Param("AKTION").SetString("Bestellwesen - Clear");
    s.Param("BENUTZER").SetString(qvoConfig->AktUser.str());
    s.Param("ZEITPUNKT").SetDateTime(TDateTime::Now());
    s.Execute();
    t.Commit();
  } catch (...) {
    TDMMain::EndTransaction(&t, false);
    throw;
  }
}

// Builds the AKTION text from a prefix and the action. The document key wins over the project key:
// with both given and aktion 3 the text is the Vorgang message plus " - Edit"; with neither and
// aktion 4 it is just "Delete". An unknown number is still logged, with the Unbekannt text.
// Starting and ending the transaction is the caller's task.
void InsertProjektLogInTransaction(TDMMain& dm, int aktion, const std::string& projektID, const std::string& vorgangID,
                                   db::TTransaction* transaction) {
  std::string text;
  if (!vorgangID.empty())
    text = Msg(TMsg::Vorgang) + " - ";
  else if (!projektID.empty())
    text = Msg(TMsg::Projekt) + " - ";
  switch (aktion) {
    case 1: text += Msg(TMsg::Fehler); break;
    case 2: text += "Insert"; break;
    case 3: text += "Edit"; break;
    case 4: text += "Delete"; break;
    case 5: text += Msg(TMsg::Gewandelt); break;
    case 6: text += Msg(TMsg::Gedruckt); break;
    default: text += Msg(TMsg::Unbekannt); break;
  }
  db::TStatement s(transaction,
                   "insert into T_PROJ_LOG (PROJ_ID, VORGANG_ID, AKTION, BENUTZER, ZEITPUNKT) values (:PROJ_ID, "
                   ":VORGANG_ID, :AKTION, :BENUTZER, :ZEITPUNKT)");
  // Log rows may lack a project or a document, so empty keys go through KeyOrNull.
  s.Param("PROJ_ID").SetValue(KeyOrNull(projektID));
  s.Param("VORGANG_ID").SetValue(KeyOrNull(vorgangID));
  s.Param("AKTION").SetString(text);
  s.Param("BENUTZER").SetString(qvoConfig->AktUser.str());
  s.Param("ZEITPUNKT").SetDateTime(TDateTime::Now());
  s.Execute();
}

void InsertProjektLog(TDMMain& dm, int aktion, const std::string& projektID, const std::string& vorgangID) {
  TDMMain::StartTransaction(&dm.IBTransaction1);
  try {
    InsertProjektLogInTransaction(dm, aktion, projektID, vorgangID, &dm.IBTransaction1);
  } catch (...) {
    if (dm.IBTransaction1.Active()) dm.IBTransaction1.Commit();
    throw;
  }
  dm.IBTransaction1.Commit();
}

void InsertStornoJournal(TDMMain& dm, const std::string& nummer, const std::string& matchcode,
                         const std::string& titel, db::TTransaction* transaction) {
  // The first objection wins, and the order matters: Active() may only be asked once the pointer
  // is known to be set. TMsg{} stands for "no objection", so none of the three reasons may have
  // the enum's zero value.
  const TMsg reason = !transaction              ? TMsg::TransactionNichtUebergeben
                     : !transaction->Active()   ? TMsg::TransactionNichtAktiv
                     : nummer.empty()           ? TMsg::VorgangsnummerLeer
                                                : TMsg{};
  if (reason != TMsg{}) {
    // A refused call is reported on screen and then returns normally, without an exception; the
    // caller's transaction goes on without a journal row.
    dm.UI().ShowError(Msg(TMsg::FehlerStornoJournal) + "\r" + Msg(reason));
    return;
  }
  db::TStatement s(transaction,
                   "INSERT INTO T_STORNO_JOURNAL (NUMMER, MATCHCODE, TITEL, BENUTZER) VALUES (:NUMMER, :MATCHCODE, "
                   ":TITEL, :BENUTZER)");
  s.Param("NUMMER").SetString(nummer);
  s.Param("MATCHCODE").SetString(matchcode);
  s.Param("TITEL").SetString(titel);
  s.Param("BENUTZER").SetString(qvoConfig->AktUser.str());
  s.Execute();
}

// Depth-first search backwards through the documents. The join goes from the lines of vorgangID
// (vz1) over ZEILENFOLGE to the lines they refer to (vz) and on to those lines' documents (v).
// With rows A and B where only B has the wanted art, A's own predecessors are still searched
// before B is looked at, so a match behind A is returned first. Answers nullptr if nothing
// matches.
std::unique_ptr<TVorgangBase> FindVorgaenger(db::TTransaction* transaction, const std::string& vorgangID, int art) {
  std::vector<TVorgangBase> rows;
  {
    db::TStatement s(transaction,
                     "select distinct v.ID, v.VORGANGSNUMMER, v.VORGANGSART, v.MATCHCODE, v.DATUM, v.LIEFERTERMIN "
                     "from T_VORGANG v   join T_VORGANGSZEILEN vz on v.ID=vz.VORGANG_ID   join T_VORGANGSZEILEN vz1 on "
                     "vz.ID = vz1.ZEILENFOLGE where vz1.VORGANG_ID=:ID");
    s.Param("ID").SetString(vorgangID);
    s.Execute();
    while (s.Fetch()) {
      TVorgangBase v;
      // Trimmed because the key is compared with vorgangID below and handed to the next level;
      // trailing blanks would defeat that comparison.
      v.ID = TrimRight(s.Field(0).AsString());
      v.Vorgangsnummer = TrimRight(s.Field(1).AsString());
      v.Vorgangsart = s.Field(2).AsInt32();
      v.Matchcode = TrimRight(s.Field(3).AsString());
      v.Datum = s.Field(4).AsDateTime();
      v.Liefertermin = s.Field(5).AsDateTime();
      rows.push_back(std::move(v));
    }
  }
  // Rows are read first so the recursion does not hold one cursor per level.
  for (auto& v : rows) {
    if (v.Vorgangsart == art) return std::make_unique<TVorgangBase>(std::move(v));
    // A line can refer to a line of its own document, which makes that document its own
    // predecessor; descending into it would never end.
    if (v.ID.str() != vorgangID)
      if (auto found = FindVorgaenger(transaction, v.ID.str(), art)) return found;
  }
  return nullptr;
}

namespace {
// Runs the search in IBTransaction1 and rolls back in both outcomes, since it only reads. A
// nullptr is turned into a default TVorgangBase, so the three public lookups never return null.
std::unique_ptr<TVorgangBase> Vorgaenger(TDMMain& dm, const std::string& vorgangID, int art) {
  TDMMain::StartTransaction(&dm.IBTransaction1);
  std::unique_ptr<TVorgangBase> r;
  try {
    r = FindVorgaenger(&dm.IBTransaction1, vorgangID, art);
  } catch (...) {
    if (dm.IBTransaction1.Active()) dm.IBTransaction1.Rollback();
    throw;
  }
  if (dm.IBTransaction1.Active()) dm.IBTransaction1.Rollback();
  return r ? std::move(r) : std::make_unique<TVorgangBase>();
}
}  // namespace

// The lookups differ only in the number compared with VORGANGSART.
std::unique_ptr<TVorgangBase> GetVorgaengerAuftrag(TDMMain& dm, const std::string& id) { return Vorgaenger(dm, id, -2); }
std::unique_ptr<TVorgangBase> GetVorgaengerBestellungVomKunden(TDMMain& dm, const std::string& id) {
  return Vorgaenger(dm, id, -3);
}
std::unique_ptr<TVorgangBase> GetVorgaengerLieferschein(TDMMain& dm, const std::string& id) {
  return Vorgaenger(dm, id, -4);
}

// ---- the services of the main data module
TUID TDMMain::CopyArtikel(const std::string& a, const std::string& p, db::TTransaction* t) {
  // The namespace has to be spelled out: inside the method the bare name would find the member of
  // the same name and not the free function. The same holds for the forwarders below.
  return kelmoria::CopyArtikel(*this, a, p, t);
}
TUID TDMMain::CopyAdresse(const std::string& a, const std::string& p, const std::string& v, db::TTransaction* t) {
  return kelmoria::CopyAdresse(*this, a, p, v, t);
}
TUID TDMMain::CopyKontakt(const std::string& k, const std::string& p, const std::string& v, db::TTransaction* t) {
  return kelmoria::CopyKontakt(*this, k, p, v, t);
}
TUID TDMMain::CopyText(const std::string& x, const std::string& v, const std::string& z, db::TTransaction* t) {
  return kelmoria::CopyText(*this, x, v, z, t);
}
TUID TDMMain::CopyArtikelAlsKopie(const std::string& a) { return kelmoria::CopyArtikelAlsKopie(*this, a); }
void TDMMain::CopyArtikelVZToStamm(const std::string& a, const db::TBytes& g) {
  kelmoria::CopyArtikelVZToStamm(*this, a, g);
}
void TDMMain::InsertProjektLog(int aktion, const std::string& p, const std::string& v) {
  kelmoria::InsertProjektLog(*this, aktion, p, v);
}
void TDMMain::InsertProjektLogInTransaction(int aktion, const std::string& p, const std::string& v,
                                            db::TTransaction* t) {
  kelmoria::InsertProjektLogInTransaction(*this, aktion, p, v, t);
}
void TDMMain::InsertStornoJournal(const std::string& n, const std::string& m, const std::string& titel,
                                  db::TTransaction* t) {
  kelmoria::InsertStornoJournal(*this, n, m, titel, t);
}
void TDMMain::BestellwesenBereinigen() { kelmoria::BestellwesenBereinigen(*this); }

}  // namespace kelmoria
