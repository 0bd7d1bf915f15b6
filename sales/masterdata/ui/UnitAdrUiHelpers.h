#pragma once
// Small pieces the address windows share: controls bound to the current
// row of a memtable, a grid's current row kept on the table's cursor, a
// grid model whose cells show several fields one below the other, and the
// error box of the address windows.

#include <QAbstractTableModel>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemTable.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QToolBar;
class QVBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTextEdit;
class QWidget;

namespace kelmoria {

class TChoiceModel;
class TDMMain;

QString QStr(const std::string& s);
// A label of the address windows; required ones carry the marker tag.
QLabel* AdrLabel(QWidget* parent, const char* text, bool required = false);
// Fills a combo box from mapped ("text\tvalue") or plain entries.
void FillComboEntries(QComboBox* box, const std::vector<std::string>& entries);
// The place list as choice entries: "PLZ, Ort" and the country, the key as value.
std::vector<std::string> OrtEntries(const memtable::TMemTable& orte);
// "Der Text für das Feld '%s' ist länger als %d Zeichen." for a field of the table.
std::string TextZuLang(const memtable::TMemTable& table, const std::string& field, const std::string& label);
// The known salutations and titles (nothing without a main data module).
void FillAnredeTitel(TDMMain* dm, QComboBox* anrede, QComboBox* titel);
// Shows a failure of the address windows (the editor hooks' box, else a message box).
void ShowAdrError(QWidget* parent, const std::string& text);
// Escape in an editor: unchanged input just closes it; changed (or new)
// input asks "Möchten Sie die Änderungen speichern?" with Ja (save as OK
// does), Nein (discard) and Abbrechen (go on editing).
enum class TEscapeAntwort { Speichern, Verwerfen, Weiter };
TEscapeAntwort EscapeFrage(QWidget* parent, bool geaendert);
// Runs an action of a window; a failure is shown and the window stays.
void RunShowingErrors(QWidget* parent, const std::function<void()>& action);

// A group filling its frame with a tool bar and a grid below it, in the
// list look or the editing look of the standard grids.
struct TAdrGridGroup {
  QGroupBox* Group;
  QVBoxLayout* Layout;
  QToolBar* ToolBar;
  QTableView* Grid;
};
TAdrGridGroup AdrGridGroup(QWidget* frame, const char* caption, bool editing);
// A tool-bar action: object name, translated caption and hint, theme icon.
QAction* AdrAction(QObject* owner, const char* name, const char* caption, const char* hint, const char* icon);
// The grid's context menu with the actions; null stands for a separator.
void AdrContextMenu(QTableView* grid, std::vector<QAction*> actions);

// Controls bound to the fields of the current row of one table. Input goes
// to the field at once (putting the row into edit mode); a text too long
// for its field stays in the control until Commit refuses it with the
// field's label. The controls follow the table's cursor and changes.
class TMemTableBinder : public QObject {
  Q_OBJECT
 public:
  TMemTableBinder(QObject* parent = nullptr);
  ~TMemTableBinder() override;

  void SetTable(memtable::TMemTable* table);
  memtable::TMemTable* Table() const { return table_; }

  // label: the field's name in messages (a trailing ":" is dropped).
  void Bind(QLineEdit* edit, const std::string& field, const QString& label, bool upperCase = false);
  // Editable boxes store their text, others the entry's value.
  void Bind(QComboBox* box, const std::string& field, const QString& label);
  void Bind(QCheckBox* box, const std::string& field);  // "J" / "N"
  void Bind(QPlainTextEdit* memo, const std::string& field, const QString& label);
  void Bind(QTextEdit* rich, const std::string& field, const QString& label);
  void Bind(QDoubleSpinBox* spin, const std::string& field);

  // Shows the current row's values in the controls.
  void Load();
  // Writes every control's value again; raises the first refusal, naming the field.
  void Commit();
  void SetReadOnly(bool readOnly);
  // Runs after a control stored its value.
  std::function<void(const std::string& field)> OnStored;
  // No input is taken (the row is never put into edit mode) while set.
  std::function<bool()> ReadOnly;

 private:
  struct TBinding {
    QWidget* widget;
    std::string field;
    QString label;
    int kind;
    bool upper;
  };
  QString WidgetText(const TBinding& b) const;
  void Store(const TBinding& b, bool raise);
  memtable::TMemTable* table_ = nullptr;
  std::weak_ptr<const void> lifetime_;
  std::vector<TBinding> bindings_;
  bool loading_ = false;
};

// The grid's current row follows the table's cursor and moves it;
// afterMove runs after the user moved it.
void LinkCursor(QTableView* view, memtable::TMemTable* table, std::function<void()> afterMove = {});

// Column widths in pixels, kept when the model is reset; rows of lines text lines.
void SetGridLayout(QTableView* view, std::vector<int> widths, int lines = 1);

// Columns whose cells show the fields one below the other; decoration: a
// picture for a row (may be empty). The model itself writes nothing: a
// cell that Editable admits is edited by the view's delegate.
class TMemTableLinesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct TColumn {
    QString title;  // "~" begins a new title line
    std::vector<std::string> fields;
    std::function<QVariant(const memtable::TRowRef&)> decoration;
    std::function<QString(const memtable::TRowRef&, const std::string&)> text;  // empty: the field's text
  };
  TMemTableLinesModel(memtable::TMemTable& table, std::vector<TColumn> columns, QObject* parent = nullptr);
  ~TMemTableLinesModel() override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Null: no cell is editable.
  std::function<bool(const QModelIndex&)> Editable;
  // Blocked rows in red: the field that holds "J" for them (empty: none).
  std::string RedWhenJ;

 private:
  memtable::TMemTable& table_;
  std::weak_ptr<const void> lifetime_;
  std::vector<TColumn> columns_;
};

}  // namespace kelmoria
