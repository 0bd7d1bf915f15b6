// The line module's "Kalkulation markierter Artikel".
#include <memory>

#include "Translation.h"
#include "SalesOrdersSlots.h"
#include "Undo.h"
#include "UnitDMVZ.h"
#include "UnitVZKalkulation.h"
#include "UnitUndoVZ.h"

namespace kelmoria {

namespace {
// The row index is shared with Angehakt and Wert of TKalkulationEingabe, so a reordering here has
// to be made there as well.
const char* const kSpalten[kKalkulationsZeilen] = {"PROZ_AUFSCHLAG", "PROZ_EK",        "PROZ_VK",
                                                   "AUFSCHLAGSBASIS", "PROZ_LIEFER",   "PROZ_VERTRAGEN",
                                                   "PROZ_MONTAGE",    "PROZ_MWST"};
const char* const kBasen[] = {"EK_PREIS", "LISTEN_PREIS", "ZUSCHLAG_PREIS"};
}  // namespace

const char* KalkulationsSpalte(int zeile) { return kSpalten[zeile]; }

// An index outside 0 to 2 falls back to EK_PREIS: 1 gives LISTEN_PREIS, while -1 and 3 both give
// EK_PREIS.
const char* AufschlagsbasisWert(int index) { return index >= 0 && index < 3 ? kBasen[index] : kBasen[0]; }

bool TKalkulationEingabe::IsAnythingChecked() const {
  for (bool b : Angehakt)
    if (b) return true;
  return false;
}

// Each parameter is named after its column. With rows 1 and 7 checked the result is "update T_ART
// set PROZ_EK=:PROZ_EK,PROZ_MWST=:PROZ_MWST where ID=:ID"; with nothing checked it is empty.
std::string KalkulationUpdateSQL(const std::array<bool, kKalkulationsZeilen>& angehakt) {
  std::string set;
  for (int i = 0; i < kKalkulationsZeilen; ++i) {
    if (!angehakt[i]) continue;
    if (!set.empty()) set += ",";
    set += std::string(kSpalten[i]) + "=:" + kSpalten[i];
  }
  if (set.empty()) return {};
  return "update T_ART set " + set + " where ID=:ID";
}

void TDMVZ::KalkulationMarkierterArtikel(const TUIDArray& artIDs) {
  TWaitCursor wait(Dialogs());
  if (!SalesOrdersSlots().KalkulationDialog) return;
  const std::optional<TKalkulationEingabe> e = SalesOrdersSlots().KalkulationDialog();
  if (!e || !e->IsAnythingChecked()) return;
  EnsureStarted();
  std::unique_ptr<TUndoVZMultiKalk> receiver;
  // The old values have to be read before the update loop below overwrites them, otherwise undo
  // would restore the new ones.
  if (undo_) {
    TUIDArray ids;
    for (const auto& id : artIDs)
      if (!id.empty()) ids.push_back(id);
    if (!ids.empty()) {
      receiver = std::make_unique<TUndoVZMultiKalk>(*this);
      for (const auto& w : GetKalkulationswerte(ids)) receiver->Add(w);
    }
  }
  const std::string sql = KalkulationUpdateSQL(e->Angehakt);
  for (const auto& id : artIDs) {
    std::vector<std::pair<std::string, db::TValue>> params;
    // Skips the same unchecked rows as KalkulationUpdateSQL, so the parameters match the
    // placeholders in the statement.
    for (int i = 0; i < kKalkulationsZeilen; ++i) {
      if (!e->Angehakt[i]) continue;
      if (i == kzAufschlagsbasis)
        params.emplace_back(kSpalten[i], std::string(AufschlagsbasisWert(e->Aufschlagsbasis)));
      else
        params.emplace_back(kSpalten[i], Currency::FromDouble(e->Wert[i]).RoundTo(4));
    }
    params.emplace_back("ID", std::string(id));
    Exec(sql, params);
  }
  OrderVZ({}, {}, false);
  RefreshCurrent();
  // The undo step is recorded after the updates have run; an exception in Exec leaves no step for
  // a change that did not happen.
  if (receiver) {
    undo_->BeginTransaction(_("Kalkulation"));
    undo_->AddItem(2, 0, std::move(receiver));
    undo_->EndTransaction();
  }
}

}  // namespace kelmoria
