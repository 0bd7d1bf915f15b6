#pragma once
// The suppliers of an article with their conditions, prices, supplier
// article numbers and the one standard supplier, edited in memory and
// written in the article's transaction when the article is saved.

#include <optional>
#include <string>

#include "MemTable.h"
#include "UnitCustomDataModul.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

// The questions and boxes of the module; windows answer them, tests too.
class TArtKonditionDialogs {
 public:
  virtual ~TArtKonditionDialogs() = default;
  // The typed text, or nothing when cancelled.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& text) = 0;
  virtual bool Confirm(const std::string& text) = 0;  // Yes / No
  virtual void ShowError(const std::string& text) = 0;
};

class TDMArtKondition : public TCustomDataModul {
 public:
  explicit TDMArtKondition(TDMMain& dm, TArtKonditionDialogs* dialogs = nullptr);

  void CreateFields();
  void OpenArtikel(const std::string& artID);
  void OpenQuery(const std::string& filter, const std::string& id) override;
  TUID CopyRecord(const std::string& id, const std::string& neuerName) override;
  void OpenRecord(const std::string& id) override;
  void Save(bool commit) override;
  bool IsModified() override;
  TUID GetRecordID() override;

  int GetCount() const;  // -1 when closed
  void SetWaehrung(const std::string& kuerzel);
  bool HasLieferant(const std::string& adrID);
  // price 0 asks the user for the base price.
  void AddLieferant(const std::string& adrID, const std::string& projID, const std::string& vorgangID, float preis,
                    const std::string& artikelnummer);
  void RemoveLieferant();
  void SetStandardLieferant();
  void CheckStandardLieferant();

  std::string Artikelnummer;
  memtable::TMemTable CDSKondition;

 private:
  void Load(const std::string& restriction, const masterdata::TParams& params);
  void WriteChanges();
  void CalcFields(memtable::TMemTable& t);
  TArtKonditionDialogs* dialogs_;
  TUID artID_;
  TUID currentID_;
  bool loading_ = false;
  bool calcAttached_ = true;
};

}  // namespace kelmoria
