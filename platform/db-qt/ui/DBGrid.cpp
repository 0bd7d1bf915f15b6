/*
 * Connects Qt widgets to a TDataSetModel, which owns the current row and the edit state. Editing a
 * cell passes through createEditor, setEditorData and setModelData; the last two recognise the
 * editor by its widget class, so a new editor kind has to be handled in all three. Grid and
 * navigator call the model's methods, catch what they throw, and refresh themselves from its
 * signals. The filter functions turn the dialog's rows into a condition with parameters, merge it
 * into the base select and reopen the model.
 */
#include "DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "GridTexts.h"

namespace kelmoria::db {

// ---- TFieldDelegate -------------------------------------------------------------

TFieldDelegate::TFieldDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Calling this again for a column replaces its entry. The list model is kept as a bare pointer and
// read on each paint and edit, so changes to its rows show without another call.
void TFieldDelegate::SetChoices(int column, QAbstractItemModel* choices, int valueRole, bool freeText) {
  choices_[column] = {choices, valueRole, freeText};
}

// Gives null when the index belongs to another kind of model, for example a proxy. createEditor
// and editorEvent then fall back to the plain Qt behaviour, since there is no column definition to
// consult.
const TDataSetModel* TFieldDelegate::DataModel(const QModelIndex& index) const {
  return qobject_cast<const TDataSetModel*>(index.model());
}

// Searches the list from the top and takes the first match. Both sides are compared as strings, so
// a stored number 2 matches an entry whose value role holds "2".
QString TFieldDelegate::ChoiceText(int column, const QString& value) const {
  auto it = choices_.find(column);
  if (it == choices_.end() || !it->second.Model) return value;
  QAbstractItemModel* m = it->second.Model;
  for (int r = 0; r < m->rowCount(); ++r) {
    const QModelIndex i = m->index(r, 0);
    if (m->data(i, it->second.ValueRole).toString() == value) return m->data(i, Qt::DisplayRole).toString();
  }
  return value;
}

QString TFieldDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  return QStyledItemDelegate::displayText(value, locale);
}

// The base call fills the option from the display role, so the replacement must come after it. The
// lookup uses the edit role because the list is keyed by the stored value, not by its text.
void TFieldDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (choices_.count(index.column())) option->text = ChoiceText(index.column(), index.data(Qt::EditRole).toString());
}

QWidget* TFieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const TDataSetModel* m = DataModel(index);
  if (!m) return QStyledItemDelegate::createEditor(parent, option, index);
  const TColumnDef& c = m->Column(index.column());
  // A choice list takes precedence over the column kind, so even an Integer or Date column gets a
  // combo box once SetChoices has named it.
  if (auto it = choices_.find(index.column()); it != choices_.end() && it->second.Model) {
    auto* box = new QComboBox(parent);
    box->setModel(it->second.Model);
    box->setEditable(it->second.FreeText);
    // Only an editable combo box has a line edit; without free text lineEdit() is null and no
    // length limit is needed.
    if (c.MaxLength > 0 && box->lineEdit()) box->lineEdit()->setMaxLength(c.MaxLength);
    return box;
  }
  switch (c.Kind) {
    case TColumnKind::Check:
      // With no editor widget, the value changes only through editorEvent.
      return nullptr;  // toggled in place
    case TColumnKind::Integer: {
      auto* spin = new QSpinBox(parent);
      // A new QSpinBox covers 0 to 99 only and would clamp other values to that range.
      spin->setRange(-2147483647, 2147483647);
      spin->setFrame(false);
      return spin;
    }
    case TColumnKind::Date: {
      auto* date = new QDateEdit(parent);
      date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
      date->setCalendarPopup(true);
      date->setFrame(false);
      return date;
    }
    case TColumnKind::Decimal: {
      auto* edit = new QLineEdit(parent);
      // exact decimals: digits with "," or "." (no binary floating point on the way)
      edit->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("-?[0-9.]*([,.][0-9]{0,%1})?").arg(std::clamp(c.Decimals, 0, 4))), edit));
      edit->setFrame(false);
      edit->setAlignment(Qt::AlignRight);
      return edit;
    }
    default: {
      auto* edit = new QLineEdit(parent);
      if (c.MaxLength > 0) edit->setMaxLength(c.MaxLength);
      edit->setFrame(false);
      if (c.UpperCase)
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
          // setText moves the cursor to the end, so typing in the middle of a word would jump
          // without restoring the position. The handler does not call itself, because textEdited
          // is emitted for user input and not for setText.
          const int pos = edit->cursorPosition();
          edit->setText(t.toUpper());
          edit->setCursorPosition(pos);
        });
      return edit;
    }
  }
}

