#pragma once
// Undo receivers of document-line changes. Each receiver is both the
// receiver and the data of its undo item (TUndo::AddItem(op, 0, receiver));
// the history owns it. A receiver acts only when the data object is of its
// own class. Operations: 1 a line was inserted, 2 changed, 3 deleted.

#include <optional>
#include <string>
#include <vector>

#include "Undo.h"
#include "UnitDMVZ.h"

namespace kelmoria {

class TUndoVZ : public TUndoObject {
 public:
  explicit TUndoVZ(TDMVZ& owner) : Owner(owner) {}
  void SetVZID(const std::string& vzID) { VZIDs = {TUID(vzID)}; }
  void SetVZIDs(const TUIDArray& ids) { VZIDs = ids; }
  void SaveArtikel(const TFOSArtikel& artikel, const std::string& vzID) {
    Artikel = artikel;
    ArtikelVZID = vzID;
  }
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;

  TDMVZ& Owner;
  // a re-configured catalogue article
  TUID ArtikelVZID;
  std::optional<TFOSArtikel> Artikel;
  // operation 1
  TUIDArray VZIDs;
  // moving
  TUID MoveVZID;
  int AltePosition = -1;
  // operation 3 and article edits (order exchange format)
  std::optional<db::TBytes> DeletedLines, EditedLines;
  // caption and text edits
  TUID TxtID;
  std::string AlterKurztext;
  std::optional<std::string> AlterText;
  // "Faktura abtrennen"
  std::int32_t AbgetrennteGrafik = -1;
  TUID AbgetrennteVZID, AbgetrennterArtikel;
  std::optional<db::TBytes> AbgetrenntesBild;
  // "Faktura zuweisen"
  std::int32_t ZugewieseneGrafik = -1;
  TUID ZugewiesenerArtikel;
};

// Alternative / optional / special make: the listed lines (or article
// copies) with the value each held before the change, restored exactly.
class TUndoVZIds : public TUndoObject {
 public:
  explicit TUndoVZIds(TDMVZ& owner) : Owner(owner) {}
  // IDs of the changed rows, each with its value before the change.
  void SetVZIDs(const TUIDArray& ids, const std::vector<bool>& oldValues) {
    VZIDs = ids;
    OldValues = oldValues;
  }
  TDMVZ& Owner;
  TUIDArray VZIDs;
  std::vector<bool> OldValues;
  bool Value = false;  // the value that was set

 protected:
  // Restores the old values: the rows that held true and those that held false.
  template <class Setter>
  void Restore(Setter&& set) {
    TUIDArray on, off;
    for (std::size_t i = 0; i < VZIDs.size(); ++i) (i < OldValues.size() && OldValues[i] ? on : off).push_back(VZIDs[i]);
    if (!on.empty()) set(on, true);
    if (!off.empty()) set(off, false);
    Owner.RefreshCurrent();
  }
};
class TUndoVZAlternativ : public TUndoVZIds {
 public:
  using TUndoVZIds::TUndoVZIds;
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
};
class TUndoVZOptional : public TUndoVZIds {
 public:
  using TUndoVZIds::TUndoVZIds;
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
};
class TUndoVZSonder : public TUndoVZIds {
 public:
  using TUndoVZIds::TUndoVZIds;
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
};

// "Kalkulation": the eight calculation values of each article copy.
class TUndoVZMultiKalk : public TUndoObject {
 public:
  explicit TUndoVZMultiKalk(TDMVZ& owner) : Owner(owner) {}
  void Add(const TDMVZ::TKalkulationswerte& w) { Werte.push_back(w); }
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
  TDMVZ& Owner;
  std::vector<TDMVZ::TKalkulationswerte> Werte;
};

}  // namespace kelmoria
