/*
 * Shows the visible rows of a memtable to Qt views and carries cell edits back into it. A
 * notification from the table becomes a full model reset, so views reread the rows instead of
 * tracking single changes. An edit runs MoveTo, Edit, SetValue and Post with changing_ set, which
 * mutes the notifications it causes, and then ends in one reset. Because table_ is a plain
 * reference, the lifetime_ token decides whether it may still be touched.
 */
#include "MemTableModel.h"

#include <QLocale>

#include <QString>

#include "DisplayRounding.h"

namespace kelmoria::memtable {

TMemTableModel::TMemTableModel(TMemTable& table, std::vector<std::string> fields, QObject* parent)
    : QAbstractTableModel(parent), table_(table), lifetime_(table.Lifetime()) {
  if (fields.empty()) {
    for (std::size_t i = 0; i < table.Fields().size(); ++i) columns_.push_back(i);
  } else {
    for (const auto& f : fields) columns_.push_back(table.FieldIndex(f));
  }
  for (std::size_t c : columns_) titles_.push_back(QString::fromStdString(table.Fields()[c].Name));
  // Registered last, since FieldIndex throws on an unknown name and a half-built model would
  // otherwise stay in the listener list under a dangling this.
  table_.AddListener(this, [this] { refresh(); });
}

TMemTableModel::~TMemTableModel() {
  if (tableAlive()) table_.RemoveListener(this);
}

void TMemTableModel::refresh() {
  if (changing_) return;
  beginResetModel();
  endResetModel();
}

int TMemTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !tableAlive() ? 0 : static_cast<int>(table_.RecordCount());
}

int TMemTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TMemTableModel::ToVariant(const TValue& v) {
  struct V {
    QVariant operator()(std::monostate) const { return {}; }
    QVariant operator()(const std::string& s) const { return QString::fromStdString(s); }
    QVariant operator()(std::int32_t i) const { return i; }
    QVariant operator()(std::int64_t i) const { return static_cast<qlonglong>(i); }
    QVariant operator()(double d) const { return d; }
    QVariant operator()(Currency c) const { return QString::fromStdString(c.ToString(2)); }
    // A date leaves as its plain number; FromVariant brings it back as a double, which the table
    // converts for a Date field.
    QVariant operator()(TDateTime d) const { return d.Value(); }
    QVariant operator()(const db::TBytes& b) const {
      return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
  };
  return std::visit(V{}, v);
}

TValue TMemTableModel::FromVariant(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Int:
      return static_cast<std::int32_t>(v.toInt());
    case QMetaType::LongLong:
      return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::Double:
      return v.toDouble();
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return db::TBytes(b.begin(), b.end());
    }
    default:
      return v.toString().toStdString();
  }
}

QVariant TMemTableModel::data(const QModelIndex& index, int role) const {
  // rowCount() is 0 once the table has expired, so this test also keeps RowAt below from using a
  // dead reference.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const std::size_t field = columns_.at(index.column());
  const TValue& v = table_.RowAt(static_cast<std::size_t>(index.row())).Value(field);
  const auto& def = table_.Fields()[field];
  if (role == Qt::DisplayRole && def.Kind == TFieldKind::Float && def.DisplayFormat == "0.00" && !db::IsNull(v))
    return QLocale().toString(ValueAsFloat(v), 'f', 2);
  // amounts on screen with the user's decimal and group marks, digits exact
  if (role == Qt::DisplayRole && std::holds_alternative<Currency>(v)) {
    // Example with German marks: -1234.5 gives "-1234.50", dot is 5 and negative counts as 1, so
    // substr(1, 4) yields 1234, shown as 1.234 and followed by ,50. The sign is taken off first
    // because -0.50 has the whole part 0, which would lose it.
    const std::string s = RoundForDisplay(std::get<Currency>(v), 2).ToString(2);
    const bool negative = s[0] == '-';
    const auto dot = s.find('.');
    const QLocale loc;
    QString text = loc.toString(QString::fromStdString(s.substr(negative, dot - negative)).toLongLong());
    if (dot != std::string::npos) text += loc.decimalPoint() + QString::fromStdString(s.substr(dot + 1));
    return negative ? loc.negativeSign() + text : text;
  }
  return ToVariant(v);
}

bool TMemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || readOnly_ || !tableAlive()) return false;
  const std::size_t field = columns_.at(index.column());
  changing_ = true;
  try {
    table_.MoveTo(static_cast<std::size_t>(index.row()));
    table_.Edit();
    table_.SetValue(field, FromVariant(value));
    table_.Post();
  } catch (...) {
    // Cancel brings the table back to browsing, and the flag must drop before refresh(), which
    // would otherwise return without a reset. The rethrow hands the refusal to the caller.
    table_.Cancel();
    changing_ = false;
    refresh();
    throw;
  }
  changing_ = false;
  refresh();
  return true;
}

Qt::ItemFlags TMemTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && !readOnly_ && tableAlive() && !table_.Fields()[columns_.at(index.column())].Calculated) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // titles_ holds copies, so headers can still be read after the table is gone.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(titles_.size()))
    return titles_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

void TMemTableModel::SetTitle(int column, const QString& title) {
  titles_.at(column) = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace kelmoria::memtable
