#pragma once
// Widgets of the data-aware grid layer over TDataSetModel: the editors of
// the cells (one delegate choosing by column kind, mapped choice lists
// over any list model with a value role), the grid view that keeps the
// model's current row, the navigator, and the filter dialog whose
// conditions become bound parameters.

#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DataSetModel.h"

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace kelmoria::db {

// Editors by column kind: text with its length limit (and upper case),
// whole numbers, exact decimals, dates "dd.MM.yyyy", "J"/"N" check boxes
// toggled by click or space, and mapped choice lists.
class TFieldDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TFieldDelegate(QObject* parent = nullptr);

  // The entries of a choice column: a list model whose DisplayRole is the
  // text and whose valueRole is the stored value (TChoiceModel fits).
  // The model must outlive the delegate's use.
  void SetChoices(int column, QAbstractItemModel* choices, int valueRole = Qt::UserRole + 1, bool freeText = false);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  QString displayText(const QVariant& value, const QLocale& locale) const override;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The display text of a stored value of a choice column (the value itself when unknown).
  QString ChoiceText(int column, const QString& value) const;

 private:
  struct TChoices {
    QAbstractItemModel* Model = nullptr;
    int ValueRole = Qt::UserRole + 1;
    bool FreeText = false;
  };
  const TDataSetModel* DataModel(const QModelIndex& index) const;
  std::map<int, TChoices> choices_;
};

// A grid on a TDataSetModel: the view's current row is the model's; a
// move away from a row whose post fails shows the error and stays.
class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  void SetDataSet(TDataSetModel* model);
  TDataSetModel* DataSet() const { return model_; }
  TFieldDelegate* FieldDelegate() const { return delegate_; }
  // Shows an error of the grid's own actions (post on leaving a row).
  std::function<void(const std::exception&)> OnError;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void SyncFromModel();
  TDataSetModel* model_ = nullptr;
  TFieldDelegate* delegate_ = nullptr;
  bool syncing_ = false;
};

enum class TNavigateButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// Buttons that move through and edit a TDataSetModel; enabled by its state.
class TDBNavigator : public QWidget {
  Q_OBJECT
 public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  void SetDataSet(TDataSetModel* model);
  // Which buttons are there, in this order.
  void SetButtons(const std::vector<TNavigateButton>& buttons);
  QToolButton* Button(TNavigateButton b) const;
  void Click(TNavigateButton b);
  // Runs before each button's action (e.g. to close an open cell editor).
  std::function<void()> BeforeAction;
  // Errors of the actions (a refused post, a database error).
  std::function<void(const std::exception&)> OnError;
  // Asked before deleting; nothing is deleted when it returns false.
  std::function<bool()> ConfirmDelete;

 private:
  void UpdateButtons();
  TDataSetModel* model_ = nullptr;
  std::map<TNavigateButton, QToolButton*> buttons_;
};

// ---- filter ---------------------------------------------------------------

enum class TFilterOperator { BeginsWith, Contains, Equals };

struct TFilterCondition {
  std::string Field;  // a column of the grid (checked against the allowed fields)
  TFilterOperator Operator = TFilterOperator::BeginsWith;
  QString Value;
  bool IgnoreCase = true;
};

// A where-clause fragment with named parameters and their values.
struct TSqlCondition {
  std::string Sql;  // empty when nothing filters
  std::vector<std::pair<std::string, TValue>> Params;
};

// Conditions joined by "and"; field names must be among allowedFields
// (anything else throws), values are only ever bound as parameters.
TSqlCondition BuildFilterCondition(const std::vector<TFilterCondition>& conditions,
                                   const std::vector<std::string>& allowedFields,
                                   const std::string& paramPrefix = "FILTER");

// Inserts "where"/"and" with the condition before a trailing "order by".
std::string AddCondition(const std::string& select, const std::string& condition);

// One row per field of a grid: operator and value.
class TFilterDialog : public QDialog {
  Q_OBJECT
 public:
  // fields: name and caption, in the grid's order.
  TFilterDialog(const std::vector<std::pair<std::string, QString>>& fields, QWidget* parent = nullptr);
  std::vector<TFilterCondition> Conditions() const;
  void SetConditions(const std::vector<TFilterCondition>& conditions);
  // Filters a data set: its select with the conditions, reopened.
  static void Apply(TDataSetModel& model, const std::string& baseSelect, const std::vector<TFilterCondition>& conditions,
                    const std::vector<std::string>& allowedFields);

  struct TRow {
    std::string Field;
    QComboBox* Operator;
    QLineEdit* Value;
  };
  std::vector<TRow> Rows;
};

}  // namespace kelmoria::db
