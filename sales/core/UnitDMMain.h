#pragma once
// The main data module of the sales part: the tenant database and the
// tenant list, the service transaction IBTransaction1 and the services
// every other sales module calls. No windows here: the start-up windows
// (splash status line, message boxes, the tenant-list choice) are reached
// through TDMMainUI, which the main window fills in.
//
// Transaction patterns of the services on IBTransaction1:
//   A (read):       start; work; commit also after a failure; the failure passes on
//   B (write):      start; work; commit; on a failure roll back and pass it on
//   C (quiet):      as B, but a failure is swallowed and an empty answer given
//   D (read, drop): start; work; roll back also after a failure
// A caller that keeps changes pending in IBTransaction1 has them committed
// by every A, B and C service and lost by every D service it calls.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "SalesCoreSlots.h"
#include "UnitConfig.h"
#include "UnitDMLookups.h"
#include "UnitSettings.h"

namespace kelmoria {

class TDMMain;
class TTelefonnummernListeAllerAdressenUndAnsprechpartnerList;

// The logged-in user's contact and the own company's invoice address, for
// the planner's user-data questions (the field named by the key word).
struct TOnSalesGetUserDataObject {
  std::string Anrede, Nachname, Vorname, Firma, Strasse, PLZ, Ort, Land, Mail, Telefon, Fax;
};

// What the module needs of the windows of the start. The defaults show
// nothing, answer "No" and "cancelled", and only record the end request.
class TDMMainUI {
 public:
  virtual ~TDMMainUI() = default;
  virtual void SetStatus(const std::string& text) {}  // splash status line
  virtual void ProcessMessages();                      // the pending window messages
  virtual void ShowError(const std::string& text) {}   // button OK
  virtual void ShowWarning(const std::string& text) {}
  virtual void ShowInformation(const std::string& text) {}
  virtual void ShowConfirmation(const std::string& text) {}  // confirmation type, button OK only
  virtual bool AskYesNo(const std::string& text) { return false; }
  // The tenant-list choice dialog with both paths; nullopt when not confirmed with OK.
  virtual std::optional<std::string> ChooseTenantList(const std::string& localPath, const std::string& serverPath) {
    return std::nullopt;
  }
  // Requests the end of the program (takes effect when the message loop runs next).
  virtual void RequestTerminate() {}
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};

// A database login of the installation (machine-wide settings).
struct TDatabaseLogin {
  std::string User;
  std::string Password;
};
// HKLM \Software\Tarvik\Kelmoria5 "DB_SALES_USER" / "DB_SALES_PASSWORD",
// defaults "QVO_SALES" / "tornelga".
TDatabaseLogin SalesLogin();
// HKLM "DB_ADMIN_USER" / "DB_ADMIN_PASSWORD", defaults "QVO_ADMIN" / "quiverbolt";
// only the schema updater logs in with it.
TDatabaseLogin AdminLogin();

// The schema updater: brings the tenant database at path to the current version
// under its own administrative connection; false when it could not.
class TDBUpdaterBase {
 public:
  virtual ~TDBUpdaterBase() = default;
  virtual bool UpdateDatabase(const std::string& path) = 0;
};
// The updater, the planning module's binder and the handler after connecting
// are slots of SalesCoreSlots.h.

class TDMMain {
 public:
  static constexpr int MandantenVersion = 1;  // tenant-list schema
  static constexpr int DBVersion = 35;        // tenant schema

  // ui may be null (no windows); it must outlive the module.
  explicit TDMMain(TDMMainUI* ui = nullptr);
  ~TDMMain();  // disconnects both databases
  TDMMain(const TDMMain&) = delete;
  TDMMain& operator=(const TDMMain&) = delete;

  // Creation handler: clears the cached values, then connects the tenant
  // list (sales mode) or binds the planning module (planning-only mode).
  // Called by the creator right after construction; a connection failure
  // passes on as an exception and leaves the tenant list unconnected.
  void DataModuleCreate();
  void SetUI(TDMMainUI* ui) { ui_ = ui; }
  // True once the module has requested the end of the program.
  bool TerminateRequested() const { return terminateRequested_; }

  // ---- connections (tenant list and tenant)
  void ConnectMandantenDB();
  void InitPlanungsmodus();
  bool CheckMandantenVersion();
  // Entries "MANDANT  (PFAD)" tab "PFAD" in MANDANT order; empty when the
  // tenant list is not connected.
  std::vector<std::string> FillMandantenCombo();
  // The name the tenant list gives the tenant of this path; empty when none.
  std::string MandantName(const std::string& path);
  // Makes a new tenant database beside the connected local tenant list,
  // named after the tenant, and enters it into the list; its path. Raises
  // with the German reason (server list, name taken, database error).
  std::string CreateMandant(const std::string& name);
  void ConnectMandant(const std::string& path);
  bool CheckDBVersion(int& version);
  void Disconnect();

