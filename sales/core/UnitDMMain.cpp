/*
 * Holds the main data module: the sales connection, its transaction IBTransaction1 and the shared
 * statements SP and SQL. Methods wrap their work in PatternA, which commits even after a failure
 * and suits reads, or in PatternB, which rolls a failed write back. Both join a transaction that
 * is already active and end it, so a method using a pattern must not be called from inside another
 * one's work. Since SP and SQL are shared, a method closes them before setting a new text and
 * copies results out before the next use.
 */
#include "UnitDMMain.h"

#include "UnitBlanks.h"
#include "AppHooks.h"
#include "UnitMessages.h"
#include "SharedSlots.h"

namespace kelmoria {

// The constructor does not set this pointer; the destructor clears it if it points to the object
// being destroyed.
TDMMain* DMMain = nullptr;

namespace {

constexpr const char* kSalesUserValue = "DB_SALES_USER";
constexpr const char* kSalesPasswordValue = "DB_SALES_PASSWORD";
constexpr const char* kAdminUserValue = "DB_ADMIN_USER";
constexpr const char* kAdminPasswordValue = "DB_ADMIN_PASSWORD";

TDatabaseLogin ReadLogin(const char* userValue, const char* passwordValue, const char* user, const char* password) {
  using H = registry::THive;
  TDatabaseLogin l;
  // a login stored with another type: the installation's default login
  auto read = [](const char* value) {
    return ReadSettingOr([&] { return TqvoConfig::ReadRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, value); },
                         [] { return std::string(); });
  };
  l.User = read(userValue);
  l.Password = read(passwordValue);
  if (l.User.empty()) l.User = user;
  if (l.Password.empty()) l.Password = password;
  return l;
}

using blanks::Trim;
using blanks::TrimRight;

// Keys come from CHAR columns and procedure outputs: blanks padded.
TUID Key(const std::string& s) { return TUID(Trim(s)); }

// The archive procedures answer "J" in RESULT; EXCEPT "N" keeps them from raising.
bool IstArchiviert(db::TStatement& sp, const char* procedure, const char* keyParam, const std::string& id) {
  // The statement is shared, so a result left open by an earlier user is closed before the
  // procedure name changes.
  sp.Close();
  sp.SetStoredProcName(procedure);
  sp.Param(keyParam).SetString(id);
  sp.Param("EXCEPT").SetString("N");
  sp.Execute();
  // The answer is taken into a bool first, because Close ends access to the output fields.
  bool r = Trim(sp.Field("RESULT").AsString()) == "J";
  sp.Close();
  return r;
}

// The text must contain the parameter :ID. Starting and ending the transaction is left to the
// caller.
void ExecuteForID(db::TStatement& sql, const char* text, const std::string& id) {
  sql.Close();
  sql.SetSQL(text);
  sql.Param("ID").SetString(id);
  sql.Execute();
}

// Binds a shared statement to another transaction for one call and back
// to the one it had, also when the call fails.
class TRebind {
 public:
  // The old transaction is saved in the initialiser list, before the body switches the statement
  // over.
  TRebind(db::TStatement& s, db::TTransaction* t) : s_(s), old_(s.Transaction()) { s_.SetTransaction(t); }
  ~TRebind() { s_.SetTransaction(old_); }

 private:
  db::TStatement& s_;
  db::TTransaction* old_;
};

}  // namespace

void TDMMainUI::ProcessMessages() { kelmoria::ProcessMessages(); }

TDatabaseLogin SalesLogin() { return ReadLogin(kSalesUserValue, kSalesPasswordValue, "QVO_SALES", "tornelga"); }
TDatabaseLogin AdminLogin() { return ReadLogin(kAdminUserValue, kAdminPasswordValue, "QVO_ADMIN", "quiverbolt"); }