// Fills the editor from the edit role, the stored value. The class tests mirror those in
// setModelData.
void TFieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QVariant v = index.data(Qt::EditRole);
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    const auto& ch = choices_.at(index.column());
    int row = -1;
    for (int r = 0; r < ch.Model->rowCount(); ++r)
      if (ch.Model->data(ch.Model->index(r, 0), ch.ValueRole).toString() == v.toString()) row = r;
    // When no entry matches, row is -1 and the box shows no selection. A free-text box then
    // receives the stored value as its text, so a value outside the list remains visible and can
    // be edited.
    box->setCurrentIndex(row);
    if (row < 0 && box->isEditable()) box->setEditText(v.toString());
  } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    spin->setValue(v.toInt());
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    // A date editor cannot be empty, so a null or invalid value starts at today's date.
    date->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    QString t = v.toString();
    const TDataSetModel* m = DataModel(index);
    // Shows the decimal point the user's locale expects: "1234.5" becomes "1234,5" under a German
    // locale. The text goes to the model as edited, so setData receives the comma form.
    if (m && m->Column(index.column()).Kind == TColumnKind::Decimal) t.replace(QLatin1Char('.'), QLocale().decimalPoint());
    edit->setText(t);
  } else {
    QStyledItemDelegate::setEditorData(editor, index);
  }
}

void TFieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    const auto& ch = choices_.at(index.column());
    const int row = box->currentIndex();
    QString value;
    // An editable box can keep its old index while the user types something else. If "Rot" is
    // selected and the text is changed to "Rosa", the text no longer equals the item, so "Rosa"
    // itself is stored instead of the value behind "Rot". A fixed list with nothing selected
    // stores an empty string.
    if (row >= 0 && (!box->isEditable() || box->currentText() == box->itemText(row)))
      value = ch.Model->data(ch.Model->index(row, 0), ch.ValueRole).toString();
    else if (box->isEditable())
      value = box->currentText();
    model->setData(index, value, Qt::EditRole);
  } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    // Takes over text that was typed but not yet interpreted, so that value() returns what the
    // user sees.
    spin->interpretText();
    model->setData(index, spin->value(), Qt::EditRole);
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    model->setData(index, date->date(), Qt::EditRole);
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    model->setData(index, edit->text(), Qt::EditRole);
  } else {
    QStyledItemDelegate::setModelData(editor, model, index);
  }
}

// Toggles a check column on release of the left button anywhere in the cell, or on the space key.
// The new state is written at once through the check state role, and the result of setData tells
// the view whether the event was used.
bool TFieldDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  const TDataSetModel* m = DataModel(index);
  if (m && m->Column(index.column()).Kind == TColumnKind::Check) {
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool key = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (click || key) {
      const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // Press and double click are reported as handled, so the view does not try to start an edit
    // with them; the release does the toggling.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return true;
    return false;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- TDBGrid ----------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
  delegate_ = new TFieldDelegate(this);
  setItemDelegate(delegate_);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->hide();
}

void TDBGrid::SetDataSet(TDataSetModel* model) {
  model_ = model;
  setModel(model);
  if (!model) return;
  connect(model, &TDataSetModel::DataChanged, this, &TDBGrid::SyncFromModel);
  // Column widths are computed on each model reset, as the columns may have changed. Width counts
  // characters: with a "0" 7 pixels wide, a width of 10 gives 82 pixels, but a title 90 pixels
  // wide raises the column to 106. A width of 0 or less leaves the column as it is.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    const QFontMetrics fm(font());
    for (int c = 0; c < model_->columnCount(); ++c) {
      const int w = model_->Column(c).Width;
      if (w > 0) setColumnWidth(c, std::max(fm.horizontalAdvance(QLatin1Char('0')) * w + 12,
                                            fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 16));
    }
  });
  SyncFromModel();
}

// Moves the view to the model's row and keeps the column, or uses column 0 if the view had no
// current cell. While syncing_ is set, currentChanged does not pass the move back to the model,
// which would otherwise start a loop between the two.
void TDBGrid::SyncFromModel() {
  if (!model_ || syncing_) return;
  const int row = model_->CurrentRow();
  if (row < 0 || row == currentIndex().row()) return;
  syncing_ = true;
  setCurrentIndex(model_->index(row, std::max(0, currentIndex().column())));
  syncing_ = false;
}