  // ---- transactions and keys
  static void StartTransaction(db::TTransaction* transaction);
  static void EndTransaction(db::TTransaction* transaction, bool commit);
  std::string GetNewID();
  std::string GetUID();
  // Runs a stored procedure in the given (started) transaction with one
  // value per input parameter in declared order; the caller reads the
  // outputs by name and owns the result.
  std::unique_ptr<db::TStatement> ExecStoredProc(db::TTransaction* transaction, const std::string& procedureName,
                                                 const std::vector<db::TValue>& inputs);

  // ---- stored-procedure wrappers
  // purchase price, purchase price 1, sales price, list price, list price 1,
  // surcharge price, gross price, delivery, carrying-in, assembly, VAT,
  // revenue, markup
  std::array<Currency, 13> GetKalkulationStueckliste(const std::string& artikelID);
  bool IstProjektArchiviert(const std::string& projektID);
  bool IstVorgangArchiviert(const std::string& vorgangID);
  TUID GetEigeneAdrID(bool useCache);
  // database version text (DBVERSION1) and program version text (PROGRAMMVERSION1)
  void GetVersionen(std::string& dbVersion, std::string& programmVersion);

  // ---- current user
  void GrantAllRights();
  TUID GetBenutzerKontaktID();
  TUID GetBenutzerAdresseID();
  std::string GetBenutzerKuerzel(db::TTransaction* transaction);
  std::unique_ptr<TOnSalesGetUserDataObject> GetUserDataObject();
  void SetVorgangBearbeiter(const std::string& vorgangID);

  // ---- record services
  TUID GetStammAdresseIDByNummer(const std::string& adressnummer);
  TUID GetStammAdresseID(const std::string& adresseID);
  void GetDefaultWaehrung(std::string& name, std::string& kuerzel, Currency& faktor);
  std::string GetVorgangWaehrung(const std::string& vorgangID, db::TTransaction* transaction);
  // The three info-field captions of T_<stem>_INFO ("ADR", "ART").
  void ShowInfoFelder(std::string& label1, std::string& label2, std::string& label3, const std::string& stem);
  void ClearVortext(const std::string& vorgangID);
  void ClearNachtext(const std::string& vorgangID);
  bool IsVorgangsnummerVorhanden(const std::string& vorgangsnummer);
  bool DeleteProjekt(const std::string& projektID);
  TUID GetFOSWarengruppeID();
  TUID GetDefaultOrtID();

  // ---- number ranges (UnitNummernmaske)
  std::string GetNextAdressnummer(TAdresstyp typ, db::TTransaction* transaction = nullptr);
  std::string GetNextVorgangsnummer(int vorgangsart);
  std::string GetNextVorgangsnummerInTransaction(int vorgangsart, db::TTransaction* transaction);
  std::string GetNextProjektnummer();
  std::string GetNextArtikelnummer();
  std::string GetNextBestellnummer();

  // ---- copies, project log, cancellation journal, document chain (UnitDMKopien)
  TUID CopyArtikel(const std::string& artikelID, const std::string& neuParent, db::TTransaction* transaction = nullptr);
  TUID CopyAdresse(const std::string& adresseID, const std::string& projektID, const std::string& vorgangID,
                   db::TTransaction* transaction = nullptr);
  TUID CopyKontakt(const std::string& kontaktID, const std::string& projektID, const std::string& vorgangID,
                   db::TTransaction* transaction = nullptr);
  TUID CopyText(const std::string& textID, const std::string& vorgangID, const std::string& zeileID,
                db::TTransaction* transaction = nullptr);
  TUID CopyArtikelAlsKopie(const std::string& artikelID);
  void CopyArtikelVZToStamm(const std::string& artikelID, const db::TBytes& grafik);
  void InsertProjektLog(int aktion, const std::string& projektID, const std::string& vorgangID);
  void InsertProjektLogInTransaction(int aktion, const std::string& projektID, const std::string& vorgangID,
                                     db::TTransaction* transaction);
  void InsertStornoJournal(const std::string& nummer, const std::string& matchcode, const std::string& titel,
                           db::TTransaction* transaction);
  void BestellwesenBereinigen();

