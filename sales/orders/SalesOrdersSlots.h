#pragma once
// The hooks of the document modules: the windows of other parts their
// actions open. The program's wiring fills them once at start
// (apps/Merkant/Wiring.cpp); a null member means the part is not there and
// the action behind it stays disabled. The planner's side of the documents
// is in SharedSlots.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UnitVZKalkulation.h"

class QWidget;

namespace kelmoria {

namespace db {
class TDataSetModel;
class TTransaction;
}
class TDMMain;
class TDMProjekte;
class TFrameqvoPlanungBasis;
namespace qvo {
class IqvoPlanung;
}

struct TSalesOrdersSlots {
  // The calculation dialog of marked articles: the input on OK, nothing on cancel (orders/ui). Null: the
  // calculation does nothing.
  std::function<std::optional<TKalkulationEingabe>()> KalkulationDialog;
  // The printing of the notes window's "Drucken" (the notes report of the reports part). Null: the action is off.
  std::function<void(QWidget* frame, db::TDataSetModel& notizen)> NotizenDruck;
  // The address selection over master suppliers of the conditions: the chosen address ID or empty (the address
  // windows). Null: "Lieferant hinzufügen" does nothing.
  std::function<std::string()> LieferantAuswahl;
  // The address editor on a master address of the conditions, modally; true on OK (masterdata/ui). Null: nothing.
  std::function<bool(const std::string& adrID)> AdresseBearbeiten;
  // The planning frame of the document editor, a child of parent (the planner bridge). Null: the editor shows its
  // lines only and the planning pages stay disabled.
  std::function<TFrameqvoPlanungBasis*(QWidget* parent)> PlanungsFrame;
  // "Bestellung drucken" of the document editor: the document's purchase orders per default supplier, modally,
  // in the editor's transaction (the reports part). Null: the action is disabled.
  std::function<void(QWidget* parent, TDMMain& dm, const std::string& vorgangID, db::TTransaction* editor)>
      BestellungDrucken;
  // The project editor's "Rechnungsjournal" page: the invoice journal made on the page when it has none yet,
  // then read for the project (the reports part). Null: the page is not there.
  std::function<void(QWidget* page, TDMMain& dm, const std::string& projID)> ProjektReJournal;
  // "Ausgabe" of the project list: the list report dialog over the opened list, starting on the current project,
  // modally (the reports part). Null: the action is hidden.
  std::function<void(QWidget* parent, TDMMain& dm, TDMProjekte& projekte)> ProjekteDrucken;
  // The planning-only mode's working document written to its file, and a file read into a new document (its
  // ID, empty when nothing came out; failures are shown there) (the order exchange). Null: the editor's file
  // commands keep the document in the database only.
  std::function<void(const std::string& vorgangID, const std::string& fileName)> PlanungsdateiSchreiben;
  std::function<std::string(const std::string& fileName)> PlanungsdateiLesen;
};

// The process's one set.
TSalesOrdersSlots& SalesOrdersSlots();

}  // namespace kelmoria
