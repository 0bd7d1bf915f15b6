/*
 * Helpers shared by the address windows: labels, combo lists, error display, grid set-up, and the
 * links between controls and in-memory tables. TMemTableBinder carries values both ways: a user's
 * change goes through Store into the current row, and a table notice brings the row back through
 * Load. The loading_ flag keeps the two from triggering each other. LinkCursor does the same for
 * the row position of a grid, and TMemTableLinesModel shows a table read from its rows. Tables may
 * vanish before their controls, so binder and model hold a lifetime token and check it before
 * touching the table.
 */
#include "UnitAdrUiHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include "Translation.h"
#include "UnitChoiceModel.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitAdressEdit.h"
#include "UnitDialogHelpers.h"
#include "UnitStandardLook.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

using memtable::TState;

QString QStr(const std::string& s) { return QString::fromStdString(s); }

// Without changes nothing is asked and the answer is to discard. Any result other than yes or no
// keeps the window open.
TEscapeAntwort EscapeFrage(QWidget* parent, bool geaendert) {
  if (!geaendert) return TEscapeAntwort::Verwerfen;
  const int r = MessageDlg(QStr(_("Möchten Sie die Änderungen speichern?")), TMsgDlgType::mtConfirmation,
                           mbYes | mbNo | mbCancel, parent);
  return r == mrYes ? TEscapeAntwort::Speichern : r == mrNo ? TEscapeAntwort::Verwerfen : TEscapeAntwort::Weiter;
}

// The text is a translation key. A required field's label gets a tag, which leaves its look to the
// style.
QLabel* AdrLabel(QWidget* parent, const char* text, bool required) {
  auto* l = new QLabel(QStr(_(text)), parent);
  if (required) SetTag(l, kTagPflichtfeld);
  return l;
}

// An entry is "text, tab, data", so "Ulm, tab, o1" shows Ulm and holds o1; without a tab the text
// is also the data. Signals are blocked, so refilling does not store anything through a binder.
// The former choice is lost, and the caller has to set it again.
void FillComboEntries(QComboBox* box, const std::vector<std::string>& entries) {
  const QSignalBlocker block(box);
  box->clear();
  for (const auto& e : entries) {
    const auto tab = e.find('\t');
    if (tab == std::string::npos)
      box->addItem(QStr(e), QStr(e));
    else
      box->addItem(QStr(e.substr(0, tab)), QStr(e.substr(tab + 1)));
  }
}

// Builds entries for FillComboEntries: place, three spaces and country as the text, the ID behind
// the tab. Without a country the spaces are left out too.
std::vector<std::string> OrtEntries(const memtable::TMemTable& orte) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < orte.RecordCount(); ++i) {
    const auto r = orte.RowAt(i);
    std::string text = r.AsString("PLZ_ORT");
    if (!r.AsString("LAND").empty()) text += "   " + r.AsString("LAND");
    entries.push_back(text + "\t" + r.AsString("ID"));
  }
  return entries;
}

// Names the field's label and its size from the table definition; an unknown field gives 0. A
// translation has to keep both %s and %d, because replace throws when find does not come upon
// them.
std::string TextZuLang(const memtable::TMemTable& table, const std::string& field, const std::string& label) {
  const int f = table.FindField(field);
  const int size = f >= 0 ? table.Fields()[std::size_t(f)].Size : 0;
  std::string text = _("Der Text für das Feld '%s' ist länger als %d Zeichen.");
  text.replace(text.find("%s"), 2, label);
  text.replace(text.find("%d"), 2, std::to_string(size));
  return text;
}

// Without a main module both boxes stay as they are.
void FillAnredeTitel(TDMMain* dm, QComboBox* anrede, QComboBox* titel) {
  if (!dm) return;
  TChoiceModel a, t;
  dm->Lookups().FillAnredeCombo(&a);
  dm->Lookups().FillTitelCombo(&t);
  FillComboEntries(anrede, a.Entries());
  FillComboEntries(titel, t.Entries());
}

void ShowAdrError(QWidget* parent, const std::string& text) {
  if (SalesMasterdataUiSlots().AdrEditor.ShowError)
    SalesMasterdataUiSlots().AdrEditor.ShowError(parent, text);
  else
    MessageDlg(QStr(text), TMsgDlgType::mtError, mbOK, parent);
}