// Passes a move by the user to the model. Moves within the same row are ignored, so changing the
// column does not touch the model's current row.
void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!model_ || syncing_ || !current.isValid() || current.row() == model_->CurrentRow()) return;
  try {
    model_->SetCurrentRow(current.row());
  } catch (const std::exception& e) {
    // the row with the refused post stays current with the user's input
    syncing_ = true;
    setCurrentIndex(model_->index(model_->CurrentRow(), previous.isValid() ? previous.column() : 0));
    syncing_ = false;
    if (OnError) OnError(e);
  }
}

// ---- TDBNavigator -------------------------------------------------------------------

namespace {
struct TButtonInfo {
  TNavigateButton Button;
  const char* Hint;
  QStyle::StandardPixmap Icon;
  const char* Theme;
};
// The order here is the default order of the buttons from left to right. Every TNavigateButton
// needs an entry: UpdateButtons looks each one up in buttons_ with operator[], which would yield a
// null pointer for a missing button.
const TButtonInfo kButtons[] = {
    {TNavigateButton::First, "Erster Datensatz", QStyle::SP_MediaSkipBackward, "go-first"},
    {TNavigateButton::Prior, "Vorheriger Datensatz", QStyle::SP_MediaSeekBackward, "go-previous"},
    {TNavigateButton::Next, "Nächster Datensatz", QStyle::SP_MediaSeekForward, "go-next"},
    {TNavigateButton::Last, "Letzter Datensatz", QStyle::SP_MediaSkipForward, "go-last"},
    {TNavigateButton::Insert, "Datensatz einfügen", QStyle::SP_FileDialogNewFolder, "list-add"},
    {TNavigateButton::Delete, "Datensatz löschen", QStyle::SP_TrashIcon, "list-remove"},
    {TNavigateButton::Edit, "Datensatz bearbeiten", QStyle::SP_FileDialogDetailedView, "document-edit"},
    {TNavigateButton::Post, "Übernehmen", QStyle::SP_DialogApplyButton, "dialog-ok-apply"},
    {TNavigateButton::Cancel, "Bearbeiten abbrechen", QStyle::SP_DialogCancelButton, "dialog-cancel"},
    {TNavigateButton::Refresh, "Daten aktualisieren", QStyle::SP_BrowserReload, "view-refresh"},
};
}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (const auto& b : kButtons) {
    auto* tb = new QToolButton(this);
    tb->setAutoRaise(true);
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(b.Theme));
    // The desktop theme's icon is preferred; where the theme has none, the style's standard icon
    // is used.
    tb->setIcon(icon.isNull() ? style()->standardIcon(b.Icon) : icon);
    tb->setToolTip(GridText(b.Hint));
    // The number is the enum value, so the names run from NavButton0 for First to NavButton9 for
    // Refresh. Reordering the enum changes them.
    tb->setObjectName(QStringLiteral("NavButton%1").arg(int(b.Button)));
    layout->addWidget(tb);
    buttons_[b.Button] = tb;
    connect(tb, &QToolButton::clicked, this, [this, bt = b.Button] { Click(bt); });
  }
  layout->addStretch();
  UpdateButtons();
}

void TDBNavigator::SetDataSet(TDataSetModel* model) {
  model_ = model;
  if (model) {
    connect(model, &TDataSetModel::DataChanged, this, &TDBNavigator::UpdateButtons);
    connect(model, &TDataSetModel::StateChanged, this, &TDBNavigator::UpdateButtons);
  }
  UpdateButtons();
}

// Buttons left out are hidden and taken out of the layout but not deleted. They stay in buttons_,
// so UpdateButtons can still set them and a later call can bring them back. Inserting from index 0
// keeps the buttons before the stretch at the end.
void TDBNavigator::SetButtons(const std::vector<TNavigateButton>& buttons) {
  auto* layout = static_cast<QHBoxLayout*>(this->layout());
  for (auto& [b, tb] : buttons_) {
    tb->hide();
    layout->removeWidget(tb);
  }
  int at = 0;
  for (TNavigateButton b : buttons) {
    layout->insertWidget(at++, buttons_[b]);
    buttons_[b]->show();
  }
}

