/*
 * Keeps a select's rows in memory as an editable Qt table and writes changed rows back one at a
 * time. Open fetches the rows and hands them to OpenRows; views then read through data and write
 * through setData, which passes FromVariant's result to SetFieldValue. The state, current_ and
 * original_ belong together: while a change is pending, current_ is the changed row and original_
 * holds its earlier values, which Post binds and Cancel restores. Moving to another row or
 * inserting posts a pending change first. Cells are found by field name, so columns and fields may
 * differ in order.
 */
#include "DataSetModel.h"

#include <QDate>

#include <algorithm>

#include "GridTexts.h"
#include "ResultSetModel.h"

namespace kelmoria::db {

namespace {

std::string Upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

bool IsEmptyValue(const TValue& v) {
  if (IsNull(v)) return true;
  if (const auto* s = std::get_if<std::string>(&v)) return QString::fromStdString(*s).trimmed().isEmpty();
  return false;
}

// One text form shared by Locate, the display and the edit roles. Null and an empty string both
// give "", so a caller that must tell them apart has to test IsNull as well.
std::string AsText(const TValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return Currency::FromDouble(d).ToString(); }
    std::string operator()(Currency c) const { return c.ToString(); }
    std::string operator()(TDateTime d) const { return d.FormatDate(); }
    std::string operator()(const TBytes& b) const { return std::string(b.begin(), b.end()); }
  };
  return std::visit(V{}, v);
}

// Firebird gives CHAR columns padded; the grid and the choice lists compare without the blanks.
TValue Trimmed(TValue v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    while (!s->empty() && s->back() == ' ') s->pop_back();
  }
  return v;
}

}  // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetSelectParam(const std::string& name, TValue value) {
  // Names match without regard to case, so setting a parameter again replaces its value instead of
  // adding a second entry.
  for (auto& p : selectParams_)
    if (Upper(p.first) == Upper(name)) {
      p.second = std::move(value);
      return;
    }
  selectParams_.emplace_back(name, std::move(value));
}

void TDataSetModel::SetColumns(std::vector<TColumnDef> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

int TDataSetModel::ColumnOf(const std::string& name) const {
  const std::string up = Upper(name);
  // The columns keep the spelling they were given, so both sides are raised here; fields_ is
  // already in upper case.
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (Upper(columns_[i].Name) == up) return static_cast<int>(i);
  return -1;
}

int TDataSetModel::FieldIndex(const std::string& name) const {
  const std::string up = Upper(name);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == up) return static_cast<int>(i);
  return -1;
}

void TDataSetModel::SetState(TDataSetState s) {
  if (state_ == s) return;
  state_ = s;
  emit StateChanged(s);
}

void TDataSetModel::Open() {
  if (!tr_) throw EDatabaseError("Keine Transaktion für die Datenmenge.");
  TStatement st(tr_, selectSQL_);
  for (const auto& [name, value] : selectParams_) st.Param(name).SetValue(value);
  st.Execute();
  // Names and rows are gathered in locals, so a select that throws leaves the former rows, current
  // row and state as they were.
  std::vector<std::string> names;
  // The alias is the field's name from here on: a column selected as "X AS Y" is reached as Y.
  for (std::size_t i = 0; i < st.FieldCount(); ++i) names.push_back(Upper(st.Field(i).Alias()));
  std::vector<std::vector<TValue>> rows;
  while (st.Fetch()) {
    std::vector<TValue> row;
    row.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) row.push_back(Trimmed(st.Field(i).Value()));
    rows.push_back(std::move(row));
  }
  st.Close();
  OpenRows(std::move(names), std::move(rows));
}

void TDataSetModel::OpenRows(std::vector<std::string> fieldNames, std::vector<std::vector<TValue>> rows) {
  beginResetModel();
  fields_.clear();
  for (auto& n : fieldNames) fields_.push_back(Upper(n));
  // Short rows are filled with empty values and long ones cut, so an index from FieldIndex is
  // valid in each row; the other methods use it unchecked.
  for (auto& r : rows) r.resize(fields_.size());
  rows_ = std::move(rows);
  original_.clear();
  current_ = rows_.empty() ? -1 : 0;
  endResetModel();
  SetState(TDataSetState::Browse);
  emit DataChanged();
}

void TDataSetModel::Close() {
  beginResetModel();
  rows_.clear();
  fields_.clear();
  original_.clear();
  current_ = -1;
  endResetModel();
  SetState(TDataSetState::Inactive);
  emit DataChanged();
}

