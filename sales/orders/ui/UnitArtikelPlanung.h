#pragma once
// What the line page asks of the planning frame for configured catalogue
// articles: inserting one through the configurator, editing, copying and
// applying property profiles, refreshing from current catalogue data and
// the editable properties for the configuration check. The planning frame
// (planner/sales-bridge) does the work; without it the actions stay off.
// positionID: the line the grid shows again once the lines are reloaded.

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace kelmoria {

class TDMVZ;

class IArtikelPlanung {
 public:
  virtual ~IArtikelPlanung() = default;
  // The configurator dialog, then graphic (hung at the mouse when
  // interactive) and line, one undo step.
  virtual void ArtikelEinfuegen(bool interactive, const std::string& positionID) = 0;
  // The configurator's edit dialog for the line of a graphic, or of a line
  // without graphic.
  virtual void FakturaeigenschaftenBearbeiten(std::int32_t grafikID, const std::string& positionID) = 0;
  virtual void ArtikelBearbeitenByVZID(const std::string& vzID, const std::string& positionID) = 0;
  // "Merkmale kopieren": the dialog with property check boxes.
  virtual void ArtikelPruefen(std::int32_t grafikID, const std::string& positionID) = 0;
  // The copied profile applied to the graphic's article; false on failure
  // (sonderanfertigung: the line is a special make, never changed).
  virtual bool MerkmaleAnwenden(std::int32_t grafikID, const std::string& positionID, bool& sonderanfertigung) = 0;
  virtual bool ArtikelAktualisieren(std::int32_t grafikID, const std::string& positionID) = 0;
  // Empty when the line has no configured article or it cannot be read.
  virtual std::string GetEditableProperties(const std::string& vzID) = 0;
  // Before every batch of profile applications or refreshes.
  virtual void ClearMerkmalCache() = 0;
  // The configurator holds a copied property profile for the manufacturer.
  virtual bool HasCopyProfil(const std::string& herstID) = 0;
  // An article operation or the configurator is running, or the planner
  // holds a graphic being placed or dragged: nothing may be inserted now.
  virtual bool IsBusy() const = 0;
};

// The copied property profile on each graphic, in order, with a progress
// window of one step each; the lines reloaded once at the end (on
// positionID), then the failures and special makes told.
void MerkmaleAnwendenAlle(IArtikelPlanung& planung, TDMVZ& vz, const std::vector<std::int32_t>& grafikIDs,
                          const std::string& positionID, QWidget* owner);

}  // namespace kelmoria
