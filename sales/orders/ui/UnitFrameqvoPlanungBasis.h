#pragma once
// What the document editor needs of its planning frame. The frame itself
// embeds the planner and lives with it (planner/sales-bridge); the editor
// gets one through OrdersSlots().PlanungsFrame and shows only its line
// page without it.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "PlanungSlots.h"
#include "Undo.h"
#include "UnitArtikelPlanung.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

class TDMVZ;

class TFrameqvoPlanungBasis : public QWidget, public IFrameqvoPlanung, public IArtikelPlanung {
 public:
  using QWidget::QWidget;

  // Binds the frame to the document and shows its stored planning (or the
  // default planning when it has none).
  virtual void LoadPlanung(TDMVZ& vz, const std::string& projID, const std::string& vorgangID) = 0;
  // Render timers and the planner's shortcuts on or off.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void SetShortCuts(bool on) = 0;
  // 0 plan, 2 3D world; the frame does not report a change made this way.
  virtual void SetPage(int index) = 0;
  virtual bool IsModified() const = 0;
  // With doSave the planning and its previews go into the document's
  // transaction; a failure raises and leaves the stored planning as it was.
  virtual void SavePlanung(bool doSave, bool withTextures) = 0;
  virtual void DeleteGrafiken(const TIntegerDynArray& ids) = 0;
  // 0 no label, 1 position, 2 article number, 3 short text.
  virtual int GetGrafikTextIndex() const = 0;
  virtual bool ObjectExists(std::int32_t id) const = 0;
  // The graphics with these IDs out of another document's stored planning
  // into this planner; their new IDs in the same order (0 for one not
  // copied), empty when the source has no planning.
  virtual std::vector<std::int32_t> CopyGrafikenFromVorgang(const std::string& quelleProjID,
                                                            const std::string& quelleVorgangID,
                                                            const std::vector<std::int32_t>& grafikIDs) = 0;

  // The editor's undo history; the planner records into it (not owned).
  // Set before the first LoadPlanung.
  TUndo* UndoVerwaltung = nullptr;

  // Fired by the planner through the frame; each only when set.
  std::function<void(const TIntegerDynArray& grafikIDs)> OnDeleteClick;
  std::function<void()> OnRefresh2DBeschriftung, OnSaveClick, OnExitClick;
  std::function<void(int page)> OnPageChange;
  std::function<std::string()> OnGetPlanungName;
};

}  // namespace kelmoria