void TDataSetModel::SetCurrentRow(int row) {
  if (!Active() || rows_.empty()) return;
  // Prior on the first row and Next on the last are clamped back to the current row, so they
  // return below without posting.
  row = std::clamp(row, 0, RecordCount() - 1);
  if (row == current_) return;
  // Must run before current_ moves, because Post works on current_; if it throws, the move does
  // not happen.
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) Post();
  // Clamped again because Post calls AfterPost, which may have changed the number of rows.
  current_ = std::clamp(row, 0, RecordCount() - 1);
  emit DataChanged();
}

int TDataSetModel::Locate(const std::string& field, const TValue& value) const {
  const int f = FieldIndex(field);
  if (f < 0) return -1;
  // Compared as text, so an int32 5 finds an int64 5 or the text "5". The null test in the loop
  // keeps a null from matching an empty string. The first match wins.
  const std::string want = AsText(Trimmed(value));
  for (int r = 0; r < RecordCount(); ++r)
    if (IsNull(rows_[r][f]) == IsNull(value) && AsText(rows_[r][f]) == want) return r;
  return -1;
}

void TDataSetModel::Insert() {
  if (!Active()) throw EDatabaseError(GridText("Die Datenmenge ist nicht geöffnet.").toStdString());
  if (state_ != TDataSetState::Browse) Post();
  const int at = current_ < 0 ? 0 : current_ + 1;
  beginInsertRows({}, at, at);
  rows_.insert(rows_.begin() + at, std::vector<TValue>(fields_.size()));
  endInsertRows();
  current_ = at;
  // Copied while the row is still empty, so OLD_ parameters of an insert carry no values.
  original_ = rows_[at];
  SetState(TDataSetState::Insert);
  // Runs with the state already at Insert, so SetFieldValue in the handler fills the new row
  // instead of starting an edit.
  if (OnNewRecord) OnNewRecord();
  EmitRow(at);
  emit DataChanged();
}

void TDataSetModel::Edit() {
  // Without effect during an edit or insert: copying again would overwrite original_ with changed
  // values.
  if (state_ != TDataSetState::Browse || current_ < 0) return;
  original_ = rows_[current_];
  SetState(TDataSetState::Edit);
}

void TDataSetModel::CheckRequired() const {
  // Needs a current row, which Post ensures by calling this in Edit or Insert alone. Required
  // columns whose field is not in the rows are passed over.
  for (const auto& c : columns_) {
    if (!c.Required) continue;
    const int f = FieldIndex(c.Name);
    if (f >= 0 && IsEmptyValue(rows_[current_][f])) {
      QString name = c.DisplayName.isEmpty() ? QString(c.Title).replace(QLatin1Char('~'), QLatin1Char(' ')) : c.DisplayName;
      throw ERequiredField(GridText("Feld '%1' muss einen Wert haben.").arg(name).toStdString(), c.Name);
    }
  }
}

void TDataSetModel::BindRow(TStatement& st, const std::vector<TValue>& row, const std::vector<TValue>& old) const {
  const std::size_t n = st.ParamCount();
  for (std::size_t i = 0; i < n; ++i) {
    TParam& p = st.Param(i);
    std::string name = Upper(p.Name());
    // ":OLD_ID" takes the old value of ID when there is no field called OLD_ID; if the rows have
    // such a field, the name means that field and its new value.
    const bool isOld = name.rfind("OLD_", 0) == 0 && FieldIndex(name) < 0;
    if (isOld) name = name.substr(4);
    const int f = FieldIndex(name);
    if (f < 0) throw EDatabaseError("Unbekannter Parameter " + p.Name() + ".");
    const TValue& v = isOld ? old[f] : row[f];
    // an empty text is stored as null, as the data-aware controls do
    if (const auto* s = std::get_if<std::string>(&v); s && s->empty())
      p.SetNull();
    else
      p.SetValue(v);
  }
}

void TDataSetModel::Post() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  CheckRequired();
  const std::string& sql = state_ == TDataSetState::Insert ? insertSQL_ : modifySQL_;
  // With an empty statement the post stays in memory and needs no transaction.
  if (!sql.empty()) {
    if (!tr_) throw EDatabaseError("Keine Transaktion für die Datenmenge.");
    TStatement st(tr_, sql);
    BindRow(st, rows_[current_], original_);
    st.Execute();  // a failure leaves the row in its state with the input
  }
  // Cleared after the statement has run: had it thrown, Cancel would still need these values.
  original_.clear();
  SetState(TDataSetState::Browse);
  EmitRow(current_);
  if (AfterPost) AfterPost();
  emit DataChanged();
}

