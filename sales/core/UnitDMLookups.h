#pragma once
// Choice lists of the sales input fields and the caches behind them. A
// mapped entry is display text, tab, stored value; a free entry is plain
// text. The combo boxes of the windows take these lists as they are.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

using TChoiceList = std::vector<std::string>;

// The caches live as long as this object (one per main data module).
class TDMLookups {
 public:
  explicit TDMLookups(TDMMain& dm) : dm_(dm) {}

  TChoiceList Anreden();  // free: one empty entry, then the salutations
  TChoiceList Titel();    // free: one empty entry, then the titles
  TChoiceList AdrTypen(bool withAll);                                // mapped
  TChoiceList AdrTypenFiltered(bool withAll, unsigned typeSet);      // bit n admits type n
  TChoiceList FromSQL(const std::string& select);                    // free, not cached
  TChoiceList Laender() { return FromSQL("select distinct LAND from T_ADR_ORT order by LAND"); }
  TChoiceList Waehrungen();                                          // mapped, not cached
  // Rates as free texts; defaultRate gets the rate flagged "J" (the last one).
  TChoiceList MwSt(double& defaultRate);
  TChoiceList Vorgangsarten();                                       // mapped
  TChoiceList VorgangsartenFiltered(bool onlyCreditNotes);           // mapped, read each time
  TChoiceList Warengruppen(bool withAll);                            // mapped, tree order
  TUID GetFirstWarengruppeID() const;
  void ClearWarengruppenCache() { FWarengruppen.reset(); }
  // Report-owner number of a class name; 1 when unknown or on any failure.
  int GetFormularID(const std::string& name);

 private:
  std::vector<std::vector<std::string>> Rows(const std::string& select, bool rollback = false);
  void LoadUnique(TChoiceList& cache, const std::string& select);
  TDMMain& dm_;
  TChoiceList FAnreden, FTitel, FAdrTypen, FVorgangsarten;
  std::optional<TChoiceList> FWarengruppen;
  std::map<std::string, int> FFormularIDs;
};

// Display text and stored value of a mapped entry.
std::string ChoiceText(const std::string& entry);
std::string ChoiceValue(const std::string& entry);

}  // namespace kelmoria