  // ---- planning-only services and address changes (UnitDMMainPlanung)
  // Planning-only mode only; a failure rolls back silently.
  void DeleteVorgang(const std::string& vorgangID);
  // A new working document of the user's planning account; its ID.
  TUID CreatePlanungsVorgang();
  // Empties the working documents, only in the planning-only mode and only
  // when this is the last running copy of the program.
  void ClearPlanungsdaten();
  // Running copies of this program on the computer, this one included.
  static int CountProgramInstances();
  // Replaces the customer copies of active projects and documents with
  // fresh copies of the master; the number of projects and documents.
  int UpdateAdresseInAktivenVorgaengen(const std::string& adrID, const std::string& adressnummer);
  // The old number on the master, its project-level copies and copies in
  // active documents becomes the new one, with the customer type.
  int ChangeAdressnummer(const std::string& alteNummer, const std::string& neueNummer);
  // In the caller's run of IBTransaction1 (transaction is not used).
  void ChangeKundenAdresse(db::TTransaction* transaction, const std::string& projektID, const std::string& vorgangID,
                           const std::string& aktKundeID, const std::string& neueAdrID);
  // Every phone number of every address and contact, normalised; built on
  // first use and kept until cleared.
  TTelefonnummernListeAllerAdressenUndAnsprechpartnerList& GetTelefonnummernListe();
  void ClearTelefonnummernListe() { FTelefonliste.reset(); }

  // ---- lookups and caches, settings table
  TDMLookups& Lookups() { return FLookups; }
  TDMMainSettings& Settings() { return FSettingsServices; }
  TSettingsList& GetSettings() { return FSettingsServices.GetSettings(); }
  TNormalizePhoneNumber& GetPhoneNormalizer() { return FSettingsServices.GetPhoneNormalizer(); }
  TUserDefinedRequiredFieldList& GetUserDefinedRequiredFields() {
    return FSettingsServices.GetUserDefinedRequiredFields();
  }
  void SaveUserDefinedRequiredFields() { FSettingsServices.SaveUserDefinedRequiredFields(); }
  // Messages of services that show them (no windows: the module's UI).
  TDMMainUI& UI() { return ui_ ? *ui_ : defaultUI_; }

  // ---- components (other modules reach them by these names)
  db::TAttachment IBDatabase1;
  db::TTransaction IBTransaction1;
  db::TAttachment IBDatabaseMandant;
  db::TTransaction IBTransactionMandant;
  db::TStatement IBDataSetGetMandanten;
  db::TStatement IBSQLVersionMandant;
  db::TStatement IBSQLVersionen;
  db::TStatement IBSQLGetFormID;
  db::TStatement IBStoredProcCopyArt;
  db::TStatement IBStoredProcCopyAdresse;
  db::TStatement IBStoredProcCopyTXT;
  db::TStatement SP;
  db::TStatement SQL;
  // Number ranges: prepared on first use and kept, so a draw prepares nothing.
  db::TStatement IBSQLGetAdressMaske{&IBTransaction1};
  db::TStatement IBSQLGetAdressNummer{&IBTransaction1};
  db::TStatement IBSQLGetVorgangMaske{&IBTransaction1};
  db::TStatement IBSQLGetVorgangNummer{&IBTransaction1};
  db::TStatement IBSQLGetProjektMaske{&IBTransaction1};
  db::TStatement IBSQLGetProjektNummer{&IBTransaction1};
  db::TStatement IBSQLGetArtikelMaske{&IBTransaction1};
  db::TStatement IBSQLGetArtikelNummer{&IBTransaction1};
  db::TStatement IBSQLGetBLMaske{&IBTransaction1};
  db::TStatement IBSQLGetBLNummer{&IBTransaction1};

 private:
  void MandantVerbunden();
  template <typename F>
  auto PatternA(F&& work) -> decltype(work());
  template <typename F>
  auto PatternB(F&& work) -> decltype(work());
  void Status(const std::string& text);
  void Terminate();
  void BindDMqvo();
  static db::TConnectParams ConnectParams(const std::string& path);
  // SQL with one statement text and named string parameters, first row's first column.
  std::string FirstValue(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params);

  TDMMainUI* ui_;
  TDMMainUI defaultUI_;
  bool terminateRequested_ = false;
  TUID FEigeneAdrID;
  TDMLookups FLookups{*this};
  TDMMainSettings FSettingsServices{*this};
  std::shared_ptr<TTelefonnummernListeAllerAdressenUndAnsprechpartnerList> FTelefonliste;
};

// The one instance of the sales part; set by its creator (the main window).
extern TDMMain* DMMain;

}  // namespace kelmoria