void TDataSetModel::Cancel() {
  if (state_ == TDataSetState::Insert) {
    // Insert placed the row at current_ + 1, so at - 1 is the row it started from: inserted at 3,
    // back to 2. An insert into an empty set ends at -1.
    const int at = current_;
    beginRemoveRows({}, at, at);
    rows_.erase(rows_.begin() + at);
    endRemoveRows();
    // back to the row the insert started from
    current_ = rows_.empty() ? -1 : std::clamp(at - 1, 0, RecordCount() - 1);
  } else if (state_ == TDataSetState::Edit) {
    rows_[current_] = original_;
    EmitRow(current_);
  } else {
    return;
  }
  original_.clear();
  SetState(TDataSetState::Browse);
  emit DataChanged();
}

void TDataSetModel::Delete() {
  if (!Active() || current_ < 0) return;
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  // Puts the earlier values back first, so the delete statement does not bind the user's unposted
  // input.
  if (state_ == TDataSetState::Edit) Cancel();
  if (BeforeDelete && !BeforeDelete()) return;
  if (!deleteSQL_.empty()) {
    if (!tr_) throw EDatabaseError("Keine Transaktion für die Datenmenge.");
    TStatement st(tr_, deleteSQL_);
    // The row serves as new and old alike, so ":ID" and ":OLD_ID" bind the same value.
    BindRow(st, rows_[current_], rows_[current_]);
    st.Execute();
  }
  const int at = current_;
  beginRemoveRows({}, at, at);
  rows_.erase(rows_.begin() + at);
  endRemoveRows();
  // The following row moves up and becomes current; deleting the last of three, index 2, gives
  // min(2, 1) = 1.
  current_ = rows_.empty() ? -1 : std::min(at, RecordCount() - 1);
  if (AfterDelete) AfterDelete();
  emit DataChanged();
}

TValue TDataSetModel::FieldValue(const std::string& name) const {
  if (current_ < 0) return {};
  return Value(current_, name);
}

std::string TDataSetModel::FieldText(const std::string& name) const { return AsText(FieldValue(name)); }

void TDataSetModel::SetFieldValue(const std::string& name, TValue value) {
  const int f = FieldIndex(name);
  if (f < 0) throw EDatabaseError("Feld " + name + " nicht gefunden.");
  if (current_ < 0) throw EDatabaseError(GridText("Kein Datensatz ausgewählt.").toStdString());
  // Must come before the write, since Edit copies the row into original_; in Insert the write goes
  // straight in.
  if (state_ == TDataSetState::Browse) Edit();
  rows_[current_][f] = std::move(value);
  EmitRow(current_);
  emit DataChanged();
}

TValue TDataSetModel::Value(int row, const std::string& name) const {
  const int f = FieldIndex(name);
  if (f < 0 || row < 0 || row >= RecordCount()) return {};
  return rows_[row][f];
}