// Meant for slots, since an exception must not travel through Qt's event loop. Anything not
// derived from std::exception still passes.
void RunShowingErrors(QWidget* parent, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    ShowAdrError(parent, e.what());
  }
}

// Builds group box, toolbar and grid inside the frame, which must not have a layout yet. The Qt
// parents own the parts; the returned struct only points to them. The caller can still add to
// g.Layout, as the discount frame does above and below the grid.
TAdrGridGroup AdrGridGroup(QWidget* frame, const char* caption, bool editing) {
  TAdrGridGroup g;
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(0, 0, 0, 0);
  g.Group = new QGroupBox(QStr(_(caption)), frame);
  outer->addWidget(g.Group);
  g.Layout = new QVBoxLayout(g.Group);
  g.ToolBar = new QToolBar(g.Group);
  g.ToolBar->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
  g.ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  g.Layout->addWidget(g.ToolBar);
  g.Grid = new QTableView(g.Group);
  g.Grid->setObjectName("wwDBGrid1");
  SetGridStyle(g.Grid, editing);
  g.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  g.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without editing, no click or key opens a cell editor, whatever flags the model gives.
  if (!editing) g.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g.Grid->verticalHeader()->hide();
  g.Layout->addWidget(g.Grid, 1);
  return g;
}

QAction* AdrAction(QObject* owner, const char* name, const char* caption, const char* hint, const char* icon) {
  auto* a = new QAction(QIcon::fromTheme(icon), QStr(_(caption)), owner);
  a->setObjectName(name);
  a->setToolTip(QStr(_(hint)));
  a->setIconText(a->text());  // tool buttons would drop trailing dots
  return a;
}

// A null action stands for a separator. The list is copied into the handler, and the connection
// ends with the grid.
void AdrContextMenu(QTableView* grid, std::vector<QAction*> actions) {
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, actions](const QPoint& p) {
    QMenu menu(grid);
    for (QAction* a : actions) {
      if (a)
        menu.addAction(a);
      else
        menu.addSeparator();
    }
    // A scroll area reports the position relative to its viewport, so mapping from the grid itself
    // would shift the menu by the header.
    menu.exec(grid->viewport()->mapToGlobal(p));
  });
}

// ---- binder

namespace {
// Decides which cast Store, Load and WidgetText apply to the plain widget pointer, so it has to
// match the type given to Bind.
enum TKind { kLine, kCombo, kCheck, kMemo, kRich, kSpin };

// Labels are reused in error messages, so "Ort:" becomes "Ort".
QString PlainLabel(const QString& label) {
  QString l = label.trimmed();
  if (l.endsWith(u':')) l.chop(1);
  return l;
}
}  // namespace

TMemTableBinder::TMemTableBinder(QObject* parent) : QObject(parent) {}

// A table that went first has taken its listeners with it.
TMemTableBinder::~TMemTableBinder() {
  if (table_ && !lifetime_.expired()) table_->RemoveListener(this);
}

// Leaves the old table if it still exists, then follows the new one. A null table is allowed and
// clears the controls through Load. The listener ignores notices the binder caused itself while
// storing.
void TMemTableBinder::SetTable(memtable::TMemTable* table) {
  if (table_ && !lifetime_.expired()) table_->RemoveListener(this);
  table_ = table;
  lifetime_ = table_ ? table_->Lifetime() : std::weak_ptr<const void>();
  if (table_)
    table_->AddListener(this, [this] {
      if (!loading_) Load();
    });
  Load();
}

// The slot holds a copy of the binding, because a later Bind may reallocate the vector and leave a
// reference dangling. textEdited fires for typing only, so the setText below does not start the
// slot again.
void TMemTableBinder::Bind(QLineEdit* edit, const std::string& field, const QString& label, bool upperCase) {
  bindings_.push_back({edit, field, PlainLabel(label), kLine, upperCase});
  const TBinding b = bindings_.back();
  connect(edit, &QLineEdit::textEdited, this, [this, edit, b](const QString& text) {
    if (b.upper && text != text.toUpper()) {
      // setText would put the cursor at the end, which disturbs typing in the middle of a word.
      const int pos = edit->cursorPosition();
      edit->setText(text.toUpper());
      edit->setCursorPosition(pos);
    }
    Store(b, false);
  });
}

