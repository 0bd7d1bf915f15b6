#pragma once
// The hooks of the document windows: the frames and dialogs of other parts
// they show. The program's wiring fills them once at start
// (apps/Merkant/Wiring.cpp); a null member means the part is not there and
// the action behind it stays disabled.

#include <functional>
#include <string>

class QWidget;

namespace kelmoria {

namespace db {
class TDataSetModel;
class TTransaction;
}
class TDMMain;
class TDMProjekte;
class TFrameqvoPlanungBasis;

struct TSalesOrdersUiSlots {
  // The printing of the notes window's "Drucken" (the notes report of the reports part). Null: the action is off.
  std::function<void(QWidget* frame, db::TDataSetModel& notizen)> NotizenDruck;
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
  // The document list's submenu "Listen": the evaluation list liste (0 "Vorlaufliste", 1 "Wochenzahlen",
  // 2 "erweiterte Wochenzahlen", 3 "Gesamtumsatz Kunden", 4 "offene Angebote") shown modally and printed from there
  // (the reports part). Null: the five actions are disabled.
  std::function<void(QWidget* parent, TDMMain& dm, int liste)> Auswertungsliste;
};

// The process's one set.
TSalesOrdersUiSlots& SalesOrdersUiSlots();

}  // namespace kelmoria
