#pragma once
// The stored planning of one document (T_PLANUNGEN): the planner's scene
// stream and its previews, one record per project and document, read and
// written inside the document's transaction.

#include <cstdint>
#include <string>
#include <vector>

#include "Database.h"
#include "SharedSlots.h"

namespace kelmoria {

class TDMMain;

// Preview sources of a save; an empty one keeps the stored column.
struct TPlanungVorschau {
  TPlanungBytes BMP2D, BMP3D;
  // bitmaps, stored as JPEG
  TPlanungBytes JPG2D, JPG3D;
};

class TDMPlanungen {
 public:
  // Throws "Übergebenes Objekt nicht initialisiert!" without a transaction.
  TDMPlanungen(TDMMain& dm, db::TTransaction* transaction);

  void OpenPlanung(const std::string& projID, const std::string& vorgangID);
  // The stored scene (older text scenes come decompressed) and its VERSION;
  // -1 and the stream untouched when there is none.
  int LoadPlanungStream(TPlanungBytes& stream) const;
  // Writes the record of the pair in one statement: a failure leaves the
  // stored planning as it was and raises. A preview that does not convert
  // keeps its stored picture.
  void SavePlanung(const std::string& name, const TPlanungBytes& stream, const TPlanungVorschau& vorschau = {});
  void ClosePlanung();

  const std::string& ProjID() const { return projID_; }
  const std::string& VorgangID() const { return vorgangID_; }
  // Key of the open record, empty when the pair has none yet.
  const std::string& PlanungID() const { return id_; }

 private:
  TDMMain& dm_;
  db::TTransaction* transaction_;
  std::string projID_, vorgangID_, id_;
  bool hasBin_ = false;
  int version_ = -1;
  TPlanungBytes bin_;
};

// What the document's planning frame needs of the planner to load and save.
class IPlanungSzene {
 public:
  virtual ~IPlanungSzene() = default;
  virtual void SetCadencersEnabled(bool on) = 0;
  virtual bool LoadSceneStream(const TPlanungBytes& stream) = 0;
  // The older text scene of VERSION 0 records.
  virtual bool LoadqvoSceneStream(const TPlanungBytes& stream) = 0;
  virtual void LoadDefaultScene() = 0;
  // False when the planner could not write its scene.
  virtual bool SaveSceneStream(TPlanungBytes& stream, bool withTextures) = 0;
  // The 2D plan as 24-bit BMP of that size.
  virtual TPlanungBytes Get2DBitmap(int width, int height) = 0;
  // The graphics with these IDs, textures included; false when none was written.
  virtual bool SaveGrafikenToBlockStream(const std::vector<std::int32_t>& ids, TPlanungBytes& stream) = 0;
  // Inserts a block stream without asking; the graphics' stored and new IDs, in the same order.
  virtual bool LoadFromBlockStream(const TPlanungBytes& stream, std::vector<std::int32_t>& oldIDs,
                                   std::vector<std::int32_t>& newIDs) = 0;
};

// Loads the stored planning of the pair into the planner; false (the frame
// then starts the default planning) without planner, storage, IDs or a
// stored scene.
bool LoadStoredPlanung(IPlanungSzene* szene, TDMPlanungen* storage, const std::string& projID,
                       const std::string& vorgangID);
// The planning as "Planung" with its 2D previews, inside the document's
// transaction. A scene the planner cannot write raises and stores nothing.
void SavePlanungScene(IPlanungSzene& szene, TDMPlanungen& storage, bool withTextures);
// Copies the graphics with these IDs from the source document's stored
// planning into the target's, which is saved (created from the default
// planning when it has none). On return grafikIDs holds the IDs the planner
// reports as stored and neueIDs the new ones; both are empty when the source
// has no planning. Raises without a target pair, storing nothing.
void CopyPlanungGrafiken(IPlanungSzene& szene, TDMPlanungen& storage, const std::string& quelleProjID,
                         const std::string& quelleVorgangID, const std::string& zielProjID,
                         const std::string& zielVorgangID, std::vector<std::int32_t>& grafikIDs,
                         std::vector<std::int32_t>& neueIDs);

// The new IDs in the order of the asked ones (the planner answers in the
// order of its block). An asked graphic it did not copy gets 0; nothing
// copied at all gives an empty list.
std::vector<std::int32_t> NeueGrafikIDsInReihenfolge(const std::vector<std::int32_t>& gefragt,
                                                     const std::vector<std::int32_t>& alte,
                                                     const std::vector<std::int32_t>& neue);

}  // namespace kelmoria
