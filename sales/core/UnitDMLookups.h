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
class TChoiceModel;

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
  // The suppliers that belong to no project or document, by number:
  // mapped, "number matchcode" and the address key; read each time.
  TChoiceList Lieferanten();
  // Name 1 and 2, street, postcode and town of an address's invoice (1) or
  // delivery (0) address, one per line; empty when it has none.
  std::string AnschriftText(const std::string& adrID, int kind);

  // ---- the fills of the choice boxes; a null box is left alone (nothing is read)
  void FillAnredeCombo(TChoiceModel* box);  // free, style unchanged
  void FillTitelCombo(TChoiceModel* box);   // free, style unchanged
  void FillAdrTypCombo(TChoiceModel* box, bool withAll);  // mapped, first entry selected
  void FillAdrTypComboFiltered(TChoiceModel* box, bool withAll, unsigned typeSet);
  void FillComboFromSQL(TChoiceModel* box, const std::string& select);  // free
  void FillLandCombo(TChoiceModel* box);
  void FillProjektMatchcodeCombo(TChoiceModel* box);
  void FillVorgangMatchcodeCombo(TChoiceModel* box);
  void FillWaehrungCombo(TChoiceModel* box);         // mapped
  void FillWaehrungKuerzelCombo(TChoiceModel* box);  // plain codes, list only
  void FillMwStCombo(TChoiceModel* box, double& defaultRate);  // free, style unchanged
  void FillVorgangsartenCombo(TChoiceModel* box);    // mapped
  void FillVorgangsartenComboFiltered(TChoiceModel* box, bool onlyCreditNotes);
  void FillWarengruppenCombo(TChoiceModel* box, bool withAll);  // mapped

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