// ui may be null; Status, Terminate and DeleteProjekt then use defaultUI_.
TDMMain::TDMMain(TDMMainUI* ui)
    : IBTransaction1(&IBDatabase1, {db::TIsolation::Concurrency, false}),
      IBTransactionMandant(&IBDatabaseMandant, {db::TIsolation::Concurrency, false}),
      IBDataSetGetMandanten(&IBTransactionMandant, "select * from T_MANDANTEN order by MANDANT"),
      IBSQLVersionMandant(&IBTransactionMandant, "select VERSION from T_VERSION"),
      IBSQLVersionen(&IBTransaction1, "select DBVERSION, DBVERSION1, PROGRAMMVERSION, PROGRAMMVERSION1 from T_VERSION"),
      IBSQLGetFormID(&IBTransaction1, "select REP_FORM_ID from T_REP_FORM where REP_FORM_NAME=:REP_FORM_NAME"),
      IBStoredProcCopyArt(&IBTransaction1),
      IBStoredProcCopyAdresse(&IBTransaction1),
      IBStoredProcCopyTXT(&IBTransaction1),
      SP(&IBTransaction1),
      SQL(&IBTransaction1),
      ui_(ui) {
  // These three statements keep one procedure for good, while SP gets a new name for each call.
  IBStoredProcCopyArt.SetStoredProcName("P_COPY_ART_KOMPLETT");
  IBStoredProcCopyAdresse.SetStoredProcName("P_COPY_ADRESSEN");
  IBStoredProcCopyTXT.SetStoredProcName("P_COPY_TXT");
}

TDMMain::~TDMMain() {
  // An exception leaving a destructor would end the program, so a failed disconnect is dropped.
  try {
    Disconnect();
  } catch (...) {
  }
  // Another module may have taken the global pointer over in the meantime; it is then left alone.
  if (DMMain == this) DMMain = nullptr;
}

void TDMMain::Status(const std::string& text) {
  TDMMainUI& ui = ui_ ? *ui_ : defaultUI_;
  ui.SetStatus(text);
  // Handlers of pending messages can run here, in the middle of the caller's work.
  ui.ProcessMessages();
}

void TDMMain::Terminate() {
  // Set before the UI is asked, so code run by RequestTerminate already sees the request.
  terminateRequested_ = true;
  (ui_ ? *ui_ : defaultUI_).RequestTerminate();
}

void TDMMain::BindDMqvo() {
  // The binder is optional; without one nothing is bound.
  if (const auto& bind = SharedSlots().DMqvoDatabaseBinder) bind(IBDatabase1);
}

db::TConnectParams TDMMain::ConnectParams(const std::string& path) {
  TDatabaseLogin login = SalesLogin();
  db::TConnectParams p;
  p.Database = path;
  p.User = login.User;
  p.Password = login.Password;
  p.Charset = "ISO8859_1";
  return p;
}

// ------------------------------------------------------------ patterns

void TDMMain::StartTransaction(db::TTransaction* transaction) {
  // A null or already active transaction is left as it is. Nobody notes who started it, so the
  // matching EndTransaction also ends one that was running before.
  if (transaction && !transaction->Active()) transaction->Start();
}

void TDMMain::EndTransaction(db::TTransaction* transaction, bool commit) {
  // An inactive transaction is accepted, so error paths may call this without knowing how far the
  // work got.
  if (!transaction || !transaction->Active()) return;
  if (commit)
    transaction->Commit();
  else
    transaction->Rollback();
}

// For reads. The transaction is committed when work succeeds and also when it fails, so writes
// made before a failure can stay in the database; work that must happen completely or not at all
// belongs in PatternB. The result is returned by value after the commit and must not depend on an
// open statement.
template <typename F>
auto TDMMain::PatternA(F&& work) -> decltype(work()) {
  StartTransaction(&IBTransaction1);
  try {
    // A void result cannot be stored in a variable, hence the two branches.
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      EndTransaction(&IBTransaction1, true);
    } else {
      auto r = work();
      EndTransaction(&IBTransaction1, true);
      return r;
    }
  } catch (...) {
    // the work's failure is what the caller sees, not a failed commit after it
    try {
      // Also reached when the commit after successful work failed; it is then tried once more, and
      // rolled back if that fails too.
      EndTransaction(&IBTransaction1, true);
    } catch (...) {
      try {
        EndTransaction(&IBTransaction1, false);
      } catch (...) {
      }
    }
    throw;
  }
}

