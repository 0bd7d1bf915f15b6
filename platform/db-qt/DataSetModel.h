#pragma once
// An editable table model for grids and single-row forms: the rows of a
// select (or a row list given in memory) with a current row, a pending
// edit or insert, and the statements that write a posted row back. Every
// statement runs with bound parameters: ":NAME" takes the field's new
// value, ":OLD_NAME" the value it had when the row was read.
//
// A failing post keeps the row in its edit or insert state with the
// user's input, so the user can correct it; a failing delete keeps the row.

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"

namespace kelmoria::db {

enum class TColumnKind {
  Text,     // string; MaxLength limits the input
  Integer,  // whole number
  Decimal,  // exact decimal (Currency), Decimals places shown
  Date,     // date without time
  Check,    // "J" checked, "N" unchecked
  Choice,   // stored value of a mapped choice list (shown by the grid's delegate)
};

struct TColumnDef {
  TColumnDef(std::string name = {}, QString title = {}, TColumnKind kind = TColumnKind::Text, bool required = false,
             int maxLength = 0, int decimals = 2, bool upperCase = false, int width = 0, QString displayName = {})
      : Name(std::move(name)), Title(std::move(title)), Kind(kind), Required(required), MaxLength(maxLength),
        Decimals(decimals), UpperCase(upperCase), Width(width), DisplayName(std::move(displayName)) {}
  std::string Name;     // field of the select
  QString Title;        // grid title; "~" begins a new line
  TColumnKind Kind = TColumnKind::Text;
  bool Required = false;
  int MaxLength = 0;    // characters; 0 = no limit
  int Decimals = 2;
  bool UpperCase = false;
  int Width = 0;        // in characters, 0 = as the grid likes
  QString DisplayName;  // in messages; the title when empty
};

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// Required field left empty: the field's display name in the message.
class ERequiredField : public EDatabaseError {
 public:
  ERequiredField(const std::string& message, std::string field)
      : EDatabaseError(message), field_(std::move(field)) {}
  const std::string& FieldName() const { return field_; }

 private:
  std::string field_;
};

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int ValueRole = Qt::UserRole + 10;  // the stored value as QVariant

  explicit TDataSetModel(QObject* parent = nullptr);

  void SetTransaction(TTransaction* transaction) { tr_ = transaction; }
  TTransaction* Transaction() const { return tr_; }
  void SetSelectSQL(std::string sql) { selectSQL_ = std::move(sql); }
  void SetInsertSQL(std::string sql) { insertSQL_ = std::move(sql); }
  void SetModifySQL(std::string sql) { modifySQL_ = std::move(sql); }
  void SetDeleteSQL(std::string sql) { deleteSQL_ = std::move(sql); }
  const std::string& SelectSQL() const { return selectSQL_; }
  // Parameters of the select, bound at Open.
  void SetSelectParam(const std::string& name, TValue value);
  void ClearSelectParams() { selectParams_.clear(); }

  // The columns the grid shows, in order; fields of the select that are not
  // listed are kept (for keys and statements) but not shown.
  void SetColumns(std::vector<TColumnDef> columns);
  const TColumnDef& Column(int column) const { return columns_.at(column); }
  int ColumnOf(const std::string& name) const;  // -1 when not shown

  // Runs the select in the transaction (which must be active).
  void Open();
  // The rows of a list in memory: fields by name, one value per field.
  void OpenRows(std::vector<std::string> fieldNames, std::vector<std::vector<TValue>> rows);
  void Close();
  bool Active() const { return state_ != TDataSetState::Inactive; }
  TDataSetState State() const { return state_; }

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int CurrentRow() const { return current_; }
  // Moving away from a pending edit posts it first (a failing post throws
  // and the current row stays).
  void SetCurrentRow(int row);
  void First() { SetCurrentRow(0); }
  void Prior() { SetCurrentRow(current_ - 1); }
  void Next() { SetCurrentRow(current_ + 1); }
  void Last() { SetCurrentRow(RecordCount() - 1); }
  // Row whose field has the value; -1 when none.
  int Locate(const std::string& field, const TValue& value) const;

  // Appends a new row after the current one and makes it current (a pending
  // edit is posted first); OnNewRecord fills its defaults.
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  // Deletes the current row (a pending insert is only dropped).
  void Delete();

  // Fields of the current row; setting one starts an edit.
  TValue FieldValue(const std::string& name) const;
  std::string FieldText(const std::string& name) const;
  void SetFieldValue(const std::string& name, TValue value);
  TValue Value(int row, const std::string& name) const;
  bool HasField(const std::string& name) const { return FieldIndex(name) >= 0; }

  // Events as the data sets have them.
  std::function<void()> OnNewRecord;
  std::function<void()> AfterPost;
  std::function<void()> AfterDelete;
  // May refuse by returning false (then nothing is deleted).
  std::function<bool()> BeforeDelete;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The value of a column from an editor's text or number.
  static TValue FromVariant(const TColumnDef& column, const QVariant& value);
  static QString DisplayText(const TColumnDef& column, const TValue& value);

 signals:
  // The current row or its values changed (also after Open and Close).
  void DataChanged();
  void StateChanged(TDataSetState state);

 private:
  int FieldIndex(const std::string& name) const;
  void SetState(TDataSetState s);
  void CheckRequired() const;
  void BindRow(TStatement& st, const std::vector<TValue>& row, const std::vector<TValue>& old) const;
  void EmitRow(int row);

  TTransaction* tr_ = nullptr;
  std::string selectSQL_, insertSQL_, modifySQL_, deleteSQL_;
  std::vector<std::pair<std::string, TValue>> selectParams_;
  std::vector<TColumnDef> columns_;
  std::vector<std::string> fields_;          // upper-case field names of the rows
  std::vector<std::vector<TValue>> rows_;
  std::vector<TValue> original_;             // the current row before the pending edit
  int current_ = -1;
  TDataSetState state_ = TDataSetState::Inactive;
};

}  // namespace kelmoria::db
