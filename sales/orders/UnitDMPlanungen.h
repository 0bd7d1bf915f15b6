#pragma once
// The stored planning of one document (T_PLANUNGEN): the planner's scene
// stream and its previews, one record per project and document, read and
// written inside the document's transaction.

#include <string>

#include "Database.h"
#include "PlanungSlots.h"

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

}  // namespace kelmoria
