#pragma once
// The hooks of the address, article, contact and purchasing modules: the
// windows of other parts their actions open; the hooks the windows
// themselves call are in ui/SalesMasterdataUiSlots.h. The program's wiring fills
// them once at start (apps/Merkant/Wiring.cpp); a null member means the
// part is not there and the action behind it stays disabled (or, where a
// member says so, the built-in default runs).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UnitConfig.h"

namespace kelmoria {

namespace db {
class TTransaction;
}
namespace memtable {
class TMemTable;
}
class TDMMain;
class TDMArtikel;
class TDMBL;
class TDMKontakt;
class TAdressImportDialog;
class TAdressExportDialog;
class IReJournal;
class IFrameqvoPlanung;

using TAdressImportFactory = std::function<std::unique_ptr<TAdressImportDialog>(TDMMain&)>;
using TAdressExportFactory = std::function<std::unique_ptr<TAdressExportDialog>(TDMMain&)>;
// Edits the address with the key (empty: a new one of the type) modally; true for OK.
using TAdressEditorRunner = std::function<bool(TDMMain& dm, const std::string& adrID, TAdresstyp typ)>;
// Opens the options on the page with the code (1 currencies, 3 payment terms, 7 article groups)
// modally; true for OK, selectedKey receives the page's current key.
using TAdrOptionenRunner = std::function<bool(TDMMain& dm, int pageCode, TUID& selectedKey)>;
// The grid filter dialog: the caption, the fields offered; one condition per field typed; true for OK.
using TExpertFilterValues = std::vector<std::pair<std::string, std::string>>;
using TAdrExpertFilterRunner = std::function<bool(const std::string& caption, const std::vector<std::string>& fields,
                                                  TExpertFilterValues& values)>;
// Prints over the opened address list with the report form id, in the transaction.
using TAdrDruckRunner =
    std::function<void(TDMMain& dm, memtable::TMemTable& adressen, int formularID, db::TTransaction* transaction)>;
// Shows the bound current row of the module's table modally; true for OK (the caller posts).
using TKontaktDialogRunner = std::function<bool(TDMKontakt& module, bool showAccount, bool showCommission,
                                                const std::string& passwortBestaetigung)>;
// Makes the journal module for one operation (created and freed inside it).
using TReJournalFactory = std::function<std::unique_ptr<IReJournal>(TDMMain& dm)>;
// The purchase-order report window for the module's list and report form, modal.
using TBLAusgabe = std::function<void(TDMBL& bl, const std::string& reportFormID)>;

// Windows the article list's actions open; the editor, selection, deletion, supplier choice and options are
// filled by masterdata/ui, the others by the parts named at them.
struct TArtikelFenster {
  // The article editor: id ("-1" new), parent, article group, planning frame, transaction (null = its own),
  // order-line fields, new bill of materials; true for OK. Null: "Neu", "Bearbeiten", "Stückliste erstellen" disabled.
  std::function<bool(TDMMain& dm, const std::string& id, const std::string& parent, const std::string& warengruppe,
                     IFrameqvoPlanung* planung, db::TTransaction* transaction, bool vorgangszeile,
                     bool neueStueckliste)>
      Editor;
  // The article selection (no bills of materials; order-line articles when the flag is set): the chosen key,
  // empty when cancelled. Null: "Artikel hinzufügen" disabled.
  std::function<TUID(TDMMain& dm, bool vorgangsArtikel)> Auswahl;
  // The deletion wizard for the article; true for OK. Null: "Löschen" disabled.
  std::function<bool(TDMMain& dm, const std::string& id)> Loeschen;
  // The address selection restricted to an address type: the chosen key, empty when cancelled. Null: "Lieferant
  // hinzufügen" of the editor disabled.
  std::function<TUID(TDMMain& dm, TAdresstyp typ)> AdressAuswahl;
  // The options dialog on a page (7 article groups): true for OK, the page's current key. Null: the article
  // groups' buttons disabled.
  std::function<bool(TDMMain& dm, int pageCode, TUID& selectedKey)> Optionen;
  // The report dialog over the selection (a later part). Null: "Drucken" disabled.
  std::function<void(TDMArtikel& artikel)> Drucken;
  // The search dialog (a later part). Null: the search button disabled.
  std::function<void(TDMArtikel& artikel)> Suchen;
  // The article export and import, true = OK (the exchange part). Null: "Export" / "Import" disabled.
  std::function<void(TDMMain& dm)> Exportieren;
  std::function<bool(TDMMain& dm)> Importieren;
};

// What the similar-address search gets of a new master address.
struct TAehnlicheAdresseAnfrage {
  TUID AdrID;  // the new address, not to be compared with itself
  std::string Name1, Name2, Name3, Strasse, PLZ;
};

struct TSalesMasterdataSlots {
  // ---- addresses
  // The address import and export windows (the exchange part). Null: "Import" / "Export" disabled.
  TAdressImportFactory AdressImport;
  TAdressExportFactory AdressExport;
  // The address editor (masterdata/ui). Null: "Neu" and "Bearbeiten" of the address list disabled.
  TAdressEditorRunner AdressEditor;
  // The options dialog as a chooser (core/ui). Null: the choice is cancelled.
  TAdrOptionenRunner AdrOptionen;
  // The grid filter dialog over the address list. Null: "Expertensuche" disabled.
  TAdrExpertFilterRunner AdrExpertFilter;
  // The address report dialog (the report windows). Null: "Drucken" of the address list disabled.
  TAdrDruckRunner AdrDruck;
  // The evaluation list "Adressen + Ansprechpartner" (the reports part). Null: "Serienbriefliste" disabled.
  std::function<void(TDMMain& dm)> SerienbriefListe;
  // The document list on an address number (the documents part). Null: "Vorgänge öffnen" disabled.
  std::function<void(const std::string& adressnummer)> VorgaengeZurAdresse;
  // The contact dialog (masterdata/ui). Null: the edit is cancelled.
  TKontaktDialogRunner KontaktDialog;

  // ---- articles and purchasing
  // The article windows (masterdata/ui).
  TArtikelFenster Artikel;
  // The evaluation list of stock quantities (the reports part). Null: "Lagermengen" disabled.
  std::function<void(TDMMain& dm)> ArtikelLagermengen;
  // The invoice journal of the stock postings (the reports part). Null: a stand-in over T_RE_JOURNAL.
  TReJournalFactory ReJournal;
  // The purchase-order report window (the reports part). Null: "Ausgabe" disabled.
  TBLAusgabe BLAusgabe;
};

// The process's one set.
TSalesMasterdataSlots& SalesMasterdataSlots();

}  // namespace kelmoria