void TMemTableBinder::Bind(QComboBox* box, const std::string& field, const QString& label) {
  bindings_.push_back({box, field, PlainLabel(label), kCombo, false});
  const TBinding b = bindings_.back();
  // An editable box stores free text on each keystroke; a plain list stores only when the user
  // picks an entry.
  if (box->isEditable()) connect(box, &QComboBox::editTextChanged, this, [this, b] { Store(b, false); });
  connect(box, &QComboBox::activated, this, [this, b] { Store(b, false); });
}

void TMemTableBinder::Bind(QCheckBox* check, const std::string& field) {
  bindings_.push_back({check, field, PlainLabel(check->text()), kCheck, false});
  const TBinding b = bindings_.back();
  // toggled also fires when code sets the box, which is why Load blocks the control's signals.
  connect(check, &QCheckBox::toggled, this, [this, b] { Store(b, false); });
}

void TMemTableBinder::Bind(QPlainTextEdit* memo, const std::string& field, const QString& label) {
  bindings_.push_back({memo, field, PlainLabel(label), kMemo, false});
  const TBinding b = bindings_.back();
  connect(memo, &QPlainTextEdit::textChanged, this, [this, b] { Store(b, false); });
}

void TMemTableBinder::Bind(QTextEdit* rich, const std::string& field, const QString& label) {
  bindings_.push_back({rich, field, PlainLabel(label), kRich, false});
  const TBinding b = bindings_.back();
  connect(rich, &QTextEdit::textChanged, this, [this, b] { Store(b, false); });
}

// Has no label, because Commit leaves spin boxes out and so never names one in an error.
void TMemTableBinder::Bind(QDoubleSpinBox* spin, const std::string& field) {
  bindings_.push_back({spin, field, {}, kSpin, false});
  const TBinding b = bindings_.back();
  connect(spin, &QDoubleSpinBox::valueChanged, this, [this, b] { Store(b, false); });
}

// Gives the value as the table would hold it: entry data for a plain list, J or N for a check box.
// A spin box gives nothing, as Store reads its number directly.
QString TMemTableBinder::WidgetText(const TBinding& b) const {
  switch (b.kind) {
    case kLine:
      return static_cast<QLineEdit*>(b.widget)->text();
    case kCombo: {
      auto* box = static_cast<QComboBox*>(b.widget);
      return box->isEditable() ? box->currentText() : box->currentData().toString();
    }
    case kCheck:
      return static_cast<QCheckBox*>(b.widget)->isChecked() ? QStringLiteral("J") : QStringLiteral("N");
    case kMemo:
      return static_cast<QPlainTextEdit*>(b.widget)->toPlainText();
    case kRich: {
      auto* rich = static_cast<QTextEdit*>(b.widget);
      // toHtml returns a full document even for an empty editor, so an empty one is turned into an
      // empty text here.
      return rich->toPlainText().isEmpty() ? QString() : rich->toHtml();
    }
    default:
      return {};
  }
}

