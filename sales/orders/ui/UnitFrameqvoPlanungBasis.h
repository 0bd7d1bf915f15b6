#pragma once
// What the document editor needs of its planning frame. The frame itself
// embeds the planner and lives with it (planner/sales-bridge); the editor
// gets one through SalesOrdersUiSlots().PlanungsFrame and shows only its line
// page without it.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "SharedSlots.h"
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

  // The graphics as a block document; false without planner, IDs or a written block.
  virtual bool SaveToBlockStream(TPlanungBytes& stream, const TIntegerDynArray& ids, bool withTextures) = 0;
  // A block document into the plan; mode 1 hands the graphics to the user
  // for placing. The stored and the new IDs in the same order; true when read.
  virtual bool LoadFromBlockStreamMode(const TPlanungBytes& stream, TIntegerDynArray& oldIDs, int mode,
                                       TIntegerDynArray& newIDs) = 0;
  // Copies beside the graphics, inside the open undo step; their IDs in the
  // same order (0 for one not copied).
  virtual TIntegerDynArray CloneGrafiken(const TIntegerDynArray& ids, bool group) = 0;
  // The planner's article view for the graphic: "Ok" renews the picture of
  // line vzID, "Alle" those of every line with a graphic.
  virtual void UpdateArtikelBilder(std::int32_t grafikID, const std::string& vzID, const std::string& anchorID) = 0;
  // A placeholder graphic (a flat plane object) for a line imported without
  // a block of its own; its ID, 0 when there is none.
  virtual int AddPlaneObject() { return 0; }

  // The editor's undo history; the planner records into it (not owned).
  // Set before the first LoadPlanung.
  TUndo* UndoVerwaltung = nullptr;

  // Fired by the planner through the frame; each only when set.
  std::function<void(const TIntegerDynArray& grafikIDs)> OnDeleteClick;
  std::function<void()> OnRefresh2DBeschriftung, OnSaveClick, OnExitClick;
  std::function<void(int page)> OnPageChange;
  std::function<std::string()> OnGetPlanungName;
  // The planner's clipboard: the graphics with their block document.
  std::function<void(const TIntegerDynArray& grafikIDs, const TPlanungBytes& block)> OnCopyClick;
  // Pasted from the clipboard or the fast-copy memory; userInsert: placed by the user.
  std::function<void(bool userInsert)> OnPasteClick, OnFastPasteClick;
  std::function<void(const TIntegerDynArray& grafikIDs)> OnFastCopyClick;
  std::function<void(const TIntegerDynArray& neu, const TIntegerDynArray& alt)> OnCloneClick;
  // The planning-only file commands; fileName empty: the open dialog asks.
  std::function<void()> OnNewClick, OnSaveAsClick;
  std::function<void(const std::string& fileName)> OnOpenClick;
};

}  // namespace kelmoria