// For writes: everything work did is committed together, or rolled back when any part throws. Work
// must not call a method that uses PatternA or PatternB itself, since that would end the
// transaction halfway and commit the first part on its own.
template <typename F>
auto TDMMain::PatternB(F&& work) -> decltype(work()) {
  StartTransaction(&IBTransaction1);
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      IBTransaction1.Commit();
    } else {
      auto r = work();
      IBTransaction1.Commit();
      return r;
    }
  } catch (...) {
    // A failing rollback is swallowed so that the caller gets the error that caused it.
    try {
      EndTransaction(&IBTransaction1, false);
    } catch (...) {
    }
    throw;
  }
}

// Returns the first column of the first row, or an empty text when there is no row. Runs in the
// transaction SQL is bound to at the moment and neither starts nor ends it, so callers wrap it in
// a pattern or bind their own transaction first.
std::string TDMMain::FirstValue(const std::string& sql,
                                const std::vector<std::pair<std::string, std::string>>& params) {
  SQL.Close();
  // Keeps the statement prepared when the same look-up runs again.
  if (SQL.SQL() != sql) SQL.SetSQL(sql);
  for (const auto& [name, value] : params) SQL.Param(name).SetString(value);
  std::string v;
  if (SQL.Open()) v = SQL.Field(0).AsString();
  SQL.Close();
  return v;
}

// ------------------------------------------------------------ keys

std::string TDMMain::GetUID() {
  // Needs an active transaction, which stays open afterwards; this makes it usable inside PatternB
  // work.
  SP.Close();
  SP.SetStoredProcName("P_GET_UID");
  std::string uid;
  try {
    SP.Prepare();
    SP.Execute();
    uid = Key(SP.Field("UID").AsString());
  } catch (...) {
    // SP is left unprepared and closed on both ways out, ready for the next procedure name.
    SP.Unprepare();
    SP.Close();
    throw;
  }
  SP.Unprepare();
  SP.Close();
  return uid;
}

// Ends IBTransaction1 through PatternA. Code that is in the middle of a write takes GetUID
// instead.
std::string TDMMain::GetNewID() {
  return PatternA([&] { return GetUID(); });
}

// Inputs are assigned by position. With three parameters and two inputs the third gets a default
// TValue; surplus inputs are ignored. The statement is returned still open so the caller can read
// the outputs, and the transaction remains the caller's to start and end.
std::unique_ptr<db::TStatement> TDMMain::ExecStoredProc(db::TTransaction* transaction, const std::string& procedureName,
                                                        const std::vector<db::TValue>& inputs) {
  auto sp = db::TStatement::StoredProc(transaction, procedureName);
  sp->Prepare();
  std::size_t n = sp->ParamCount();
  for (std::size_t i = 0; i < n; ++i) sp->Param(i).SetValue(i < inputs.size() ? inputs[i] : db::TValue{});
  sp->Execute();
  return sp;
}

// ------------------------------------------------------------ procedure wrappers

std::array<Currency, 13> TDMMain::GetKalkulationStueckliste(const std::string& artikelID) {
  // The order is part of the result: r[0] is FPREIS_EK, r[2] is FPREIS_VK and r[12] is
  // FPREIS_AUFSCHLAG. Callers go by index, so new outputs must not be put in between.
  static const char* const kOutputs[13] = {"FPREIS_EK",      "FPREIS_EK1",   "FPREIS_VK",      "FPREIS_LISTE",
                                           "FPREIS_LISTE1",  "FPREIS_ZUSCHLAG", "FPREIS_BRUTTO", "FPREIS_LIEFER",
                                           "FPREIS_VERTRAGEN", "FPREIS_MONTAGE", "FPREIS_MWST",  "FPREIS_ERLOES",
                                           "FPREIS_AUFSCHLAG"};
  return PatternA([&] {
    std::array<Currency, 13> r{};
    SP.Close();
    SP.SetStoredProcName("P_KALKULATION_STCKLISTE");
    SP.Param("ART_ID").SetString(artikelID);
    SP.Execute();
    for (int i = 0; i < 13; ++i) r[i] = SP.Field(kOutputs[i]).AsCurrency();
    SP.Close();
    return r;
  });
}