// Writes one control into the current row, starting an edit if none is open. While typing (raise
// false) errors are kept back; Commit calls with raise true to report them.
void TMemTableBinder::Store(const TBinding& b, bool raise) {
  if (loading_ || !table_ || !table_->Active()) return;
  if (ReadOnly && ReadOnly()) return;
  // While set, the table's notice does not run Load, which would overwrite the control the user is
  // typing in.
  loading_ = true;
  try {
    db::TValue value;
    if (b.kind == kSpin)
      value = static_cast<QDoubleSpinBox*>(b.widget)->value();
    else
      value = WidgetText(b).toStdString();
    // An unchanged value must not put a browsed row into edit state, or the record would look
    // changed. Once an edit is open the value is written without this check.
    const bool same = table_->State() != TState::Inactive && table_->RecordCount() > 0 &&
                      table_->State() == TState::Browse && b.kind != kSpin &&
                      QStr(table_->AsString(b.field)) == WidgetText(b);
    if (!same) {
      const bool browsing = table_->State() == TState::Browse;
      if (browsing) table_->Edit();
      table_->SetValue(b.field, std::move(value));
      // A row just inserted brings its defaults, which the other controls must show.
      if (browsing && table_->State() == TState::Insert) {
        loading_ = false;
        // The listener was held back during the write, so the new row's defaults are loaded here
        // explicitly.
        Load();
      }
    }
  } catch (const memtable::EMemTableError&) {
    loading_ = false;
    if (!raise) return;  // stays in the control; Commit names it
    // Focus goes to the control at fault before the error is shown, with its label and the field's
    // length in the text.
    b.widget->setFocus();
    throw std::runtime_error(TextZuLang(*table_, b.field, b.label.toStdString()));
  } catch (...) {
    loading_ = false;
    if (raise) throw;
    return;
  }
  loading_ = false;
  // Called after loading_ is cleared, so a Post made in the callback reaches the listener and
  // reloads the controls. It also runs when the value was the same, but not after an error.
  if (OnStored) OnStored(b.field);
}

// Writes the controls again before a save, so that a text the table refused during typing is
// reported now. The first failure throws and the remaining controls are not written. In browse
// state there is nothing to do.
void TMemTableBinder::Commit() {
  if (!table_ || !table_->Active() || table_->State() == TState::Browse) return;
  for (const auto& b : bindings_) {
    // Spin boxes stored each change already, and a disabled control is not the user's input.
    if (b.kind == kSpin || !b.widget->isEnabled()) continue;
    // A list without a chosen entry leaves its field as it is.
    if (b.kind == kCombo && !static_cast<QComboBox*>(b.widget)->isEditable() &&
        static_cast<QComboBox*>(b.widget)->currentIndex() < 0)
      continue;
    Store(b, true);
  }
}

// Copies the current row into all controls; without a row they become empty, unchecked or 0.
void TMemTableBinder::Load() {
  loading_ = true;
  // A row being inserted counts as a row even if the table reports no records yet.
  const bool row = table_ && table_->Active() && (table_->RecordCount() > 0 || table_->State() == TState::Insert);
  for (const auto& b : bindings_) {
    const QString text = row ? QStr(table_->AsString(b.field)) : QString();
    // Otherwise setting a check box or memo would fire its slot and store the value straight back.
    const QSignalBlocker block(b.widget);
    switch (b.kind) {
      case kLine:
        // An equal text is not set again, because setText would move the cursor.
        if (static_cast<QLineEdit*>(b.widget)->text() != text) static_cast<QLineEdit*>(b.widget)->setText(text);
        break;
      case kCombo: {
        auto* box = static_cast<QComboBox*>(b.widget);
        if (box->isEditable()) {
          if (box->currentText() != text) box->setCurrentText(text);
        } else {
          // An ID missing from the list gives index -1 and shows no choice; Commit then leaves the
          // field as it is.
          box->setCurrentIndex(box->findData(text));
        }
        break;
      }
      case kCheck:
        // Only "J" checks the box; an empty field counts as unchecked.
        static_cast<QCheckBox*>(b.widget)->setChecked(text == u"J");
        break;
      case kMemo:
        if (static_cast<QPlainTextEdit*>(b.widget)->toPlainText() != text)
          static_cast<QPlainTextEdit*>(b.widget)->setPlainText(text);
        break;
      case kRich: {
        auto* rich = static_cast<QTextEdit*>(b.widget);
        if (WidgetText(b) == text) break;
        // The field may hold plain text as well as markup, and plain text set as HTML would lose
        // its line breaks.
        if (Qt::mightBeRichText(text))
          rich->setHtml(text);
        else
          rich->setPlainText(text);
        break;
      }
      case kSpin:
        static_cast<QDoubleSpinBox*>(b.widget)->setValue(row ? table_->AsFloat(b.field) : 0.0);
        break;
    }
  }
  loading_ = false;
}