void TDataSetModel::EmitRow(int row) {
  if (row < 0 || columns_.empty()) return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString TDataSetModel::DisplayText(const TColumnDef& column, const TValue& value) {
  switch (column.Kind) {
    case TColumnKind::Decimal:
      if (IsNull(value)) return {};
      // Integers, doubles and numeric text are brought to Currency through their text, then shown
      // with the locale's marks.
      return TResultSetModel::DisplayText(Currency::FromString(AsText(value)), TFieldType::Numeric, column.Decimals);
    case TColumnKind::Date:
      if (const auto* d = std::get_if<TDateTime>(&value)) return QString::fromStdString(d->FormatDate());
      return QString::fromStdString(AsText(value));
    case TColumnKind::Check:
      return {};
    default:
      return QString::fromStdString(AsText(value));
  }
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= RecordCount() || index.column() >= columnCount()) return {};
  const TColumnDef& c = columns_[index.column()];
  const int f = FieldIndex(c.Name);
  const TValue v = f < 0 ? TValue{} : rows_[index.row()][f];
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(c, v);
    case Qt::EditRole:
    case ValueRole: {
      // Text and choice columns give an empty string for null; the other kinds give an invalid
      // QVariant, which FromVariant turns back into null.
      if (IsNull(v)) return c.Kind == TColumnKind::Text || c.Kind == TColumnKind::Choice ? QVariant(QString()) : QVariant();
      switch (c.Kind) {
        case TColumnKind::Integer:
          return QVariant::fromValue<qlonglong>(QString::fromStdString(AsText(v)).toLongLong());
        case TColumnKind::Date:
          if (const auto* d = std::get_if<TDateTime>(&v)) {
            auto p = d->Decode();
            return QDate(p.Year, p.Month, p.Day);
          }
          return {};
        case TColumnKind::Decimal:
          return QString::fromStdString(Currency::FromString(AsText(v)).ToString(std::clamp(c.Decimals, 0, 4)));
        default:
          return QString::fromStdString(AsText(v));
      }
    }
    case Qt::CheckStateRole:
      if (c.Kind != TColumnKind::Check) return {};
      return AsText(v) == "J" ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (c.Kind == TColumnKind::Integer || c.Kind == TColumnKind::Decimal)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      if (c.Kind == TColumnKind::Check) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

TValue TDataSetModel::FromVariant(const TColumnDef& column, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (column.Kind) {
    case TColumnKind::Integer: {
      QString t = value.toString().trimmed();
      if (t.isEmpty()) return {};
      bool ok = false;
      const qlonglong n = t.toLongLong(&ok);
      if (!ok) throw EDatabaseError(GridText("'%1' ist kein gültiger Integerwert.").arg(t).toStdString());
      return static_cast<std::int64_t>(n);
    }
    case TColumnKind::Decimal: {
      QString t = value.toString().trimmed();
      if (t.isEmpty()) return {};
      t.remove(QLatin1Char(' '));
      // "1.234,50" and "1234.50" both: the last mark is the decimal mark
      const int comma = t.lastIndexOf(QLatin1Char(','));
      const int dot = t.lastIndexOf(QLatin1Char('.'));
      // "1.234,50" has its comma at 5 and its dot at 1: the dots go and the comma becomes the
      // point, giving "1234.50". "1,234.50" loses its comma in the branch below. "1234.50" has no
      // comma (-1) and passes unchanged.
      if (comma > dot) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
      } else if (comma >= 0) {
        t.remove(QLatin1Char(','));
      }
      try {
        return Currency::FromString(t.toStdString());
      } catch (const std::exception&) {
        throw EDatabaseError(GridText("'%1' ist kein gültiger Gleitkommawert.").arg(value.toString()).toStdString());
      }
    }
    case TColumnKind::Date: {
      QDate d = value.toDate();
      // toDate covers QDate values and ISO text; this takes text with the day first. What fits
      // neither becomes null.
      if (!d.isValid()) d = QDate::fromString(value.toString(), QStringLiteral("dd.MM.yyyy"));
      if (!d.isValid()) return {};
      return TDateTime(d.year(), d.month(), d.day());
    }
    case TColumnKind::Check:
      // Takes a bool, the stored letters, or a Qt check state, where 2 (Checked) gives "J" and 0
      // or 1 gives "N".
      if (value.typeId() == QMetaType::Bool) return std::string(value.toBool() ? "J" : "N");
      if (value.toString() == QLatin1String("J") || value.toString() == QLatin1String("N"))
        return value.toString().toStdString();
      return std::string(value.toInt() == Qt::Checked ? "J" : "N");
    default: {
      QString t = value.toString();
      // Raised before cutting, because raising can lengthen a text: "ß" becomes "SS".
      if (column.UpperCase) t = t.toUpper();
      if (column.MaxLength > 0 && t.size() > column.MaxLength) t.truncate(column.MaxLength);
      return t.toStdString();
    }
  }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= RecordCount() || index.column() >= columnCount()) return false;
  if (role != Qt::EditRole && role != Qt::CheckStateRole && role != ValueRole) return false;
  const TColumnDef& c = columns_[index.column()];
  if (role == Qt::CheckStateRole && c.Kind != TColumnKind::Check) return false;
  if (FieldIndex(c.Name) < 0) return false;
  // Posts a pending change of the other row first; if that throws, nothing is written to this
  // cell.
  if (index.row() != current_) SetCurrentRow(index.row());
  // FromVariant runs before SetFieldValue is entered, so input it rejects starts no edit. The new
  // value stays in memory until Post.
  SetFieldValue(c.Name, FromVariant(c, value));
  return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() < columnCount() && columns_[index.column()].Kind == TColumnKind::Check)
    f |= Qt::ItemIsUserCheckable;
  else
    f |= Qt::ItemIsEditable;
  return f;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= columnCount()) return {};
  QString t = columns_[section].Title;
  return t.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

}  // namespace kelmoria::db
