#pragma once
// The address data module: a filtered list of addresses or one address
// with its postal addresses, manufacturer code, currency, payment terms,
// discounts, additional representatives, contacts and supplier conditions;
// defaults, number draws and checks, record lock, save as one unit.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemTable.h"
#include "SalesMasterdataSlots.h"
#include "UnitCustomDataModul.h"
#include "UnitNummernmaske.h"
#include "UnitDMAdrKondition.h"
#include "UnitDMKontakt.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

// Extra conditions of the address query: texts beginning with "and" that
// name parameters, and the values of those parameters. Values are never
// pasted into the text.
struct TAdrFilter {
  std::string Conditions;
  masterdata::TParams Params;
};

// Boxes and questions of the module; windows answer them, tests too.
class TAdrDialogs {
 public:
  virtual ~TAdrDialogs() = default;
  virtual void ShowError(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
};

// The address import and export dialogs of the exchange part; registered
// by it. Import: true for OK (addresses were imported and committed).
class TAdressImportDialog {
 public:
  virtual ~TAdressImportDialog() = default;
  virtual bool Execute() = 0;
};
class TAdressExportDialog {
 public:
  virtual ~TAdressExportDialog() = default;
  virtual void Execute() = 0;
};
// The address windows are slots of SalesMasterdataSlots.h.
// The registered editor on the address; false when none is registered or it was cancelled.
bool RunAdressEditor(TDMMain& dm, const std::string& adrID, TAdresstyp typ);

// Whether a value meets a condition of the grid filter: values match at
// their start, "%" stands for any text, "or" and "and" join conditions and
// "null" matches an empty value; letters match whatever their case.
bool ExpertFilterMatches(const std::string& condition, const std::string& value);

class TDMAdr : public TCustomDataModul {
 public:
  explicit TDMAdr(TDMMain& dm, TLockDialogs* lockDialogs = nullptr, TAdrDialogs* dialogs = nullptr);
  ~TDMAdr() override;

  // ---- base operations
  void OpenQuery(const std::string& filter, const std::string& id) override;  // filter without parameters
  void OpenQuery(const TAdrFilter& filter, const std::string& id);
  void SetTransaction(db::TTransaction* transaction) override;
  TUID CopyRecord(const std::string& id, const std::string& neuerName) override;
  void OpenRecord(const std::string& id) override;
  void Save(bool commit) override;
  bool IsModified() override;
  TUID GetRecordID() override;

  // ---- own operations
  void SetFilter(const TAdrFilter& filter);
  void Edit();
  std::string GetNextAdressnummer(TAdresstyp typ);
  bool IstProjektAdresse();
  void SetFOSKuerzel(const std::string& text);
  void SetName(const std::string& text);
  std::string GetAnschriftText(int kind);  // 0 delivery, 1 invoice
  std::vector<std::string> GetEMailAdressen(const std::string& adrID);
  void NeueAdresse();
  void NeueAdresseTyp(TAdresstyp typ);
  bool BearbeiteAdresse();
  void DeleteAdresse();
  void Drucken();
  void Importieren();
  void Exportieren();
  void AddRabatt();
  void DeleteRabatt();
  void AddAnschrift();
  void DuplicateAnschrift();
  void DeleteAnschrift();
  void SetRechnungsanschrift();
  void SetLieferanschrift();
  // Moves the postal cursor and hands its key to the contacts.
  void AnschriftScrolled();
  // Reopens the three lists of info texts already used.
  void OpenInfoTexte();
  // The place list of the postal-address dialog; opened on demand.
  void OpenOrte();
  void EditWarengruppen();

  // ---- actions of the editor's buttons
  void A_ZahlBed();
  void A_Waehrung();
  bool A_ZusVertreter_LoeschenEnabled();
  void A_ZusVertreter_Loeschen();
  // Filters the rows already fetched through the grid filter dialog.
  void A_ExpertFilter();
  static const std::vector<std::string>& ExpertFilterFields();
  // Filters the rows already fetched; no values: all rows again.
  void SetExpertFilter(const TExpertFilterValues& values);

  // Rows fetched from the open address query per step; the list shows the
  // first packet at once and fetches on as the grid needs more.
  std::size_t PacketRecords = 100;
  bool FetchMore();  // false when all rows are in
  void FetchAll();
  bool AllFetched() const { return allFetched_; }

  // Whether another address of the same project and document (or another
  // master address) carries the number.
  bool AdressnummerVergeben(const std::string& nummer);

  // Posts the address record: checks, number check, the write to T_ADR.
  void PostAdresse();

  std::unique_ptr<TDMKontakt> Kontakte;
  std::unique_ptr<TDMAdrKondition> Kondition;

  memtable::TMemTable Adressen;      // the address query
  memtable::TMemTable Anschriften;   // postal addresses of the loaded address
  memtable::TMemTable FOS;           // manufacturer code
  memtable::TMemTable Rabatte;       // discounts per article group
  memtable::TMemTable Waehrung;      // currency of the address
  memtable::TMemTable Zahlbed;       // payment terms of the address
  memtable::TMemTable ZusVertreter;  // additional representatives
  memtable::TMemTable MasterWaehrungen;
  memtable::TMemTable MasterZahlbed;
  memtable::TMemTable InfoTexte1, InfoTexte2, InfoTexte3;  // distinct INFO1..INFO3
  memtable::TMemTable Orte;           // places: ID, PLZ_ORT, LAND
  memtable::TMemTable Warengruppen;   // article groups: ID, NAME
  memtable::TMemTable Vertreter;      // contacts of the own address: ID, NAME

 private:
  void CreateFields();
  void OpenAnschriften(const std::string& adrID);
  void OpenLookups();
  void OpenWarengruppen();
  void OpenDependent(memtable::TMemTable& table, const std::string& sql, const masterdata::TParams& params);
  void CheckNummer();
  void CheckMarken();
  void ApplyAnschriften();
  void ApplyFOS();
  void SaveWaehrung(bool commit);
  void SaveZahlbed(bool commit);
  void ApplyRabatte();
  void ApplyZusVertreter();
  void BeforeAdresse();
  TAdresstyp CurrentTyp() const;
  bool OwnTransaction() const { return Transaction() == &IBT; }

  TAdrDialogs* dialogs_;
  TAdrFilter filter_;
  db::TStatement IBQAdressen;
  bool allFetched_ = true;
  bool lockTaking_ = false;
  bool neueAdresse_ = false;   // the record being edited was inserted
  bool recordWanted_ = false;  // OpenRecord with a key: an empty result is no new address
  TUID anschriftenAdr_;
  std::string gezogeneNummer_;  // the number drawn last, not typed by the user
  std::unique_ptr<TNummernSperre> nummernSperre_;  // held while a new master is stored
};

}  // namespace kelmoria
