#pragma once
// What the report part offers the document editor and the document list.
// The program's wiring fills it once at start (apps/Merkant/Wiring.cpp);
// a null member means printing is not available and the print action
// stays disabled.

#include <functional>

#include "UnitConfig.h"

class QWidget;

namespace kelmoria::db {
class TTransaction;
}

namespace kelmoria {

class TDMMain;

struct TSalesReportsUiSlots {
  // "Drucken" of a customer document: the document report window on its
  // reports (preview, printer, PDF, mail); after OK the stock postings and
  // the printed status, in the transaction of the editor that holds the
  // document when one is given (reports/ui); true after OK. The document
  // editor reaches it through the planner seam's report (SharedSlots.h).
  std::function<bool(QWidget* parent, TDMMain& dm, const TUID& vorgangID, db::TTransaction* editor)> DruckeVorgang;
  // The address chooser of the statistics window: master addresses of the
  // types in the bit set (bit n: type n); the chosen key, empty when
  // cancelled (masterdata/ui). Null: its "..." button stays disabled.
  std::function<TUID(TDMMain& dm, int adrTypen, QWidget* parent)> AdressAuswahl;
};

TSalesReportsUiSlots& SalesReportsUiSlots();

}  // namespace kelmoria