bool TDMMain::IstProjektArchiviert(const std::string& projektID) {
  return PatternA([&] { return IstArchiviert(SP, "P_IST_PROJ_ARCHIV", "PROJEKT_ID", projektID); });
}

bool TDMMain::IstVorgangArchiviert(const std::string& vorgangID) {
  return PatternA([&] { return IstArchiviert(SP, "P_IST_VORGANG_ARCHIV", "VORGANG_ID", vorgangID); });
}

TUID TDMMain::GetEigeneAdrID(bool useCache) {
  // An empty key is not taken as an answer, so the procedure is asked again at the next call. If
  // the call fails, the key held so far is kept.
  if (FEigeneAdrID.empty() || !useCache) {
    FEigeneAdrID = PatternA([&] {
      SP.Close();
      SP.SetStoredProcName("P_GET_EIGENE_ADR_NR");
      SP.Execute();
      TUID id = Key(SP.Field("ADR_ID").AsString());
      SP.Close();
      return id;
    });
  }
  return FEigeneAdrID;
}

void TDMMain::GetVersionen(std::string& dbVersion, std::string& programmVersion) {
  PatternA([&] {
    // Cleared first, so both texts are empty when the table has no row.
    dbVersion.clear();
    programmVersion.clear();
    if (IBSQLVersionen.Open()) {
      // Fields 1 and 3 are DBVERSION1 and PROGRAMMVERSION1, the second column of each pair in the
      // select.
      dbVersion = TrimRight(IBSQLVersionen.Field(1).AsString());
      programmVersion = TrimRight(IBSQLVersionen.Field(3).AsString());
    }
    IBSQLVersionen.Close();
  });
}

// ------------------------------------------------------------ current user

void TDMMain::GrantAllRights() {
  // Switches the flags on in the loaded configuration only; nothing is written to the database.
  auto& r = qvoConfig->AktRechte;
  for (bool* f : {&r.ADR_LESEN, &r.ADR_SCHREIBEN, &r.ADR_LOESCHEN, &r.ADR_CONTROL, &r.ART_LESEN, &r.ART_SCHREIBEN,
                  &r.ART_LOESCHEN, &r.ART_CONTROL, &r.PROJ_LESEN, &r.PROJ_SCHREIBEN, &r.PROJ_LOESCHEN, &r.PROJ_CONTROL,
                  &r.TXT_LESEN, &r.TXT_SCHREIBEN, &r.TXT_LOESCHEN, &r.TXT_CONTROL})
    *f = true;
}

// A key already known comes from qvoConfig without touching the database. Otherwise the call runs
// PatternA and ends IBTransaction1, so fetch the key before starting a write. An empty result is
// looked up again next time.
TUID TDMMain::GetBenutzerKontaktID() {
  if (!qvoConfig->AktKontaktIDVomAngemeldetenBenutzer.empty()) return qvoConfig->AktKontaktIDVomAngemeldetenBenutzer;
  TUID id = PatternA([&] {
    return Key(FirstValue(
        "select k.ID from T_ADR_KONTAKT k join T_ADR_MITARBEITER m on k.MITARBEITER_ID=m.ID where (k.PROJ_ID is null) "
        "and (k.VORGANG_ID is null) and (m.KONTO_NAME=:KONTO_NAME)",
        {{"KONTO_NAME", qvoConfig->AktUser.str()}}));
  });
  qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = id;
  return id;
}

// Goes from the account name over employee, contact and postal address to the address. Unlike the
// contact key this is read on each call.
TUID TDMMain::GetBenutzerAdresseID() {
  return PatternA([&] {
    return Key(FirstValue(
        "select a.ID from T_ADR a join T_ADR_ANSCHRIFTEN an on a.ID=an.ADR_ID join T_ADR_KONTAKT k on "
        "an.ID=k.ANSCHRIFT_ID join T_ADR_MITARBEITER m on k.MITARBEITER_ID=m.ID where (a.PROJ_ID is null) and "
        "(a.VORGANG_ID is null) and (k.PROJ_ID is null) and (k.VORGANG_ID is null) and (m.KONTO_NAME=:KONTO_NAME)",
        {{"KONTO_NAME", qvoConfig->AktUser.str()}}));
  });
}

