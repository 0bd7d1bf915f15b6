#include "UnitChoiceModel.h"

#include <algorithm>

#include "UnitMessages.h"

namespace kelmoria {

int TChoiceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TChoiceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const TEntry& e = entries_[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) return e.text;
  if (role == ValueRole) return e.value;
  return {};
}

QHash<int, QByteArray> TChoiceModel::roleNames() const {
  auto names = QAbstractListModel::roleNames();
  names[ValueRole] = "value";
  return names;
}

void TChoiceModel::SetEntries(const std::vector<std::string>& entries) {
  beginResetModel();
  entries_.clear();
  entries_.reserve(entries.size());
  for (const auto& s : entries) {
    auto tab = s.find('\t');
    if (tab == std::string::npos) {
      QString t = QString::fromStdString(s);
      entries_.push_back({t, t, false});
    } else {
      entries_.push_back({QString::fromStdString(s.substr(0, tab)), QString::fromStdString(s.substr(tab + 1)), true});
    }
  }
  current_ = -1;
  endResetModel();
}

std::vector<std::string> TChoiceModel::Entries() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_)
    out.push_back(e.mapped ? e.text.toStdString() + "\t" + e.value.toStdString() : e.text.toStdString());
  return out;
}

QString TChoiceModel::Text(int row) const {
  return row >= 0 && row < rowCount() ? entries_[static_cast<size_t>(row)].text : QString();
}

QString TChoiceModel::Value(int row) const {
  return row >= 0 && row < rowCount() ? entries_[static_cast<size_t>(row)].value : QString();
}

int TChoiceModel::FindValue(const QString& value) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& e) { return e.value == value; });
  return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

void TChoiceModel::SetCurrentRow(int row) { current_ = row >= 0 && row < rowCount() ? row : -1; }

namespace {

// The first `count` codes with their display texts, mapped, first one selected.
void FillCodes(TChoiceModel* box, const std::vector<std::string>& codes, const std::vector<std::string>& texts,
               size_t count) {
  if (!box) return;
  box->SetStyle(TChoiceStyle::MappedList);
  std::vector<std::string> entries;
  for (size_t i = 0; i < count && i < codes.size(); ++i)
    entries.push_back((i < texts.size() ? texts[i] : codes[i]) + "\t" + codes[i]);
  box->SetEntries(entries);
  box->SetCurrentRow(0);
}

}  // namespace

void FillAufschlagbasisCombo(TChoiceModel* box, const std::string& kind) {
  size_t count = kind == "L" ? AufschlagbasisWerte.size() : kind == "A" ? 1 : 0;
  FillCodes(box, AufschlagbasisWerte, AufschlagbasisTexte, count);
}
void FillKalkArtCombo(TChoiceModel* box) { FillCodes(box, KalkArtWerte, KalkArtTexte, KalkArtWerte.size()); }
void FillProvArtCombo(TChoiceModel* box) { FillCodes(box, ProvArtWerte, ProvArtTexte, ProvArtWerte.size()); }
void FillArtikeltypCombo(TChoiceModel* box) { FillCodes(box, ArtikeltypWerte, ArtikeltypTexte, ArtikeltypWerte.size()); }
void FillBerechnungsartCombo(TChoiceModel* box) {
  FillCodes(box, BerechnungsartWerte, BerechnungsartTexte, BerechnungsartWerte.size());
}

}  // namespace kelmoria
