/*
 * Gives row-by-row reading over value lists already in memory: a table's cursor is moved by First,
 * Next and Last, tested with EOF_, and can be put aside and restored. The cache owns the tables
 * and returns references to them, so callers within one module that ask for the same keys share
 * one table and its cursor. A new walk therefore has to begin with First.
 */
#pragma once
// External tables of value combinations, held in memory per module
// instance: loaded once per key, answered by walking the entries.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelmoria::katalia {

class TWeb_OCD;
struct TOcdConnection;

struct TValueCombination {
  std::int32_t linenr = 0;
  std::string propertyname;
  std::string propertyvalue;
};
using TValueCombinationArr = std::vector<TValueCombination>;

class TValueCombinationTable {
 public:
  // Stores the keys and loads the table on the connection.
  TValueCombinationTable(TWeb_OCD& module, TOcdConnection& aDB, std::string aManufacturerID, std::string aSerieID,
                         std::string aTableName);

  void First() { fCursor = 0; }
  // Stops one past the last entry: with 3 records the cursor goes 0, 1, 2, 3, and EOF_ holds at 3.
  void Next() {
    if (fCursor < fRecordCount) ++fCursor;
  }
  // An empty table leaves the cursor on 0, where EOF_ already holds because 0 >= 0.
  void Last() { fCursor = fRecordCount > 0 ? fRecordCount - 1 : 0; }
  bool EOF_() const { return fCursor >= fRecordCount; }
  void SaveCursor() { fCursorMemory = fCursor; }
  void LoadCursor() { fCursor = fCursorMemory; }

  std::int32_t linenr() const;
  std::string propertyname() const;
  std::string propertyvalue() const;

  const std::string& ManufacturerID() const { return fManufacturerID; }
  const std::string& SerieID() const { return fSerieID; }
  const std::string& TableName() const { return fTableName; }
  std::int32_t RecordCount() const { return fRecordCount; }

 private:
  // Checks both ends, since LoadCursor before any SaveCursor restores the initial -1.
  bool Inside() const { return fCursor >= 0 && fCursor < fRecordCount; }
  std::string fManufacturerID, fSerieID, fTableName;
  std::int32_t fCursor = 0;
  std::int32_t fCursorMemory = -1;
  std::int32_t fRecordCount = 0;
  TValueCombinationArr fVCTable;
};

class TValueCombinationCache {
 public:
  virtual ~TValueCombinationCache() = default;
  virtual TValueCombinationTable* GetItem(std::size_t index) const { return items_[index].get(); }
  // The index must be below Count(). The table held there before is destroyed, which ends pointers
  // to it.
  virtual void SetItem(std::size_t index, std::unique_ptr<TValueCombinationTable> table) {
    items_[index] = std::move(table);
  }
  // The kept table of the keys (compared exactly), loaded on first use.
  TValueCombinationTable& GetValueCombinationTable(TWeb_OCD& module, TOcdConnection& aDB,
                                                   const std::string& aManufacturerID, const std::string& aSerieID,
                                                   const std::string& aTableName);
  std::size_t Count() const { return items_.size(); }

 private:
  std::vector<std::unique_ptr<TValueCombinationTable>> items_;
};

}  // namespace kelmoria::katalia
