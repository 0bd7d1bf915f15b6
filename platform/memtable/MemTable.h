#pragma once
// In-memory table with a change log, as the sales modules keep their
// conditions, contacts and work lists: typed fields, a cursor with
// edit/insert/post/cancel, rows that remember whether they are unchanged,
// modified, inserted or deleted (and the values before the first change),
// a status filter, predicate filters, indexes, aggregates, revert, merge
// and one walk over all changes that merges the log only when it succeeded.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"

namespace kelmoria::memtable {

using db::TValue;

class EMemTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TFieldKind { String, Integer, Float, Currency, Date, Blob };

struct TFieldDef {
  TFieldDef(std::string name, TFieldKind kind = TFieldKind::String, int size = 0, bool required = false,
            bool calculated = false, std::string displayFormat = {})
      : Name(std::move(name)), Kind(kind), Size(size), Required(required), Calculated(calculated),
        DisplayFormat(std::move(displayFormat)) {}
  std::string Name;
  TFieldKind Kind = TFieldKind::String;
  int Size = 0;  // characters of a string field; 0 = unlimited
  bool Required = false;
  bool Calculated = false;  // filled by OnCalcFields, never part of the change log
  std::string DisplayFormat;
  std::string EditMask;
};

enum class TUpdateStatus { Unchanged, Modified, Inserted, Deleted };
enum class TState { Inactive, Browse, Edit, Insert };

struct TIndexField {
  std::string Name;
  bool Descending = false;
};

enum class TAggregateKind { Sum, Count, Min, Max };

class TMemTable;
struct TRow;

// Read access to one row (the current one, a row of a walk, a filter's row).
class TRowRef {
 public:
  TRowRef(const TMemTable& table, const TRow& row) : table_(&table), row_(&row) {}
  const TValue& Value(const std::string& field) const;
  const TValue& Value(std::size_t field) const;
  // The value before the row's first change since the last merge.
  const TValue& OldValue(const std::string& field) const;
  std::string AsString(const std::string& field) const;
  bool IsNull(const std::string& field) const;
  TUpdateStatus Status() const;

 private:
  const TMemTable* table_;
  const TRow* row_;
};

// Conversions of values as dataset fields do them; null gives "" / 0.
std::string ValueAsString(const TValue& v);
double ValueAsFloat(const TValue& v);
std::int64_t ValueAsInteger(const TValue& v);
Currency ValueAsCurrency(const TValue& v);
// Ordering for indexes and min/max: null first, numbers by value, text by bytes.
int CompareValues(const TValue& a, const TValue& b);

class TMemTable {
 public:
  TMemTable();
  ~TMemTable();
  TMemTable(const TMemTable&) = delete;
  TMemTable& operator=(const TMemTable&) = delete;

  // ---- structure
  void AddField(TFieldDef def);  // only while inactive
  void ClearFields();            // closes first
  const std::vector<TFieldDef>& Fields() const { return fields_; }
  // A field that becomes required while the table is open (a remark asked for).
  void SetFieldRequired(std::size_t index, bool required) { fields_.at(index).Required = required; }
  void SetDisplayFormat(const std::string& field, std::string format) {
    fields_[FieldIndex(field)].DisplayFormat = std::move(format);
  }
  int FindField(const std::string& name) const;  // -1 when unknown (case-insensitive)
  std::size_t FieldIndex(const std::string& name) const;  // throws when unknown
  void CreateDataSet();  // opens empty
  void Close();          // drops all rows
  bool Active() const { return state_ != TState::Inactive; }
  void EmptyDataSet();   // drops all rows and the change log

  // ---- cursor over the visible rows (status filter, filter, index)
  std::size_t RecordCount() const;
  int RecNo() const;  // 0-based position, -1 when empty
  bool First();
  bool Last();
  bool Next();   // false at the end (Eof)
  bool Prior();
  bool MoveTo(std::size_t position);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return RecordCount() == 0; }
  bool Locate(const std::string& field, const TValue& value);
  TRowRef RowAt(std::size_t position) const;  // visible row without moving the cursor

  // ---- field access of the current row (the edit buffer while editing)
  const TValue& Value(const std::string& field) const;
  const TValue& Value(std::size_t field) const;
  const TValue& OldValue(const std::string& field) const;
  std::string AsString(const std::string& field) const;
  double AsFloat(const std::string& field) const;
  std::int64_t AsInteger(const std::string& field) const;
  Currency AsCurrency(const std::string& field) const;
  bool IsNull(const std::string& field) const;
  // Only in Edit or Insert (or for calculated fields inside OnCalcFields).
  // Converts to the field's kind; a text longer than the field is refused
  // with the field named; an empty text is null.
  void SetValue(const std::string& field, TValue value);
  void SetValue(std::size_t field, TValue value);
  TUpdateStatus UpdateStatus() const;