// Only enables or disables the controls bound so far; the ReadOnly callback is a separate check
// made in Store. Disabled controls are also skipped by Commit.
void TMemTableBinder::SetReadOnly(bool readOnly) {
  for (const auto& b : bindings_) b.widget->setEnabled(!readOnly);
}

// ---- grid cursor

void LinkCursor(QTableView* view, memtable::TMemTable* table, std::function<void()> afterMove) {
  // Brings the grid to the table's current row, keeping the column, or column 0 if there was none.
  // Signals of the selection model are blocked, so this does not come back as a move by the user.
  auto select = [view, table] {
    if (!view->model() || table->RecordCount() == 0 || table->RecNo() < 0) return;
    const QModelIndex want = view->model()->index(table->RecNo(), std::max(0, view->currentIndex().column()));
    if (view->currentIndex().row() != want.row()) {
      const QSignalBlocker block(view->selectionModel());
      view->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  };
  // Connects to the model and selection model the view has now, so the model has to be set before
  // and LinkCursor called again after another one is set.
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, select);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   [view, table, afterMove](const QModelIndex& current) {
                     // Being on the table's row already means there is nothing to move.
                     if (!current.isValid() || current.row() == table->RecNo()) return;
                     RunShowingErrors(view, [&] {
                       // The row being left is posted first. If its check fails, the error is
                       // shown and the table cursor stays on that row; neither the move nor
                       // afterMove happens.
                       table->Post();
                       table->MoveTo(static_cast<std::size_t>(current.row()));
                       if (afterMove) afterMove();
                     });
                   });
  select();
}

void SetGridLayout(QTableView* view, std::vector<int> widths, int lines) {
  // Kept as a function, because the widths are set again after each model reset. Columns beyond
  // the list keep their width, and the last one fills the remaining space.
  auto apply = [view, widths] {
    for (std::size_t c = 0; c < widths.size(); ++c) view->setColumnWidth(static_cast<int>(c), widths[c]);
  };
  // Height for the given number of text lines plus 8 pixels: two lines of a 16 pixel font give 40.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() * lines + 8);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setStretchLastSection(true);
  apply();
  if (view->model()) QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, apply);
}

// ---- lines model

TMemTableLinesModel::TMemTableLinesModel(memtable::TMemTable& table, std::vector<TColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), lifetime_(table.Lifetime()), columns_(std::move(columns)) {
  // The notice does not say what changed, so the whole model is reset.
  table_.AddListener(this, [this] {
    beginResetModel();
    endResetModel();
  });
}

TMemTableLinesModel::~TMemTableLinesModel() {
  // table_ is a reference and may point to a table already gone, so the token is asked first.
  if (!lifetime_.expired()) table_.RemoveListener(this);
}

// Empty once the table is gone: a view may outlive it while its window closes.
int TMemTableLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || lifetime_.expired() || !table_.Active() ? 0 : static_cast<int>(table_.RecordCount());
}

int TMemTableLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TMemTableLinesModel::data(const QModelIndex& index, int role) const {
  // rowCount is 0 once the table is gone, so this check also keeps RowAt from reaching a dead
  // table.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& c = columns_.at(index.column());
  const memtable::TRowRef row = table_.RowAt(static_cast<std::size_t>(index.row()));
  if (role == Qt::DisplayRole) {
    QStringList lines;
    // A column may combine several fields, one per line of the cell; its text function, if set,
    // formats each of them.
    for (const auto& f : c.fields) lines << (c.text ? c.text(row, f) : QStr(row.AsString(f)));
    return lines.join(u'\n');
  }
  if (role == Qt::DecorationRole && c.decoration) return c.decoration(row);
  // Colours the whole row, not one cell, when the field named in RedWhenJ holds "J".
  if (role == Qt::ForegroundRole && !RedWhenJ.empty() && row.AsString(RedWhenJ) == "J") return QColor(Qt::red);
  return {};
}

// Editing is up to the Editable callback; without one the model stays read-only.
Qt::ItemFlags TMemTableLinesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.row() < rowCount() && Editable && Editable(index)) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TMemTableLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
  // A tilde marks a line break in a title, so "Menge~benötigt" takes two lines in the header.
  return QString(columns_[section].title).replace(u'~', u'\n');
}

}  // namespace kelmoria