std::string TDMMain::GetBenutzerKuerzel(db::TTransaction* transaction) {
  // Uses the caller's transaction, which must be active and is not ended here; the binding of SQL
  // is restored even if the query throws.
  TRebind bind(SQL, transaction);
  return TrimRight(FirstValue("select KUERZEL from T_ADR_MITARBEITER where (KONTO_NAME=:KONTO_NAME)",
                              {{"KONTO_NAME", qvoConfig->AktUser.str()}}));
}

std::unique_ptr<TOnSalesGetUserDataObject> TDMMain::GetUserDataObject() {
  auto obj = std::make_unique<TOnSalesGetUserDataObject>();
  // Both keys are fetched before PatternA starts, because each call may run a pattern of its own
  // on the same transaction and the same SQL statement.
  TUID adrID = GetEigeneAdrID(true);
  TUID kontaktID = GetBenutzerKontaktID();
  PatternA([&] {
    SQL.Close();
    SQL.SetSQL("select ANREDE, NAME1, VORNAME from T_ADR_KONTAKT where ID = :ID");
    SQL.Param("ID").SetString(kontaktID.str());
    // Without a contact the three name fields keep their initial values.
    if (SQL.Open()) {
      obj->Anrede = TrimRight(SQL.Field("ANREDE").AsString());
      obj->Nachname = TrimRight(SQL.Field("NAME1").AsString());
      obj->Vorname = TrimRight(SQL.Field("VORNAME").AsString());
    }
    SQL.Close();
    // The inner join needs a town row, so an invoice address without one counts as not found.
    SQL.SetSQL(
        "select a.NAME1, a.NAME2, a.STRASSE, o.PLZ, o.ORT, o.LAND,  a.TELEFON1, a.FAX, a.E_MAIL1 from "
        "T_ADR_ANSCHRIFTEN a join T_ADR_ORT o on a.LAND_PLZ_ORT=o.ID where a.ADR_ID=:ADR_ID and "
        "a.RE_ANSCHRIFT=:RE_ANSCHRIFT");
    SQL.Param("ADR_ID").SetString(adrID.str());
    SQL.Param("RE_ANSCHRIFT").SetString("J");
    if (SQL.Open()) {
      obj->Firma = SQL.Field("NAME1").AsString() + " " + SQL.Field("NAME2").AsString();
      obj->Strasse = SQL.Field("STRASSE").AsString();
      obj->PLZ = SQL.Field("PLZ").AsString();
      obj->Ort = SQL.Field("ORT").AsString();
      obj->Land = SQL.Field("LAND").AsString();
      obj->Mail = SQL.Field("E_MAIL1").AsString();
      obj->Telefon = Trim(SQL.Field("TELEFON1").AsString());
      obj->Fax = Trim(SQL.Field("FAX").AsString());
    } else {
      // The same text that two empty name columns would give through the joining blank.
      obj->Firma = " ";
    }
    SQL.Close();
  });
  return obj;
}

void TDMMain::SetVorgangBearbeiter(const std::string& vorgangID) {
  // Must stay outside the PatternB work, because the look-up can end IBTransaction1 itself.
  TUID kontakt = GetBenutzerKontaktID();
  PatternB([&] {
    SQL.Close();
    SQL.SetSQL("update T_VORGANG set BEARBEITER_ID=:BEARBEITER_ID where ID=:ID");
    // A user without a contact clears the field with null; an empty text would be stored as a key
    // that matches no contact.
    if (kontakt.empty())
      SQL.Param("BEARBEITER_ID").SetNull();
    else
      SQL.Param("BEARBEITER_ID").SetString(kontakt.str());
    SQL.Param("ID").SetString(vorgangID);
    SQL.Execute();
  });
}