QToolButton* TDBNavigator::Button(TNavigateButton b) const { return buttons_.at(b); }

// BeforeAction runs inside the try block, so an exception from it skips the action and is reported
// like one from the model. With no OnError set, the exception goes on to the caller and the
// buttons are not refreshed here.
void TDBNavigator::Click(TNavigateButton b) {
  if (!model_) return;
  try {
    if (BeforeAction) BeforeAction();
    switch (b) {
      case TNavigateButton::First: model_->First(); break;
      case TNavigateButton::Prior: model_->Prior(); break;
      case TNavigateButton::Next: model_->Next(); break;
      case TNavigateButton::Last: model_->Last(); break;
      case TNavigateButton::Insert: model_->Insert(); break;
      case TNavigateButton::Delete:
        // Without a ConfirmDelete callback the row is deleted unasked.
        if (!ConfirmDelete || ConfirmDelete()) model_->Delete();
        break;
      case TNavigateButton::Edit: model_->Edit(); break;
      case TNavigateButton::Post: model_->Post(); break;
      case TNavigateButton::Cancel: model_->Cancel(); break;
      case TNavigateButton::Refresh:
        // Click is public and BeforeAction may change the state, so the state is tested here too
        // and not left to the disabled button. Outside Browse, Refresh does nothing.
        if (model_->State() == TDataSetState::Browse) model_->Open();
        break;
    }
  } catch (const std::exception& e) {
    if (OnError)
      OnError(e);
    else
      throw;
  }
  UpdateButtons();
}

// Every active state other than Browse counts as editing. With 3 records and row 2 in Browse,
// First and Prior are enabled while Next and Last are not, since 2 < 2 fails. Without a current
// row, Insert and Refresh remain available in Browse; without an active model all buttons are off.
void TDBNavigator::UpdateButtons() {
  const bool active = model_ && model_->Active();
  const bool browse = active && model_->State() == TDataSetState::Browse;
  const bool editing = active && !browse;
  const int row = active ? model_->CurrentRow() : -1;
  const int n = active ? model_->RecordCount() : 0;
  buttons_[TNavigateButton::First]->setEnabled(browse && row > 0);
  buttons_[TNavigateButton::Prior]->setEnabled(browse && row > 0);
  buttons_[TNavigateButton::Next]->setEnabled(browse && row >= 0 && row < n - 1);
  buttons_[TNavigateButton::Last]->setEnabled(browse && row >= 0 && row < n - 1);
  buttons_[TNavigateButton::Insert]->setEnabled(active);
  buttons_[TNavigateButton::Delete]->setEnabled(active && row >= 0);
  buttons_[TNavigateButton::Edit]->setEnabled(browse && row >= 0);
  buttons_[TNavigateButton::Post]->setEnabled(editing);
  buttons_[TNavigateButton::Cancel]->setEnabled(editing);
  buttons_[TNavigateButton::Refresh]->setEnabled(browse);
}

// ---- filter ----------------------------------------------------------------------------

TSqlCondition BuildFilterCondition(const std::vector<TFilterCondition>& conditions,
                                   const std::vector<std::string>& allowedFields, const std::string& paramPrefix) {
  TSqlCondition out;
  int n = 0;
  for (const auto& c : conditions) {
    // Empty values are skipped before the field is checked and before a number is taken, so
    // parameter numbers have no gaps.
    if (c.Value.isEmpty()) continue;
    const QString field = QString::fromStdString(c.Field).toUpper();
    // A field name becomes part of the SQL text and cannot be bound like a value, so only names
    // from the allowed list get through. The comparison ignores case.
    const bool allowed = std::any_of(allowedFields.begin(), allowedFields.end(), [&](const std::string& a) {
      return QString::fromStdString(a).toUpper() == field;
    });
    if (!allowed) throw EDatabaseError("Unbekanntes Feld im Filter: " + c.Field);
    const std::string param = paramPrefix + std::to_string(++n);
    // Ignoring case means upper() on the column and an upper-cased value. Field "name1" with
    // BeginsWith and "ab" gives "(upper(NAME1) starting with :FILTER1)" and the value "AB" for
    // FILTER1.
    const std::string col = c.IgnoreCase ? "upper(" + field.toStdString() + ")" : field.toStdString();
    QString value = c.IgnoreCase ? c.Value.toUpper() : c.Value;
    std::string cond;
    switch (c.Operator) {
      case TFilterOperator::BeginsWith:
        // "starting with" takes the text as it is: "%" and "_" stay plain characters
        cond = col + " starting with :" + param;
        break;
      case TFilterOperator::Contains:
        cond = col + " containing :" + param;
        break;
      case TFilterOperator::Equals:
        cond = col + " = :" + param;
        break;
    }
    if (!out.Sql.empty()) out.Sql += " and ";
    out.Sql += "(" + cond + ")";
    out.Params.emplace_back(param, value.toStdString());
  }
  return out;
}

