#pragma once
// The entries of a choice box as a Qt list model, so the combo boxes of the
// windows show the display text and write the stored value. A mapped entry
// is display text, tab, stored value; a free entry is plain text and is its
// own value. The model also keeps the box's style and its selected row.

#include <QAbstractListModel>
#include <QString>
#include <string>
#include <vector>

namespace kelmoria {

enum class TChoiceStyle {
  DropDown,      // free: the user may type another text
  DropDownList,  // only entries of the list, plain texts
  MappedList,    // only entries of the list, display text and stored value
};

class TChoiceModel : public QAbstractListModel {
 public:
  static constexpr int ValueRole = Qt::UserRole + 1;  // the stored value (QString)

  explicit TChoiceModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole and EditRole: the display text; ValueRole: the stored value.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Replaces every entry (UTF-8 texts; mapped entries split at the first
  // tab). The selection is cleared; the views take the new entries over.
  void SetEntries(const std::vector<std::string>& entries);
  void Clear() { SetEntries({}); }
  // The entries as they were given ("text\tvalue" or plain text).
  std::vector<std::string> Entries() const;

  TChoiceStyle Style() const { return style_; }
  void SetStyle(TChoiceStyle style) { style_ = style; }

  QString Text(int row) const;
  QString Value(int row) const;
  // Row of the first entry storing value; -1 when none.
  int FindValue(const QString& value) const;

  // -1 when no entry is selected; a row outside the list clears the selection.
  int CurrentRow() const { return current_; }
  void SetCurrentRow(int row);
  QString CurrentValue() const { return Value(current_); }

 private:
  struct TEntry {
    QString text, value;
    bool mapped;
  };
  std::vector<TEntry> entries_;
  TChoiceStyle style_ = TChoiceStyle::DropDown;
  int current_ = -1;
};

// ---- the fixed code lists of the article fields: mapped, first entry selected
// kind "L" gives all three price bases, "A" only the purchase price, any other none.
void FillAufschlagbasisCombo(TChoiceModel* box, const std::string& kind);
void FillKalkArtCombo(TChoiceModel* box);
void FillProvArtCombo(TChoiceModel* box);
void FillArtikeltypCombo(TChoiceModel* box);
void FillBerechnungsartCombo(TChoiceModel* box);

}  // namespace kelmoria
