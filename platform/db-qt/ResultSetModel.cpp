/*
 * Shows a statement's result as a read-only Qt table. Open executes the statement and passes it to
 * Load, which fetches from a statement already executed; Load copies the field descriptions into
 * columns_ and the fetched values into rows_, one value per column. After that the model no longer
 * uses the statement, and data formats cells from the copies. DisplayText is static and works from
 * a value, a type and a scale, so the editable data set model uses it for its decimals too.
 */
#include "ResultSetModel.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelmoria::db {

namespace {

// Judged by the column's type and not the value, so null cells are aligned like their neighbours.
bool IsNumeric(TFieldType t) {
  switch (t) {
    case TFieldType::Int16:
    case TFieldType::Int32:
    case TFieldType::Int64:
    case TFieldType::Float:
    case TFieldType::Double:
    case TFieldType::Numeric:
      return true;
    default:
      return false;
  }
}

QString DateText(TDateTime d, bool withTime) {
  QString s = QString::fromStdString(d.FormatDate());
  if (withTime) {
    auto p = d.Decode();
    // Two digits for each part, so 7 hours, 5 minutes and 9 seconds read "07:05:09".
    s += QStringLiteral(" %1:%2:%3")
             .arg(p.Hour, 2, 10, QLatin1Char('0'))
             .arg(p.Minute, 2, 10, QLatin1Char('0'))
             .arg(p.Second, 2, 10, QLatin1Char('0'));
  }
  return s;
}

}  // namespace

TResultSetModel::TResultSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TResultSetModel::Open(TStatement& statement) {
  statement.Execute();
  Load(statement);
}

void TResultSetModel::Load(TStatement& statement) {
  beginResetModel();
  columns_.clear();
  rows_.clear();
  try {
    std::size_t n = statement.FieldCount();
    for (std::size_t i = 0; i < n; ++i) {
      const TField& f = statement.Field(i);
      // The alias doubles as the title until SetColumnTitle; a new Load rebuilds the columns and
      // with them the titles.
      columns_.push_back({f.Alias(), QString::fromStdString(f.Alias()), f.Type(), f.Scale()});
    }
    while (statement.Fetch()) {
      std::vector<TValue> row;
      row.reserve(n);
      for (std::size_t i = 0; i < n; ++i) row.push_back(statement.Field(i).Value());
      rows_.push_back(std::move(row));
    }
  } catch (...) {
    // beginResetModel must be matched on failure too, or attached views stay in the middle of a
    // reset. The columns and rows read so far remain; the former content is gone.
    endResetModel();
    throw;
  }
  endResetModel();
}

void TResultSetModel::Clear() {
  beginResetModel();
  columns_.clear();
  rows_.clear();
  endResetModel();
}

void TResultSetModel::SetColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[column].Title = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

int TResultSetModel::ColumnIndex(const std::string& name) const {
  QString up = QString::fromStdString(name).toUpper();
  // With duplicate aliases the first column wins.
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (QString::fromStdString(columns_[i].Name).toUpper() == up) return static_cast<int>(i);
  return -1;
}

// Throws std::out_of_range for a bad position, also for the -1 that ColumnIndex gives for an
// unknown name.
const TValue& TResultSetModel::Value(int row, int column) const { return rows_.at(row).at(column); }

int TResultSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TResultSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString TResultSetModel::DisplayText(const TValue& value, TFieldType type, int scale) {
  QLocale loc;
  struct V {
    const QLocale& loc;
    TFieldType type;
    int scale;
    QString operator()(std::monostate) const { return {}; }
    QString operator()(const std::string& s) const {
      if (type == TFieldType::TextBlob) {
        // a memo shows its first line
        auto end = s.find_first_of("\r\n");
        // Without a line break end is npos and the whole text is taken.
        return QString::fromStdString(s.substr(0, end));
      }
      return QString::fromStdString(s);
    }
    QString operator()(std::int32_t i) const { return loc.toString(i); }
    QString operator()(std::int64_t i) const { return loc.toString(static_cast<qlonglong>(i)); }
    // A scale of 0 or less shows two places.
    QString operator()(double d) const { return loc.toString(d, 'f', scale > 0 ? scale : 2); }
    QString operator()(Currency c) const {
      // exact digits of the money value, shown with the locale's marks
      std::string s = c.ToString(std::clamp(scale, 0, 4));
      auto dot = s.find('.');
      bool neg = !s.empty() && s[0] == '-';
      // For "-1234.50" dot is 5, so whole takes 4 characters from index 1, "1234", and a German
      // locale ends with "-1.234,50". The sign is handled apart because the whole part of "-0.50"
      // is 0 and would lose it.
      std::string whole = s.substr(neg ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (neg ? 1 : 0));
      QString out = loc.toString(QString::fromStdString(whole).toLongLong());
      if (neg) out.prepend(loc.negativeSign());
      // The decimals are joined as text, so no conversion to double can change them.
      if (dot != std::string::npos) out += loc.decimalPoint() + QString::fromStdString(s.substr(dot + 1));
      return out;
    }
    QString operator()(TDateTime d) const {
      // A time column shows no date; a timestamp shows both, other types the date alone.
      if (type == TFieldType::Time) {
        auto p = d.Decode();
        return QStringLiteral("%1:%2:%3")
            .arg(p.Hour, 2, 10, QLatin1Char('0'))
            .arg(p.Minute, 2, 10, QLatin1Char('0'))
            .arg(p.Second, 2, 10, QLatin1Char('0'));
      }
      return DateText(d, type == TFieldType::Timestamp);
    }
    QString operator()(const TBytes&) const { return QStringLiteral("(BLOB)"); }
  };
  return std::visit(V{loc, type, scale}, value);
}

QVariant TResultSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) ||
      index.column() >= static_cast<int>(columns_.size()))
    return {};
  const Column& c = columns_[index.column()];
  const TValue& v = rows_[index.row()][index.column()];
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(v, c.Type, c.Scale);
    case Qt::EditRole: {
      struct V {
        QVariant operator()(std::monostate) const { return {}; }
        QVariant operator()(const std::string& s) const { return QString::fromStdString(s); }
        QVariant operator()(std::int32_t i) const { return i; }
        QVariant operator()(std::int64_t i) const { return static_cast<qlonglong>(i); }
        QVariant operator()(double d) const { return d; }
        // Given as text to keep the exact digits, which a double could change.
        QVariant operator()(Currency c) const { return QString::fromStdString(c.ToString()); }
        QVariant operator()(TDateTime d) const { return d.Value(); }
        QVariant operator()(const TBytes& b) const {
          return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
        }
      };
      return std::visit(V{}, v);
    }
    case Qt::TextAlignmentRole:
      return IsNumeric(c.Type) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                               : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant TResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
  QString t = columns_[section].Title;
  return t.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

}  // namespace kelmoria::db