// Splits the select at the last "order by", in any letter case, and puts the condition at the end
// of the first part. "select A from T order by A" with "(B = :P)" becomes "select A from T where
// (B = :P) order by A"; if the first part already has a where clause, the condition is joined with
// "and".
std::string AddCondition(const std::string& select, const std::string& condition) {
  if (condition.empty()) return select;
  const QString s = QString::fromStdString(select);
  const int order = s.lastIndexOf(QStringLiteral("order by"), -1, Qt::CaseInsensitive);
  const QString head = order < 0 ? s : s.left(order);
  const QString tail = order < 0 ? QString() : s.mid(order);
  const bool hasWhere = head.contains(QStringLiteral(" where "), Qt::CaseInsensitive);
  QString out = head.trimmed() + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
                QString::fromStdString(condition);
  if (!tail.isEmpty()) out += QLatin1Char(' ') + tail;
  return out.toStdString();
}

TFilterDialog::TFilterDialog(const std::vector<std::pair<std::string, QString>>& fields, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(GridText("Filter"));
  auto* grid = new QGridLayout(this);
  int r = 0;
  for (const auto& [name, caption] : fields) {
    auto* label = new QLabel(caption + QLatin1Char(':'), this);
    auto* op = new QComboBox(this);
    // The item data carries the enum value, which Conditions casts back and SetConditions searches
    // for, so the translated captions and their order can change freely.
    op->addItem(GridText("beginnt mit"), int(TFilterOperator::BeginsWith));
    op->addItem(GridText("enthält"), int(TFilterOperator::Contains));
    op->addItem(GridText("ist gleich"), int(TFilterOperator::Equals));
    auto* value = new QLineEdit(this);
    label->setBuddy(value);
    grid->addWidget(label, r, 0);
    grid->addWidget(op, r, 1);
    grid->addWidget(value, r, 2);
    // The widgets are children of the dialog, which deletes them; Rows only points to them.
    Rows.push_back({name, op, value});
    ++r;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(GridText("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(GridText("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, r, 0, 1, 3);
}

std::vector<TFilterCondition> TFilterDialog::Conditions() const {
  std::vector<TFilterCondition> out;
  for (const auto& row : Rows) {
    // A row without text does not filter, whatever operator is selected. The conditions built here
    // always ignore case.
    if (row.Value->text().isEmpty()) continue;
    out.push_back({row.Field, TFilterOperator(row.Operator->currentData().toInt()), row.Value->text(), true});
  }
  return out;
}

// Clears each value first, so fields without a condition end up empty; their operator stays as it
// was. A dialog row holds a single condition, so if two name the same field, the later one
// remains.
void TFilterDialog::SetConditions(const std::vector<TFilterCondition>& conditions) {
  for (auto& row : Rows) {
    row.Value->clear();
    for (const auto& c : conditions)
      if (QString::fromStdString(c.Field).toUpper() == QString::fromStdString(row.Field).toUpper()) {
        row.Value->setText(c.Value);
        row.Operator->setCurrentIndex(row.Operator->findData(int(c.Operator)));
      }
  }
}

// Expects the select without filter conditions in baseSelect, since conditions of an earlier call
// would otherwise pile up. The condition is built first: an unknown field throws before the model
// is changed. Parameters of the previous filter are cleared before the new ones are set, and Open
// comes last so that it runs with the new text and values. With no conditions the base select is
// used unchanged.
void TFilterDialog::Apply(TDataSetModel& model, const std::string& baseSelect,
                          const std::vector<TFilterCondition>& conditions, const std::vector<std::string>& allowedFields) {
  const TSqlCondition cond = BuildFilterCondition(conditions, allowedFields);
  model.SetSelectSQL(AddCondition(baseSelect, cond.Sql));
  model.ClearSelectParams();
  for (const auto& [name, value] : cond.Params) model.SetSelectParam(name, value);
  model.Open();
}

}  // namespace kelmoria::db