// ------------------------------------------------------------ record services

TUID TDMMain::GetStammAdresseIDByNummer(const std::string& adressnummer) {
  return PatternA([&] {
    // Copies in projects and documents share the number of their master address, so only a row
    // with neither key is accepted.
    return Key(FirstValue(
        "select ID from T_ADR where ADRESSNUMMER = :ADRESSNUMMER and PROJ_ID is null and VORGANG_ID is null",
        {{"ADRESSNUMMER", adressnummer}}));
  });
}

// Finds the master through the shared ADRESSNUMMER. Given a master's own key, the join meets the
// same row and can return that key again.
TUID TDMMain::GetStammAdresseID(const std::string& adresseID) {
  return PatternA([&] {
    return Key(FirstValue(
        "select stamm.ID from T_ADR stamm join T_ADR vorgang on stamm.ADRESSNUMMER=vorgang.ADRESSNUMMER where "
        "vorgang.ID=:ID and (stamm.VORGANG_ID is null) and (stamm.PROJ_ID is null)",
        {{"ID", adresseID}}));
  });
}

void TDMMain::GetDefaultWaehrung(std::string& name, std::string& kuerzel, Currency& faktor) {
  // Reset before the read, so without a default currency the caller gets empty texts and a zero
  // factor instead of old values.
  name.clear();
  kuerzel.clear();
  faktor = Currency();
  PatternA([&] {
    SQL.Close();
    SQL.SetSQL("select NAME, KUERZEL, FAKTOR from T_ADR_WAEHRUNG where DEFAULTW='J'");
    if (SQL.Open()) {
      name = TrimRight(SQL.Field("NAME").AsString());
      kuerzel = TrimRight(SQL.Field("KUERZEL").AsString());
      faktor = SQL.Field("FAKTOR").AsCurrency();
    }
    SQL.Close();
  });
}

// With a transaction given, the read runs inside it and leaves it open; with null it runs on
// IBTransaction1 and ends it. Only the code is returned, although the select also lists FAKTOR.
std::string TDMMain::GetVorgangWaehrung(const std::string& vorgangID, db::TTransaction* transaction) {
  auto read = [&] {
    return TrimRight(FirstValue(
        "select distinct w.KUERZEL, w.FAKTOR from T_ADR_WAEHRUNG w  join T_VORGANG v on w.ADR_ID=v.KUNDEN_ID  where "
        "v.ID=:VORGANG_ID",
        {{"VORGANG_ID", vorgangID}}));
  };
  if (transaction) {
    TRebind bind(SQL, transaction);
    return read();
  }
  return PatternA(read);
}

void TDMMain::ShowInfoFelder(std::string& label1, std::string& label2, std::string& label3, const std::string& stem) {
  // the stem names a table: only the known ones, never text from outside
  if (stem != "ADR" && stem != "ART") throw db::EDatabaseError("Unbekannte Infofeld-Tabelle: " + stem);
  PatternA([&] {
    SQL.Close();
    // A table name cannot be bound as a parameter, so it is put together here: "ADR" gives
    // T_ADR_INFO.
    SQL.SetSQL("select INFOFELD1, INFOFELD2, INFOFELD3 from T_" + stem + "_INFO");
    // If the table is empty the labels keep what the caller passed in.
    if (SQL.Open()) {
      label1 = SQL.Field("INFOFELD1").AsString();
      label2 = SQL.Field("INFOFELD2").AsString();
      label3 = SQL.Field("INFOFELD3").AsString();
    }
    SQL.Close();
  });
}

void TDMMain::ClearVortext(const std::string& vorgangID) {
  PatternB([&] { ExecuteForID(SQL, "update T_VORGANG set VORTEXT=null where ID=:ID", vorgangID); });
}

void TDMMain::ClearNachtext(const std::string& vorgangID) {
  PatternB([&] { ExecuteForID(SQL, "update T_VORGANG set NACHTEXT=null where ID=:ID", vorgangID); });
}