  // ---- editing
  TState State() const { return state_; }
  void Edit();
  void Append();  // new row at the end
  void Insert();  // new row before the current one
  void Post();    // BeforePost, required fields, then the row is stored
  // Raises for the first required field the pending row holds as null.
  void CheckRequiredFields() const;
  void Cancel();
  void Delete();  // the current row (cancels a pending insert instead)
  // Appends a row as loaded: unchanged, no events, no checks beyond sizes.
  void AppendLoaded(const std::vector<TValue>& values);

  // Events. OnNewRecord runs after Append/Insert and may set values;
  // BeforePost may throw to keep the row in edit; OnCalcFields fills the
  // calculated fields of the row it is called for.
  std::function<void(TMemTable&)> OnNewRecord;
  std::function<void(TMemTable&)> BeforePost;
  std::function<void(TMemTable&)> AfterPost;
  std::function<void(TMemTable&)> OnCalcFields;
  // Any change of rows, values or what is visible (models listen).
  void AddListener(void* owner, std::function<void()> listener);
  void RemoveListener(void* owner);
  // While disabled, listeners are not called (EnableControls calls them once).
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  // Expires when the table is destroyed. A listener that may outlive the
  // table (a model whose window frees the table's module before its own
  // children) keeps it and leaves the table alone once it expired.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }

  // ---- change log
  int ChangeCount() const;
  void MergeChangeLog();  // every row becomes unchanged, deleted rows go
  void CancelUpdates();   // every change is undone, deleted rows come back
  void RevertRecord();    // undoes the changes of the current row
  // Visible statuses; the default shows unchanged, modified and inserted rows.
  void SetStatusFilter(std::set<TUpdateStatus> statuses);
  void ResetStatusFilter();
  const std::set<TUpdateStatus>& StatusFilter() const { return statusFilter_; }

  // ---- filters, indexes, aggregates
  void SetFilter(std::function<bool(const TRowRef&)> predicate);  // empty: none
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }
  void SetIndex(std::vector<TIndexField> fields);  // empty: order of insertion
  int AddAggregate(TAggregateKind kind, const std::string& field);
  // Over the rows that pass status filter and filter; null for an empty
  // sum/min/max; Count counts non-null values.
  TValue AggregateValue(int aggregate) const;

  // ---- writing the change log
  // Walks every change (modified, inserted, deleted) in the given order of
  // statuses, each group in the order of insertion; an empty order walks
  // all changed rows in the order of insertion. The log is merged only
  // after the whole walk succeeded; an exception leaves every change pending.
  void ApplyChanges(const std::vector<TUpdateStatus>& order, const std::function<void(const TRowRef&)>& write);

 private:
  friend class TRowRef;
  TRow* current() const;
  const std::vector<TValue>& readValues() const;
  void needActive() const;
  void needBrowse(const char* what) const;
  void rebuild() const;
  bool sortsBefore(const TRow* a, const TRow* b) const;
  std::size_t viewPosition(const TRow* row) const;
  std::size_t reposition(TRow* row, std::size_t at);
  TRow* storeRow(std::unique_ptr<TRow> row, const TRow* before);
  void invalidate();
  void notify();
  void fixCursor(TRow* keep);
  void placeCursor(std::size_t at);
  void calc(const TRow& row) const;
  TValue convert(std::size_t field, TValue value) const;
  bool visible(const TRow& row) const;
  void removeRow(TRow* row);

  std::vector<TFieldDef> fields_;
  std::vector<std::unique_ptr<TRow>> rows_;  // order of insertion
  mutable std::vector<TRow*> view_;
  mutable bool viewValid_ = false;
  int pos_ = -1;
  bool eof_ = true, bof_ = true;
  TState state_ = TState::Inactive;
  std::vector<TValue> buffer_;
  TRow* editRow_ = nullptr;   // row being edited
  TRow* insertAt_ = nullptr;  // Insert: before this row (null = end)
  mutable const TRow* calcRow_ = nullptr;
  mutable std::vector<TValue>* calcTarget_ = nullptr;
  std::set<TUpdateStatus> statusFilter_;
  std::function<bool(const TRowRef&)> filter_;
  bool filtered_ = false;
  std::vector<std::pair<std::size_t, bool>> index_;
  struct TAggregate {
    TAggregateKind Kind;
    std::size_t Field;
  };
  std::vector<TAggregate> aggregates_;
  mutable std::vector<TValue> aggregateValues_;
  mutable bool aggregatesValid_ = false;
  std::vector<std::pair<void*, std::function<void()>>> listeners_;
  int disableCount_ = 0;
  bool pendingNotify_ = false;
  std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

}  // namespace kelmoria::memtable