bool TDMMain::IsVorgangsnummerVorhanden(const std::string& vorgangsnummer) {
  return PatternA([&] {
    SQL.Close();
    SQL.SetSQL(
        "select VORGANGSNUMMER from T_VORGANG where VORGANGSNUMMER=:VORGANGSNUMMER and BACKUP_STATUS=:BACKUP_STATUS");
    SQL.Param("VORGANGSNUMMER").SetString(vorgangsnummer);
    // Documents with another BACKUP_STATUS do not count, so their numbers are reported as not
    // present.
    SQL.Param("BACKUP_STATUS").SetInt32(0);
    bool found = SQL.Open() && !Trim(SQL.Field(0).AsString()).empty();
    SQL.Close();
    return found;
  });
}

// Returns true only after the delete has been committed. A refusal and a database error both show
// a message and return false; the error is not passed on.
bool TDMMain::DeleteProjekt(const std::string& projektID) {
  TDMMainUI& ui = ui_ ? *ui_ : defaultUI_;
  try {
    StartTransaction(&IBTransaction1);
    SQL.Close();
    SQL.SetSQL("select count(*) from T_VORGANG where PROJ_ID=:PROJ_ID");
    SQL.Param("PROJ_ID").SetString(projektID);
    SQL.Open();
    std::int64_t n = SQL.Field(0).AsInt64();
    SQL.Close();
    bool deleted = false;
    // A project is deleted only when no document refers to it; count and delete run in the same
    // transaction.
    if (n > 0) {
      ui.ShowError(Msg(TMsg::ProjektHatVorgaenge));
    } else {
      SQL.SetSQL("delete from T_PROJ where ID=:ID");
      SQL.Param("ID").SetString(projektID);
      SQL.Execute();
      deleted = true;
    }
    // Also reached after a refusal, where it merely ends the read.
    IBTransaction1.Commit();
    return deleted;
  } catch (const std::exception&) {
    try {
      EndTransaction(&IBTransaction1, false);
    } catch (...) {
    }
    ui.ShowError(Msg(TMsg::FehlerProjektLoeschen));
    return false;
  }
}

// Looks the group up by its fixed name and creates it when missing, both in one PatternB. A
// failure gives an empty key, which callers must be ready for.
TUID TDMMain::GetFOSWarengruppeID() {
  try {
    return PatternB([&] {
      TUID id = Key(FirstValue("select ID from T_ART_WARENGRUPPE where NAME='FOS Artikel (automatisch)'", {}));
      if (id.empty()) {
        // GetNewID would commit and end the transaction before the insert, so GetUID is used.
        id = GetUID();
        SQL.SetSQL(
            "insert into T_ART_WARENGRUPPE(ID, NAME, PARENT, READONLY) values (:ID,'FOS Artikel (automatisch)',null,'J')");
        SQL.Param("ID").SetString(id.str());
        SQL.Execute();
      }
      return id;
    });
  } catch (const std::exception&) {
    return TUID();
  }
}

TUID TDMMain::GetDefaultOrtID() {
  const std::string plz = "00000";
  // The town name comes from the message texts and is part of the search, so a different wording
  // finds no row and adds another one.
  const std::string ort = Msg(TMsg::Musterhausen);
  const std::string land = qvoConfig->Land();
  try {
    return PatternB([&] {
      // The country is not compared: a row found by postcode and town keeps the country it was
      // created with.
      TUID id = Key(FirstValue("select ID from T_ADR_ORT where PLZ=:PLZ and ORT=:ORT", {{"PLZ", plz}, {"ORT", ort}}));
      if (id.empty()) {
        id = GetUID();
        SQL.SetSQL("insert into T_ADR_ORT (ID, PLZ, ORT, LAND) VALUES (:ID, :PLZ, :ORT, :LAND)");
        SQL.Param("ID").SetString(id.str());
        SQL.Param("PLZ").SetString(plz);
        SQL.Param("ORT").SetString(ort);
        SQL.Param("LAND").SetString(land);
        SQL.Execute();
      }
      return id;
    });
  } catch (const std::exception&) {
    // As with the product group, a failure is answered with an empty key and not an exception.
    return TUID();
  }
}

}  // namespace kelmoria
